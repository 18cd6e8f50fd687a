#pragma once

// Every text a timesheet shows, in one place: the columns' headers and each
// cell's text, as the CSV holds them, as the workbook sizes its columns by
// them, and as the window's tables and the printed attendance book show
// them. Dates and times are the stamps' own wall clock.
#include "records/figures/book_lines.h"
#include "records/base/calendar.h"
#include "records/figures/figures.h"
#include "records/figures/month_totals.h"
#include "records/reading/record_copies.h"
#include "records/figures/shift_pairing.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace stampora::records {

// The columns of 明細 (and of the CSV), and of 集計.
// 氏名 is the 社員名簿's, empty for a number not on it or without a list.
inline constexpr std::array<std::string_view, 12> detailHeaders{
    "社員番号", "氏名", "日付", "出勤", "退勤", "外出回数", "外出時間", "勤務時間",
    "時間外", "深夜", "休日", "注意"};
inline constexpr std::array<std::string_view, 11> totalHeaders{
    "社員番号", "氏名", "月", "出勤日数", "勤務時間", "時間外", "60時間超", "休日", "深夜", "注意のある行",
    "要修正"};
// 集計's columns after totalHeaders: the month's 36協定 figures.
inline constexpr std::array<std::string_view, 5> limitHeaders{
    "時間外+休日", "平均（2〜6か月）", "年度累計", "45時間超の回数", "上限"};
// The 36協定 sheet's columns: per number, each month of the agreement year.
inline constexpr std::array<std::string_view, 9> agreementHeaders{
    "社員番号", "月", "時間外", "休日", "時間外+休日", "平均（2〜6か月）", "年度累計",
    "45時間超の回数", "上限"};
// 集計 as the workbook and the window show it: its totals, then its limits.
template <std::size_t A, std::size_t B>
constexpr std::array<std::string_view, A + B> joinedHeaders(const std::array<std::string_view, A>& a,
                                                            const std::array<std::string_view, B>& b)
{
    std::array<std::string_view, A + B> out{};
    for (std::size_t k = 0; k < A; ++k)
        out[k] = a[k];
    for (std::size_t k = 0; k < B; ++k)
        out[A + k] = b[k];
    return out;
}
inline constexpr auto totalSheetHeaders = joinedHeaders(totalHeaders, limitHeaders);

// An attendance book's columns: 明細's without the number, the weekday after
// the date.
inline constexpr std::array<std::string_view, 11> bookHeaders{
    "日付", "曜日", "出勤", "退勤", "外出回数", "外出時間", "勤務時間", "時間外", "深夜", "休日",
    "注意"};

// Cell texts: "2003/02/15", "08:59", and a duration as "8:05" (hours may
// pass 24). The append forms add the same text to `out`, for a timesheet's
// many rows without a string for each.
std::string dateText(std::int64_t day);
std::string timeText(std::int64_t minute);
std::string durationText(std::int64_t minutes);
void appendDateText(std::string& out, std::int64_t day);
void appendTimeText(std::string& out, std::int64_t minute);
void appendDurationText(std::string& out, std::int64_t minutes);
// A month as "2003/02".
std::string monthText(int year, int month);

// The 注意 text: the flags in a fixed order, and for a lone 外出 or 復帰
// which stamp it was and when, as 出勤なし（外出 12:00）.
std::string flagText(const TimesheetRow& row);
void appendFlagText(std::string& out, const TimesheetRow& row);

// "2003/02/15〜2003/03/14"; an open end left blank.
std::string periodText(const DateRange& days);
// "週の起算日 日曜日、法定休日 日曜日、週の法定労働時間 40 時間、締め日 末日、
// 36協定の起算月 4月、特別条項 なし".
std::string settingsText(const FigureSettings& settings);

// A row's texts from 出勤 to 注意, one after another in one buffer: the 出勤,
// the 退勤 (with its date when it falls on a later one), the going-outs,
// then durations as "8:05"; empty where the row has no such value. Made
// for each of a timesheet's rows, they cost no allocation once the buffer
// has grown.
class RowTexts {
public:
    static constexpr std::size_t count = 9;

    RowTexts() = default;
    explicit RowTexts(const TimesheetRow& row) { set(row); }
    void set(const TimesheetRow& row);
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }

private:
    std::string text_;
    std::array<std::size_t, count> ends_{};
};

// A 明細 row's texts, as the CSV holds them (before a formula-like number is
// defused): the number, its 氏名, "2003/02/15", then the RowTexts.
std::array<std::string, detailHeaders.size()> detailTexts(const TimesheetRow& row,
                                                         const NumberTable& numbers,
                                                         std::string_view name);

// A 集計 row's texts: the number, its 氏名, the month as "2003/02", counts,
// durations as "8:05".
std::array<std::string, totalHeaders.size()> totalTexts(const MonthTotal& total,
                                                        const NumberTable& numbers,
                                                        std::string_view name);

// A month's 36協定 figures under limitHeaders; all empty for a month the
// records do not cover, the average alone when it cannot be taken.
std::array<std::string, 5> limitTexts(const std::optional<LimitFigures>& limits);

// What the window says of the running month of someone at 80 % of a
// monthly line.
inline constexpr std::string_view nearLimitText = "上限に近い";

// A 集計 row's texts under totalSheetHeaders.
std::array<std::string, totalSheetHeaders.size()> totalSheetTexts(const MonthTotal& total,
                                                                  const NumberTable& numbers,
                                                                  std::string_view name);

// An attendance book line's texts: the date and weekday always, the row's
// texts (as detailTexts, without the number) when it has one.
std::array<std::string, 11> bookTexts(const BookLine& line);

} // namespace stampora::records
