/*
 * Renders a folder's findings as text for the command line. checkReport runs findFaults, appends
 * reportText to the caller's report and returns the counts. Each kind of finding has its own line
 * layout. The corrections file's count and its findings follow, and the verdict from verdictText
 * ends the folder's text.
 */
#include "records_cli/check_report.h"

#include "core/record_journal.h"
#include "records/corrections/corrections_file.h"

#include <string>

namespace stampora::records {

std::string_view findingKindText(FindingKind kind)
{
    switch (kind) {
    case FindingKind::CopyLines: return "行数";
    case FindingKind::MissingCopy: return "ないファイル";
    case FindingKind::BadLine: return "不正な行";
    case FindingKind::TornLine: return "途中で切れた行";
    case FindingKind::MoreBadLines: return "ほかの不正な行";
    case FindingKind::MoreDifferences: return "ほかの写しの違い";
    case FindingKind::LongNumber: return "長すぎる社員番号";
    case FindingKind::Difference: return "写しの違い";
    }
    // Reached only for a value outside the listed kinds, which then gets an empty text.
    return "";
}

std::string verdictText(const FolderCheck& counts)
{
    if (counts.sound())
        return "問題なし（3 つの写しが一致し、すべての行が正しい形です）";
    // Torn lines are counted within badLines, so they are subtracted to show each line once.
    // Example: 5 bad lines of which 2 are torn show 不正な行 3 and 途中で切れた行 2. The corrections part
    // appears only when its count is not zero.
    return "問題あり（ないファイル " + std::to_string(counts.missingCopies) + "、不正な行 "
        + std::to_string(counts.badLines - counts.tornLines) + "、途中で切れた行 "
        + std::to_string(counts.tornLines) + "、写しの違い " + std::to_string(counts.differences)
        + (counts.correctionFindings == 0
               ? std::string()
               : "、打刻修正の問題 " + std::to_string(counts.correctionFindings))
        + "）";
}

std::string reportText(const FolderFindings& folder)
{
    std::string report = "フォルダ: " + folder.directory.string() + "\n";
    for (const Finding& finding : folder.findings) {
        switch (finding.kind) {
        case FindingKind::CopyLines:
        case FindingKind::MissingCopy:
            // finding.copy picks which record file's name the line starts with.
            report += "  " + std::string(recordFileNames[finding.copy]) + ": " + finding.what + "\n";
            break;
        case FindingKind::MoreBadLines:
            report += "  不正な行: " + std::string(recordFileNames[finding.copy]) + " " + finding.what + "\n";
            break;
        case FindingKind::BadLine:
        case FindingKind::TornLine:
        case FindingKind::LongNumber:
            // These three kinds share one layout: kind, file, line number, the reason in brackets,
            // then the shown text.
            report += "  " + std::string(findingKindText(finding.kind)) + ": "
                + std::string(recordFileNames[finding.copy]) + " " + std::to_string(finding.line) + "行目（"
                + finding.what + "）: " + finding.shown + "\n";
            break;
        case FindingKind::Difference:
            report += "  写しの違い: " + finding.shown + " — " + finding.what + "\n";
            break;
        case FindingKind::MoreDifferences:
            report += "  写しの違い: " + finding.what + "\n";
            break;
        }
    }
    // The count of corrections is shown only when the folder has a corrections file.
    if (folder.correctionsFile)
        report += "  " + std::string(correctionsFileName) + ": 修正 "
            + std::to_string(folder.corrections) + "件\n";
    for (const CorrectionFinding& finding : folder.correctionFindings)
        report += "  打刻修正の問題: " + findingText(finding) + "\n";
    // The verdict is always the folder's last line.
    return report + "  結果: " + verdictText(folder.counts) + "\n";
}

FolderCheck checkReport(const RecordFolder& folder, const NumberTable& numbers, std::string& report)
{
    const FolderFindings found = findFaults(folder, numbers);
    // The report is appended to, not replaced, so several folders' reports can gather in one
    // string while each call returns its own counts.
    report += reportText(found);
    return found.counts;
}

} // namespace stampora::records
