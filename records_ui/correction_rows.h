#pragma once

// 修正履歴: every correction of the folders shown, newest first, with the
// folder whose corrections file holds it; texts from the records library.
#include "records/sheets/columns/correction_columns.h"
#include "records_ui/reading.h"
#include "records_ui/text_model.h"

#include <string_view>
#include <vector>

namespace stampora::records_ui {

class CorrectionRows : public RowSource {
public:
    // The library's columns, then the folder.
    explicit CorrectionRows(stampora::records::Columns<stampora::records::Correction> columns =
                                stampora::records::correctionHistoryColumns());
    // The column of the employee number.
    int numberColumn() const;

    void show(const Reading& reading);

    int rowCount() const override { return static_cast<int>(rows_.size()); }
    std::span<const std::string_view> headers() const override;
    QString text(int row, int column) const override;
    bool flagged(int) const override { return false; }
    bool rightAligned(int) const override { return false; }
    bool tipsRepeatText() const override { return true; }

private:
    stampora::records::Columns<stampora::records::Correction> columns_;
    std::vector<std::string_view> titles_;
    Reading reading_;
    std::vector<const stampora::records::SheetCorrection*> rows_;
};

} // namespace stampora::records_ui
