/*
 * Lists a reading's corrections as table rows for the 修正履歴 view. show() collects pointers to the
 * reading's corrections and sorts them newest first. text() turns a row and column into the
 * library's text, with one extra column for the folder. reading_ is held alongside the pointers,
 * which point into its sheet.
 */
#include "records_ui/correction_rows.h"

#include "records_pages/qt_text.h"

#include <algorithm>
#include <array>

namespace stampora::records_ui {

namespace rec = stampora::records;

CorrectionRows::CorrectionRows(rec::Columns<rec::Correction> columns)
    : columns_(columns), titles_(rec::columnTitles(columns))
{
    // The folder column comes after the library's, at index columns_.size(), which text() checks
    // for.
    titles_.push_back("フォルダ");
}

int CorrectionRows::numberColumn() const
{
    // The place of 社員番号 among the library's columns, which comes before the added folder column.
    return static_cast<int>(rec::columnPlace(columns_, "社員番号"));
}

void CorrectionRows::show(const Reading& reading)
{
    reading_ = reading;
    rows_.clear();
    // With no reading or no sheet, the list stays empty.
    if (!reading_ || !reading_->sheet)
        return;
    for (const rec::SheetCorrection& each : reading_->sheet->corrections)
        rows_.push_back(&each);
    // Newest first: by 修正日時's instant as written (one machine's zone),
    // then the later line of the same moment first.
    std::stable_sort(rows_.begin(), rows_.end(), [](const auto* a, const auto* b) {
        if (a->correction.madeAt != b->correction.madeAt)
            return a->correction.madeAt > b->correction.madeAt;
        return a->correction.line > b->correction.line;
    });
}

std::span<const std::string_view> CorrectionRows::headers() const { return titles_; }

QString CorrectionRows::text(int row, int column) const
{
    const rec::SheetCorrection& each = *rows_[static_cast<std::size_t>(row)];
    const auto c = static_cast<std::size_t>(column);
    // A column past the library's is the folder of the corrections file.
    if (c == columns_.size())
        return QString::fromStdString(each.folder.string());
    return ::text(rec::columnText(columns_[c], each.correction));
}

} // namespace stampora::records_ui
