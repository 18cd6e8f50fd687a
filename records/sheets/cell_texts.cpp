/*
 * Formats dates, times, durations, months, the 注意 flags, periods and settings as cell texts. Each
 * append form writes into a caller's string and the string form wraps it, so both give the same
 * text. Dates, times and durations are built digit by digit in a fixed char buffer.
 */
#include "records/sheets/cell_texts.h"

#include "core/record_line.h"
#include "records/staff/staff_list.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace stampora::records {
void appendDateText(std::string& out, std::int64_t day)
{
    // Digit by digit: a timesheet has a date in every row.
    const LocalDateTime t = stampTime(day * minutesPerDay);
    char text[] = "0000/00/00";
    // put writes the last `digits` digits of value backwards, ending before `end`. For example,
    // 2003 fills positions 3, 2, 1 and 0 with 3, 0, 0 and 2.
    const auto put = [&text](std::size_t end, int value, int digits) {
        for (; digits > 0; --digits, value /= 10)
            text[--end] = static_cast<char>('0' + value % 10);
    };
    put(4, t.year, 4);
    put(7, t.month, 2);
    put(10, t.day, 2);
    // Subtracting one from sizeof leaves out the terminating NUL, so ten characters are appended.
    out.append(text, sizeof text - 1);
}

void appendTimeText(std::string& out, std::int64_t minute)
{
    const std::int64_t inDay = minute - dayOf(minute) * minutesPerDay;
    const auto digit = [](std::int64_t value) { return static_cast<char>('0' + value % 10); };
    // Each digit takes value % 10. For 08:59 (539 minutes into the day), 539/600 is 0, 539/60 is
    // 8, 539%60/10 is 5 and 539 % 10 is 9. The last equals the minutes' unit digit because 60 is a
    // multiple of 10.
    const char text[] = {digit(inDay / 600), digit(inDay / 60), ':', digit(inDay % 60 / 10),
                         digit(inDay)};
    // The array holds no NUL, so all five characters go.
    out.append(text, sizeof text);
}

void appendDurationText(std::string& out, std::int64_t minutes)
{
    char text[32];
    // Three places are kept for ':' and the two minute digits. For example, 485 minutes gives "8"
    // then ":05", and 1500 gives "25:00".
    const std::to_chars_result hours = std::to_chars(text, text + sizeof text - 3, minutes / 60);
    char* end = hours.ptr;
    *end++ = ':';
    *end++ = static_cast<char>('0' + minutes % 60 / 10);
    *end++ = static_cast<char>('0' + minutes % 10);
    out.append(text, end);
}

std::string dateText(std::int64_t day)
{
    std::string text;
    appendDateText(text, day);
    return text;
}

std::string timeText(std::int64_t minute)
{
    std::string text;
    appendTimeText(text, minute);
    return text;
}

std::string durationText(std::int64_t minutes)
{
    std::string text;
    appendDurationText(text, minutes);
    return text;
}

std::string monthText(int year, int month)
{
    std::string text = dateText(*monthRange(year, month).from);
    // Keeps the first seven characters, such as 2003/02 of 2003/02/01.
    text.resize(7);
    return text;
}

void appendFlagText(std::string& out, const TimesheetRow& row)
{
    // first decides whether a 、 goes before the next flag.
    bool first = true;
    const auto add = [&](std::string_view flag) {
        if (!first)
            out += "、";
        out += flag;
        first = false;
    };
    if (row.flags & NoClockIn) {
        add("出勤なし");
        // The bracketed note is appended directly after 出勤なし rather than through add, so no
        // separator comes before it. A lone ClockOut gets no note.
        if (row.lone && *row.lone != StampKind::ClockOut) {
            out += "（";
            out += statusWord(*row.lone);
            out += ' ';
            appendTimeText(out, row.at);
            out += "）";
        }
    }
    if (row.flags & NoClockOut)
        add("退勤なし");
    if (row.flags & NoComeBack)
        add("復帰なし");
    if (row.flags & NoGoOut)
        add("外出なし");
    if (row.flags & ShortBreak)
        add("休憩不足");
    if (row.flags & Corrected)
        add("修正");
    if (row.flags & NotOnList)
        add(staffMarkText(StaffMark::NotOnList));
    if (row.flags & OutsideEmployment)
        add(staffMarkText(StaffMark::OutsideEmployment));
}

std::string flagText(const TimesheetRow& row)
{
    std::string text;
    appendFlagText(text, row);
    return text;
}

std::string periodText(const DateRange& days)
{
    return (days.from ? dateText(*days.from) : std::string()) + "〜"
        + (days.to ? dateText(*days.to) : std::string());
}

std::string settingsText(const FigureSettings& settings)
{
    return "週の起算日 " + std::string(weekdayName(settings.weekStart)) + "曜日、法定休日 "
        + (settings.legalHoliday ? std::string(weekdayName(*settings.legalHoliday)) + "曜日"
                                 : std::string("なし"))
        + "、週の法定労働時間 " + std::to_string(settings.weeklyHours) + " 時間、締め日 "
        + closingDayName(settings.closingDay) + "、36協定の起算月 "
        + std::to_string(settings.agreement.startMonth) + "月、特別条項 "
        + (settings.agreement.specialClause ? "あり" : "なし");
}

} // namespace stampora::records
