#pragma once

// 印刷: the 出勤簿 in Qt's print preview, usable from the keyboard (Ctrl+P
// prints, Escape closes, its tool buttons take focus, the print button
// first), opened at the page of the employee on screen.
#include "records_ui/reading.h"

#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace stampora::records_ui {

// Shows the preview over `window` and returns once it is closed. Prints the
// books of everyone, or of `only` that employee; opens at the first page of
// `at` (the 出勤簿 tab's employee) when everyone's are shown.
void previewBooks(QWidget* window, const Reading& reading, const QString& period,
                  std::optional<std::uint32_t> only, std::optional<std::uint32_t> at);

} // namespace stampora::records_ui
