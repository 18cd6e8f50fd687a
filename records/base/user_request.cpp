/*
 * Turns a typed pay month into its date range, or into a UsageError.
 */
#include "records/base/user_request.h"

#include <optional>

namespace stampora::records {

DateRange parseMonth(const std::string& text, int closingDay)
{
    const std::optional<DateRange> month = parseYearMonth(text, closingDay);
    // The message repeats what was typed.
    if (!month)
        throw UsageError("--month には YYYY-MM の形で正しい月を指定してください: " + text);
    return *month;
}

} // namespace stampora::records
