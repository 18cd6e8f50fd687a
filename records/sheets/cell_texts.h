#pragma once

// The texts a timesheet's cells are made of, as the CSV holds them, as the
// workbook sizes its columns by them, and as the window's tables and the
// printed attendance book show them; the columns themselves are in
// records/sheets/columns/. Dates and times are the stamps' own wall clock.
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

} // namespace stampora::records
