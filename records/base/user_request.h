#pragma once

// What the office programs make of what a user typed: the exit status every
// front returns, a request that makes no sense, and a pay month typed as
// "YYYY-MM". The command line and the records window refuse alike.
#include "records/base/calendar.h"

#include <stdexcept>
#include <string>

namespace stampora::records {

inline constexpr int exitSound = 0;   // nothing found; the timesheet written cleanly
inline constexpr int exitFound = 1;   // something found (timesheet: written, with warnings)
inline constexpr int exitError = 2;   // a usage or read error; nothing written

// A request that makes no sense; what() says what to give instead.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The days of the pay month "YYYY-MM"; throws UsageError for anything else.
DateRange parseMonth(const std::string& text, int closingDay = monthEndClosing);

} // namespace stampora::records
