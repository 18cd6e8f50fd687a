/*
 * Turns one folder's three record copies into findings in report order, together with the counts
 * behind them. findFaults lists each copy's line count or absence, then each copy's bad lines with
 * the days badLineDays gives them and a summary of the unlisted ones. After those come the first
 * listedDifferences differences and a count of the rest. differences walks the records with
 * forEachRecord, keeps a bounded heap of the earliest differing records and counts all of them,
 * while differenceCount only counts. FolderCheck's += adds several folders' counts field by field.
 */
#include "records/check/check.h"

#include "core/record_journal.h"
#include "records/check/finding_days.h"
#include "records/reading/number_table.h"
#include "records/reading/record_copies.h"
#include "records/reading/shown_texts.h"
#include "records/base/utf8_text.h"

#include <algorithm>
#include <optional>

namespace stampora::records {
namespace {

std::string fileName(std::size_t copy) { return std::string(recordFileNames[copy]); }

// Joins line numbers with the Japanese comma and adds 行目: {3, 17} gives 3、17行目.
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
    // Counts are compared only among existing copies: 2, 2 and a missing third agree, while 2 and
    // 1 differ.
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

// Whether the existing copies were read from the same bytes, and so share
// one list of stamps: then they cannot differ, and need no walk to say so.
bool copiesAlike(const RecordFolder& folder)
{
    const auto first = std::find_if(folder.copies.begin(), folder.copies.end(),
                                    [](const RecordCopy& c) { return c.exists; });
    // With no existing copy, every copy passes on !copy.exists, so first, then the end iterator,
    // is never dereferenced.
    return std::all_of(folder.copies.begin(), folder.copies.end(), [&](const RecordCopy& copy) {
        return !copy.exists || copy.stamps == first->stamps;
    });
}

// The bad lines of copy `copy` past those listed, as one finding.
Finding moreBadLines(std::size_t copy, const BadLineRun& run)
{
    // The finding points at the first unlisted line. count is set afterwards because the braces
    // stop at days.
    Finding more{FindingKind::MoreBadLines, copy, run.first,
                 "ほかに " + std::to_string(run.count) + " 行（" + std::to_string(run.first) + "〜"
                     + std::to_string(run.last) + "行目のあいだ。はじめの "
                     + std::to_string(listedBadLines) + " 行だけを示しています）",
                 "", {}};
    more.count = run.count;
    return more;
}

} // namespace

std::vector<CopyDifference> differences(const RecordFolder& folder, std::size_t most,
                                        std::size_t* count)
{
    // Zeroed first so that a caller's count is defined even on the early return.
    if (count != nullptr)
        *count = 0;
    if (copiesAlike(folder) || most == 0)
        return {};
    // The first `most` in report order, by the copy and line where each
    // first stands: the latest of those kept on top, to make way for an
    // earlier one.
    using Place = std::pair<std::size_t, std::uint32_t>;
    // Compares places only. Used with the std heap functions, it keeps the latest kept place at
    // the front.
    const auto later = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::vector<std::pair<Place, CopyDifference>> kept;
    forEachRecord(folder, [&](const std::array<std::span<const Stamp>, 3>& held) {
        if (!copiesDiffer(folder, held))
            return;
        // Counted before the cap is applied, so *count includes differences dropped from the list.
        if (count != nullptr)
            ++*count;
        // forEachRecord visits only records some copy holds, so this stops before 3.
        std::size_t firstCopy = 0;
        while (held[firstCopy].empty())
            ++firstCopy;
        const Place place{firstCopy, held[firstCopy].front().line};
        // When full, a place is kept only if it is earlier than the latest kept one, which it
        // replaces. With most 2 and kept (0, 5) and (1, 3), a new (0, 9) evicts (1, 3).
        if (kept.size() == most) {
            if (!(place < kept.front().first))
                return;
            std::pop_heap(kept.begin(), kept.end(), later);
            kept.pop_back();
        }
        CopyDifference difference;
        difference.record = held[firstCopy].front();
        for (std::size_t c = 0; c < 3; ++c)
            for (const Stamp& s : held[c])
                difference.lines[c].push_back(s.line);
        kept.emplace_back(place, std::move(difference));
        std::push_heap(kept.begin(), kept.end(), later);
    });
    // Heap order is not report order, so the kept entries are sorted by place.
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CopyDifference> out;
    out.reserve(kept.size());
    for (auto& [place, difference] : kept)
        out.push_back(std::move(difference));
    return out;
}

std::size_t differenceCount(const RecordFolder& folder)
{
    // Same shortcut as in differences, then every differing record is counted with no cap.
    if (copiesAlike(folder))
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
    if (line.torn)
        return "最後の行に行末の CR LF がありません";
    // A number too long is reported before the line's own fault, and a torn line before both.
    if (line.numberTooLong)
        return "社員番号が " + std::to_string(cellCharacterLimit)
            + " 文字を超えていて、勤務表のセルに入りません";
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

FolderCheck& FolderCheck::operator+=(const FolderCheck& other)
{
    missingCopies += other.missingCopies;
    badLines += other.badLines;
    tornLines += other.tornLines;
    differences += other.differences;
    emptyRecords += other.emptyRecords;
    // Includes correctionFindings, so a total is unsound when any folder has correction findings.
    correctionFindings += other.correctionFindings;
    return *this;
}

FolderFindings findFaults(const RecordFolder& folder, const NumberTable& numbers)
{
    FolderFindings out;
    out.directory = folder.directory;
    FolderCheck& check = out.counts;
    for (std::size_t c = 0; c < 3; ++c) {
        const RecordCopy& copy = folder.copies[c];
        // Paths are recorded even for missing copies.
        out.files[c] = copy.path;
        if (!copy.exists) {
            out.findings.push_back({FindingKind::MissingCopy, c, 0, "ファイルがありません", "", {}});
            ++check.missingCopies;
            continue;
        }
        out.findings.push_back({FindingKind::CopyLines, c, 0,
                                std::to_string(copy.lines) + "行、空の記録"
                                    + std::to_string(copy.emptyRecords) + "件",
                                "", {}});
        check.emptyRecords += copy.emptyRecords;
    }
    for (std::size_t c = 0; c < 3; ++c) {
        const RecordCopy& copy = folder.copies[c];
        // Holds one range per bad line in badLines order, so days[k] belongs to badLines[k].
        const std::vector<DateRange> days = badLineDays(copy);
        for (std::size_t k = 0; k < copy.badLines.size(); ++k) {
            const BadLine& bad = copy.badLines[k];
            const FindingKind kind = bad.torn ? FindingKind::TornLine
                : bad.numberTooLong           ? FindingKind::LongNumber
                                              : FindingKind::BadLine;
            // A torn line, always listed, comes after those not listed.
            if (bad.torn && copy.moreBadLines.count > 0)
                out.findings.push_back(moreBadLines(c, copy.moreBadLines));
            out.findings.push_back({kind, c, bad.line, faultText(bad), bad.shown, days[k]});
            out.findings.back().fault = bad.fault;
            if (bad.torn)
                ++check.tornLines;
        }
        // Without a torn last line, the summary follows the listed lines. The torn test keeps it
        // from being pushed twice.
        if (copy.moreBadLines.count > 0
            && (copy.badLines.empty() || !copy.badLines.back().torn))
            out.findings.push_back(moreBadLines(c, copy.moreBadLines));
        // Taken from badLineCount rather than the size of the listed badLines, so the total is not
        // the count of listed findings.
        out.badLinesOf[c] = copy.badLineCount();
        check.badLines += copy.badLineCount();
    }
    std::size_t allDifferences = 0;
    for (const CopyDifference& difference : differences(folder, listedDifferences, &allDifferences)) {
        // Copy 3 means not yet set. The loop takes copy and line from the first copy holding the
        // record, and days is the record's single day at both ends.
        Finding finding{FindingKind::Difference, 3, 0, "", shownRecord(difference.record, numbers),
                        {difference.record.day, difference.record.day}};
        const char* separator = "";
        for (std::size_t c = 0; c < 3; ++c) {
            if (finding.copy == 3 && !difference.lines[c].empty()) {
                finding.copy = c;
                finding.line = difference.lines[c].front();
            }
            if (!folder.copies[c].exists)
                continue;
            finding.what += separator + fileName(c) + " "
                + (difference.lines[c].empty() ? std::string("なし")
                                                : lineList(difference.lines[c]));
            separator = " / ";
        }
        out.findings.push_back(std::move(finding));
    }
    // Every difference, listed or not.
    check.differences = allDifferences;
    // For example, 1500 differences give 1000 listed findings and one MoreDifferences with count
    // 500.
    if (allDifferences > listedDifferences) {
        out.findings.push_back({FindingKind::MoreDifferences, 0, 0,
                                "ほかに " + std::to_string(allDifferences - listedDifferences)
                                    + " 件（はじめの " + std::to_string(listedDifferences)
                                    + " 件だけを示しています）",
                                "", {}});
        out.findings.back().count = allDifferences - listedDifferences;
    }
    return out;
}

} // namespace stampora::records
