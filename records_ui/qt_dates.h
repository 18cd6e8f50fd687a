#pragma once

// The date edits' QDate and the library's days, counted from 1970-01-01:
// the one place they are turned into each other. The calendar's rules
// (a month's first day among them) stay the library's.
#include "records/base/calendar.h"

#include <QDate>

#include <cstdint>

namespace stampora::records_ui {

inline std::int64_t dayOfDate(const QDate& date)
{
    return date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
}

inline QDate dateOfDay(std::int64_t day) { return QDate::fromJulianDay(day + QDate(1970, 1, 1).toJulianDay()); }

inline QDate firstOfMonth(const QDate& date)
{
    return dateOfDay(stampora::records::calendarMonthOf(dayOfDate(date)).first);
}

} // namespace stampora::records_ui
