/*
 * Checks one folder's three record copies and writes a Japanese report. differences and
 * differenceCount both walk the records with forEachRecord and keep those that copiesDiffer flags.
 * checkReport writes, in order, each copy's line count or absence, each bad line with faultText's
 * reason, each difference with its lines per existing copy, and a closing verdict. It tallies the
 * same findings into the FolderCheck it returns.
 */
#include "check.h"

#include "record_journal.h"

#include <algorithm>
#include <optional>

namespace stampora::records {
namespace {

std::string fileName(std::size_t copy) { return std::string(recordFileNames[copy]); }

// Joins 1-based line numbers with the Japanese comma and adds 行目: {3, 17} gives 3、17行目. Callers
// pass only non-empty lists.
std::string lineList(const std::vector<std::uint32_t>& lines)
{
    std::string out;
    for (const std::uint32_t line : lines) {
        if (!out.empty())
            out += "、";
        out += std::to_string(line);
    }
    return out + "行目";
}

// Whether the existing copies hold the record a different number of times.
bool copiesDiffer(const RecordFolder& folder, const std::array<std::span<const Stamp>, 3>& held)
{
    // Holds the stamp count of the first existing copy, and missing copies are skipped. So copy 0
    // holding 2, copy 1 holding 2 and copy 2 missing agree, while 2 and 1 differ at copy 1. A
    // single existing copy never differs.
    std::optional<std::size_t> count;
    for (std::size_t c = 0; c < 3; ++c) {
        if (!folder.copies[c].exists)
            continue;
        if (count && *count != held[c].size())
            return true;
        count = held[c].size();
    }
    return false;
}

} // namespace

std::vector<CopyDifference> differences(const RecordFolder& folder)
{
    std::vector<std::pair<std::size_t, CopyDifference>> found;
    forEachRecord(folder, [&](const std::array<std::span<const Stamp>, 3>& held) {
        if (!copiesDiffer(folder, held))
            return;
        CopyDifference difference;
        // 3 means no copy found yet. The first non-empty copy gives both the sort key and the
        // record shown, whose line is where it first stands.
        std::size_t firstCopy = 3;
        for (std::size_t c = 0; c < 3; ++c) {
            for (const Stamp& s : held[c])
                difference.lines[c].push_back(s.line);
            if (firstCopy == 3 && !held[c].empty()) {
                firstCopy = c;
                difference.record = held[c].front();
            }
        }
        found.emplace_back(firstCopy, std::move(difference));
    });
    // Orders by the first copy holding the record, then by its line in that copy, so (0, 40) comes
    // before (1, 2).
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first, a.second.record.line) < std::pair(b.first, b.second.record.line);
    });
    std::vector<CopyDifference> out;
    out.reserve(found.size());
    for (auto& [copy, difference] : found)
        out.push_back(std::move(difference));
    return out;
}

std::size_t differenceCount(const RecordFolder& folder)
{
    // Copies read from the same bytes share one list of stamps.
    const auto sameAsFirst = [&](const RecordCopy& copy) {
        // With no existing copy, each copy passes on !copy.exists, so the end iterator first is
        // never dereferenced.
        const auto first = std::find_if(folder.copies.begin(), folder.copies.end(),
                                        [](const RecordCopy& c) { return c.exists; });
        return !copy.exists || copy.stamps == first->stamps;
    };
    // When every existing copy points at the same stamps list, no record can differ, and the walk
    // is skipped.
    if (std::all_of(folder.copies.begin(), folder.copies.end(), sameAsFirst))
        return 0;
    std::size_t count = 0;
    forEachRecord(folder, [&](const std::array<std::span<const Stamp>, 3>& held) {
        if (copiesDiffer(folder, held))
            ++count;
    });
    return count;
}

std::string faultText(const BadLine& line)
{
    // A torn line is reported as torn whatever its fault. The final return covers values outside
    // the enumeration.
    if (line.torn)
        return "最後の行に行末の CR LF がありません";
    switch (line.fault) {
    case LineFault::None: return "";
    case LineFault::NoLineEnd: return "行末が CR LF ではありません";
    case LineFault::NotCodePage932: return "Shift_JIS（コードページ 932）として読めないバイトがあります";
    case LineFault::ControlCharacter: return "制御文字が含まれています";
    case LineFault::NotThreeFields: return "引用符で囲んだ 3 つの欄になっていません";
    case LineFault::BadStampTime: return "日時が YYYY/MM/DD HH:MM の正しい日時ではありません";
    case LineFault::BadStatus: return "状態が 出勤・外出・復帰・退勤 のどれでもありません";
    case LineFault::HalfEmpty: return "日時と状態の片方だけが空です";
    }
    return "";
}

FolderCheck checkReport(const RecordFolder& folder, const NumberTable& numbers, std::string& report)
{
    FolderCheck check;
    report += "フォルダ: " + folder.directory.string() + "\n";
    for (std::size_t c = 0; c < 3; ++c) {
        const RecordCopy& copy = folder.copies[c];
        if (!copy.exists) {
            report += "  " + fileName(c) + ": ファイルがありません\n";
            ++check.missingCopies;
            continue;
        }
        report += "  " + fileName(c) + ": " + std::to_string(copy.lines) + "行、空の記録"
            + std::to_string(copy.emptyRecords) + "件\n";
        check.emptyRecords += copy.emptyRecords;
    }
    for (std::size_t c = 0; c < 3; ++c) {
        for (const BadLine& bad : folder.copies[c].badLines) {
            report += std::string("  ") + (bad.torn ? "途中で切れた行" : "不正な行") + ": "
                + fileName(c) + " " + std::to_string(bad.line) + "行目（" + faultText(bad)
                + "）: " + bad.shown + "\n";
            // badLines includes torn lines, so the verdict subtracts tornLines to show the other
            // bad lines. Both counters grow in this same loop, so the subtraction cannot wrap.
            ++check.badLines;
            if (bad.torn)
                ++check.tornLines;
        }
    }
    for (const CopyDifference& difference : differences(folder)) {
        report += "  写しの違い: " + shownRecord(difference.record, numbers) + " —";
        // The first existing copy follows the dash after a space, and later ones follow a slash.
        // Missing copies are left out, while an existing copy without the record shows なし.
        const char* separator = " ";
        for (std::size_t c = 0; c < 3; ++c) {
            if (!folder.copies[c].exists)
                continue;
            report += separator + fileName(c) + " "
                + (difference.lines[c].empty() ? std::string("なし")
                                                : lineList(difference.lines[c]));
            separator = " / ";
        }
        report += "\n";
        ++check.differences;
    }
    // sound ignores emptyRecords, so empty records are reported per copy but never make the folder
    // faulty.
    if (check.sound()) {
        report += "  結果: 問題なし（3 つの写しが一致し、すべての行が正しい形です）\n";
    } else {
        report += "  結果: 問題あり（ないファイル " + std::to_string(check.missingCopies)
            + "、不正な行 " + std::to_string(check.badLines - check.tornLines)
            + "、途中で切れた行 " + std::to_string(check.tornLines) + "、写しの違い "
            + std::to_string(check.differences) + "）\n";
    }
    return check;
}

} // namespace stampora::records
