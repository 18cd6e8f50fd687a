#pragma once

// 確認 as a row source for TextModel: every text from the records library's
// check and its words for the findings.
#include "records_ui/reading.h"
#include "records_ui/text_model.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace stampora::records_ui {

// 確認: per folder, each copy's lines or its absence, every bad line and
// every difference with file and line, the folder's verdict, or why it could
// not be read; then the period's rows to correct. Each with 対処. A row's
// texts are made when a view asks for them: showing a reading costs a step
// per folder, however many findings it holds.
class FindingRows : public RowSource {
public:
    // What to do comes before the details, to be read first.
    enum Column { Folder, File, Line, Kind, Advice, What, Shown, ColumnCount };
    void show(const Reading& reading);
    // All folders' counts together, and whether any folder failed.
    const stampora::records::FolderCheck& counts() const { return counts_; }
    int failedFolders() const { return failed_; }

    int rowCount() const override { return static_cast<int>(rows_); }
    std::span<const std::string_view> headers() const override;
    QString text(int row, int column) const override;
    bool flagged(int row) const override;
    bool rightAligned(int column) const override { return column == Line; }
    QColor tint() const override { return {253, 226, 226}; }
    // A long folder path is cut in the middle; its tooltip holds it whole.
    bool tipsRepeatText() const override { return true; }

private:
    // Where a row comes from: its folder, and its place among the folder's
    // rows (its findings, then its corrections file's, then its verdict).
    struct Place {
        const stampora::records::FolderReading* folder = nullptr;
        std::size_t index = 0;
    };
    Place place(int row) const;

    Reading reading_;
    std::vector<std::size_t> starts_;   // each folder's first row
    std::size_t rows_ = 0;
    std::size_t folderRows_ = 0;        // the folders' rows; after them, the rows to correct
    std::size_t rowsToCorrect_ = 0;
    stampora::records::DateRange period_;
    stampora::records::FolderCheck counts_;
    int failed_ = 0;
};

} // namespace stampora::records_ui
