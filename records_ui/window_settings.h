#pragma once

namespace stampora::records_ui {

// What the records window remembers between runs: the keys under which it
// keeps each thing in QSettings (the program's own file, named in
// app/timesheet_main.cpp). A key once shipped stays as it is, or the
// users' remembered folders are lost.
namespace window_settings {

// The folders read, as a list of paths.
inline constexpr char folders[] = "folders";

// The period: its kind (periodMonth or periodRange) and the range's days.
// The month itself is not kept: the window opens on this month.
inline constexpr char periodKind[] = "period/kind";
inline constexpr char periodMonth[] = "month";
inline constexpr char periodRange[] = "range";
inline constexpr char periodFrom[] = "period/from";
inline constexpr char periodTo[] = "period/to";

// The figures' settings, each as the number the library takes.
inline constexpr char weekStart[] = "figures/weekStart";
inline constexpr char legalHoliday[] = "figures/legalHoliday"; // -1: none
inline constexpr char weeklyHours[] = "figures/weeklyHours";
inline constexpr char closingDay[] = "figures/closingDay";         // 0: the month's last day
inline constexpr char agreementStart[] = "figures/agreementStart"; // 1 .. 12
inline constexpr char specialClause[] = "figures/specialClause";   // bool

// The name the last correction was made under (修正者).
inline constexpr char correctedBy[] = "corrections/by";

// The 社員名簿's CSV file; empty for none.
inline constexpr char staffFile[] = "staff/file";

// The folder the last save went to, where the next one is suggested.
inline constexpr char outputFolder[] = "output/folder";

} // namespace window_settings

} // namespace stampora::records_ui
