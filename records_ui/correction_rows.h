#pragma once

// 修正履歴: every correction of the folders shown, newest first, with the
// folder whose corrections file holds it; texts from the records library.
#include "records/sheets/correction_texts.h"
#include "records_ui/reading.h"
#include "records_ui/text_model.h"

#include <string_view>
#include <vector>

class CorrectionRows : public RowSource {
public:
    // The library's columns, then the folder.
    static constexpr int numberColumn = 4;
    static constexpr int folderColumn = static_cast<int>(stampora::records::correctionHeaders.size());

    void show(const Reading& reading);

    int rowCount() const override { return static_cast<int>(rows_.size()); }
    std::span<const std::string_view> headers() const override;
    QString text(int row, int column) const override;
    bool flagged(int) const override { return false; }
    bool rightAligned(int) const override { return false; }
    bool tipsRepeatText() const override { return true; }

private:
    Reading reading_;
    std::vector<const stampora::records::SheetCorrection*> rows_;
};
