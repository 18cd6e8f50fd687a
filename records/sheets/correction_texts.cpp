#include "records/sheets/correction_texts.h"

#include "records/base/calendar.h"
#include "records/sheets/cell_texts.h"

namespace stampora::records {
namespace {

std::string stampText(std::int64_t minute)
{
    return dateText(dayOf(minute)) + " " + timeText(minute);
}

int twoDigits(std::string_view text, std::size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

} // namespace

std::int64_t madeAtMinute(const Correction& correction)
{
    // A readable line's 修正日時 has passed isCorrectionTimeText.
    const std::string_view text = correction.madeAt;
    return parseIsoDate(text.substr(0, 10)).value_or(0) * minutesPerDay
        + twoDigits(text, 11) * 60 + twoDigits(text, 14);
}

std::array<std::string, correctionHeaders.size()> correctionTexts(const Correction& correction)
{
    std::string madeAt = stampText(madeAtMinute(correction)) + correction.madeAt.substr(16, 3);
    return {std::move(madeAt),
            correction.by,
            correction.login,
            std::string(actionWord(correction.action)),
            correction.number,
            stampText(correction.minute),
            std::string(statusWord(correction.kind)),
            correction.reason};
}

std::array<std::string, bookCorrectionHeaders.size()> bookCorrectionTexts(const Correction& correction)
{
    return {stampText(correction.minute), std::string(actionWord(correction.action)),
            std::string(statusWord(correction.kind)), correction.reason, correction.by};
}

} // namespace stampora::records
