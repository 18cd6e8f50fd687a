/*
 * Reads a correction's 修正日時 as a local minute from fixed places in its text.
 */
#include "records/sheets/correction_texts.h"

#include "records/base/calendar.h"

namespace stampora::records {
namespace {

int twoDigits(std::string_view text, std::size_t at)
{
    // Two ASCII digits at `at` and `at + 1`; for example, "59" gives 5 × 10 + 9 = 59.
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

} // namespace

std::int64_t madeAtMinute(const Correction& correction)
{
    // A readable line's 修正日時 has passed isCorrectionTimeText.
    const std::string_view text = correction.madeAt;
    // An unreadable date counts as day 0, so only the hour and minute are added.
    return parseIsoDate(text.substr(0, 10)).value_or(0) * minutesPerDay
        + twoDigits(text, 11) * 60 + twoDigits(text, 14);
}

} // namespace stampora::records
