#pragma once

// The 出勤簿 on paper: one employee to an A4 page, every day of the period,
// the month totals, the period and settings, and a box for the seal. A
// month always fits its page; a longer period runs on to further pages of
// the same employee, its header repeated. Every text is the library's.
#include "records/timesheet.h"

#include <QString>

#include <filesystem>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// Sets A4 portrait and its margins on the device.
void setUpBookPage(QPagedPaintDevice& device);

// Draws the books of every employee with rows, on pages of `device`, which
// the painter is already drawing on. Returns the number of pages drawn.
int paintBooks(QPainter& painter, QPagedPaintDevice& device, const stampora::records::Timesheet& sheet);

// Writes the books as a PDF to `file`, as the workbook is written: never over
// a record file of `folders`, under a temporary name renamed into place when
// complete. Throws std::runtime_error whose what() names the file and says why.
void saveBooksPdf(const stampora::records::Timesheet& sheet, const std::filesystem::path& file,
                  const std::vector<std::filesystem::path>& folders);
