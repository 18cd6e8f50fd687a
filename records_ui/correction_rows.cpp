#include "records_ui/correction_rows.h"

#include "records_pages/qt_text.h"

#include <algorithm>
#include <array>

namespace rec = stampora::records;

void CorrectionRows::show(const Reading& reading)
{
    reading_ = reading;
    rows_.clear();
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

std::span<const std::string_view> CorrectionRows::headers() const
{
    static constexpr std::array<std::string_view, folderColumn + 1> names = [] {
        std::array<std::string_view, folderColumn + 1> all{};
        std::copy(rec::correctionHeaders.begin(), rec::correctionHeaders.end(), all.begin());
        all.back() = "フォルダ";
        return all;
    }();
    return names;
}

QString CorrectionRows::text(int row, int column) const
{
    const rec::SheetCorrection& each = *rows_[static_cast<std::size_t>(row)];
    if (column == folderColumn)
        return QString::fromStdString(each.folder.string());
    return ::text(rec::correctionTexts(each.correction)[static_cast<std::size_t>(column)]);
}
