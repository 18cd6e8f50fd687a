/*
 * Lays out the rows of 確認 from a Reading without making their texts. show() walks the folders
 * once: it records where each folder's rows start and sums the counts and the failed folders, then
 * adds one row for the period's rows to correct when there are any. A folder's rows are its
 * findings, then its corrections file's findings, then one last row for its error or verdict.
 * text() and flagged() map a row back through place() and build what they need only when asked; a
 * row at or past folderRows_ is the period's row.
 */
#include "records_ui/finding_rows.h"

#include "core/record_journal.h"
#include "records/front/finding_words.h"
#include "records_pages/qt_text.h"

#include <algorithm>
#include <array>

namespace stampora::records_ui {

namespace rec = stampora::records;

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

} // namespace

namespace {

// The rows of a folder in 確認.
std::size_t findingRowsOf(const rec::FolderReading& folder)
{
    // The last row exists when the folder has an error or a check. Example: a check with 2
    // findings and 1 correction finding gives 4 rows; a folder with neither an error nor a check
    // gives none.
    const std::size_t last = folder.error.empty() && !folder.check ? 0 : 1;
    if (!folder.check)
        return last;
    return folder.check->findings.size() + folder.check->correctionFindings.size() + last;
}

} // namespace

void FindingRows::show(const Reading& reading)
{
    reading_ = reading;
    starts_.clear();
    rows_ = 0;
    folderRows_ = 0;
    rowsToCorrect_ = 0;
    counts_ = {};
    failed_ = 0;
    if (!reading)
        return;
    period_ = reading->sheet ? reading->sheet->range : rec::DateRange{};
    for (const rec::FolderReading& folder : reading->folders) {
        // Recorded even for a folder with no rows, so several folders can share one start.
        starts_.push_back(rows_);
        rows_ += findingRowsOf(folder);
        if (folder.check)
            counts_ += folder.check->counts;
        if (!folder.error.empty())
            ++failed_;
    }
    folderRows_ = rows_;
    // The rows the figures of the period cannot be paid from, however
    // sound the files are.
    if (reading->sheet) {
        // Only with a sheet; 5 rows to correct add one row, right after the folders' rows.
        rowsToCorrect_ = rec::periodFindings(*reading, period_).rowsToCorrect;
        if (rowsToCorrect_ > 0)
            ++rows_;
    }
}

FindingRows::Place FindingRows::place(int row) const
{
    // upper_bound passes every start equal to the row, which skips folders with no rows. Example:
    // with starts {0, 3, 3, 5}, row 4 stops at the 5, giving folder 2 and index 1.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), at(row));
    const auto folder = static_cast<std::size_t>(after - starts_.begin()) - 1;
    return {&reading_->folders[folder], at(row) - starts_[folder]};
}

bool FindingRows::flagged(int row) const
{
    // The period's row is always flagged.
    if (at(row) >= folderRows_)
        return true;
    const auto [folder, index] = place(row);
    if (folder->check) {
        const std::vector<rec::Finding>& findings = folder->check->findings;
        // Every finding is flagged except CopyLines; correction findings always are.
        if (index < findings.size())
            return findings[index].kind != rec::FindingKind::CopyLines;
        if (index < findings.size() + folder->check->correctionFindings.size())
            return true;
    }
    // The last row: with no error, a check is always present, so its counts can be read.
    return !folder->error.empty() || !folder->check->counts.sound();
}

QString FindingRows::text(int row, int column) const
{
    // Every column starts empty; each branch fills only the columns it has.
    std::array<QString, ColumnCount> texts;
    if (at(row) >= folderRows_) {
        texts[Kind] = QStringLiteral("要修正の行");
        texts[Advice] = ::text(rec::rowsToCorrectAdvice);
        texts[What] = QStringLiteral("この期間の明細に %1 行").arg(rowsToCorrect_);
        return texts[at(column)];
    }
    const auto [folder, index] = place(row);
    texts[Folder] = QString::fromStdString(folder->directory.string());
    const std::size_t findings = folder->check ? folder->check->findings.size() : 0;
    const std::size_t corrections = folder->check ? folder->check->correctionFindings.size() : 0;
    if (index < findings) {
        const rec::Finding& finding = folder->check->findings[index];
        // A MoreDifferences finding names no file; the others name their copy's file through
        // finding.copy.
        if (finding.kind != rec::FindingKind::MoreDifferences)
            texts[File] = ::text(stampora::recordFileNames[finding.copy]);
        texts[Line] = finding.line > 0 ? QString::number(finding.line) : QString();
        texts[Kind] = ::text(rec::plainKindText(finding.kind));
        texts[Advice] = ::text(rec::adviceText(finding, rec::placeOf(finding, period_)));
        texts[What] = ::text(rec::plainFaultText(finding));
        texts[Shown] = ::text(finding.shown);
    } else if (index < findings + corrections) {
        const rec::CorrectionFinding& finding = folder->check->correctionFindings[index - findings];
        texts[File] = ::text(rec::correctionsFileName);
        texts[Line] = QString::number(finding.line);
        texts[Kind] = QStringLiteral("打刻修正");
        texts[Advice] = ::text(rec::correctionFindingAdvice);
        texts[What] = ::text(rec::findingText(finding));
        texts[Shown] = ::text(finding.shown);
    } else if (!folder->error.empty()) {
        texts[Kind] = QStringLiteral("読めません");
        texts[Advice] = ::text(rec::readErrorAdvice);
        texts[What] = ::text(folder->error);
    } else {
        texts[Kind] = QStringLiteral("結果");
        texts[What] = ::text(rec::plainVerdictText(folder->check->counts));
    }
    return texts[at(column)];
}

std::span<const std::string_view> FindingRows::headers() const
{
    // In the order of the Column enum, so that a column number picks its header.
    static constexpr std::array<std::string_view, ColumnCount> names{
        "フォルダ", "ファイル", "行", "種類", "対処", "内容", "行の中身"};
    return names;
}

} // namespace stampora::records_ui
