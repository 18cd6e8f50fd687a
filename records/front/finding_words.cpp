/*
 * Turns check findings and tallies into the Japanese texts the screens show. A finding gets a
 * short kind name, a fault text and advice. For findings before or after the period, placed
 * replaces the advice with a sentence saying the figures are not affected. The verdict texts build
 * comma-joined counts, and the period ones reuse plainKindText so that their words match the list
 * of findings.
 */
#include "records/front/finding_words.h"

namespace stampora::records {
namespace {

std::string placed(FindingPlace place, std::string_view within)
{
    switch (place) {
    case FindingPlace::Before:
        return "期間より前のことで、この期間の数字には影響しません";
    case FindingPlace::After:
        return "期間より後のことで、この期間の数字には影響しません";
    case FindingPlace::WholeFile:
    case FindingPlace::InPeriod:
        break;
    }
    // WholeFile and InPeriod keep the given advice as it stands.
    return std::string(within);
}

std::string counted(std::string_view what, std::size_t count)
{
    return std::string(what) + " " + std::to_string(count);
}

void add(std::string& out, const std::string& part)
{
    if (!out.empty())
        out += "、";
    out += part;
}

} // namespace

std::string_view plainKindText(FindingKind kind)
{
    switch (kind) {
    case FindingKind::CopyLines: return "行数";
    case FindingKind::MissingCopy: return "ないファイル";
    case FindingKind::BadLine: return "読めない行";
    case FindingKind::TornLine: return "途中で切れた行";
    case FindingKind::Difference: return "控えの食い違い";
    case FindingKind::LongNumber: return "長すぎる社員番号";
    case FindingKind::MoreBadLines: return "ほかの読めない行";
    case FindingKind::MoreDifferences: return "ほかの控えの食い違い";
    }
    // Reached only for a kind value outside the listed cases.
    return "";
}

std::string plainFaultText(const Finding& finding)
{
    // Torn lines have one fixed text; kinds other than BadLine show the check's own words.
    if (finding.kind == FindingKind::TornLine)
        return "最後の行が書き込みの途中で切れています";
    if (finding.kind != FindingKind::BadLine)
        return finding.what;
    switch (finding.fault) {
    case LineFault::None: break;
    case LineFault::NoLineEnd: return "行の終わり方が打刻機の書く形と違います";
    case LineFault::NotCodePage932: return "文字として読めないところがあります";
    case LineFault::ControlCharacter: return "目に見えない文字が混じっています";
    case LineFault::NotThreeFields: return "社員番号・日時・状態の 3 つに分かれていません";
    case LineFault::BadStampTime: return "日時が正しい日時ではありません";
    case LineFault::BadStatus: return "状態が 出勤・外出・復帰・退勤 のどれでもありません";
    case LineFault::HalfEmpty: return "日時と状態の片方だけが書かれています";
    }
    // LineFault::None, and any fault not listed, shows the check's own words.
    return finding.what;
}

std::string plainVerdictText(const FolderCheck& counts)
{
    if (counts.sound())
        return "問題なし";
    // badLines includes the torn lines, so the difference counts the other unreadable lines;
    // badLines 3 with tornLines 1 shows 読めない行 2 and 途中で切れた行 1. The corrections part appears only
    // when nonzero.
    return "ないファイル " + std::to_string(counts.missingCopies) + "、読めない行 "
        + std::to_string(counts.badLines - counts.tornLines) + "、途中で切れた行 "
        + std::to_string(counts.tornLines) + "、控えの食い違い " + std::to_string(counts.differences)
        + (counts.correctionFindings == 0
               ? std::string()
               : "、" + std::string(correctionProblemsWord) + " "
                     + std::to_string(counts.correctionFindings));
}

std::string adviceText(const Finding& finding, FindingPlace place)
{
    // CopyLines gets no advice. MissingCopy's advice is not placed, since it concerns a whole
    // file, and every other kind goes through placed.
    switch (finding.kind) {
    case FindingKind::CopyLines:
        return "";
    case FindingKind::MissingCopy:
        return "残りのファイルから読んでいて、数字に欠けはありません。打刻機の記録フォルダか確かめてください";
    case FindingKind::Difference:
    case FindingKind::MoreDifferences:
        return placed(place, "1 回だけ数えていて、欠けた打刻はありません。対処は要りません");
    case FindingKind::TornLine:
        return placed(place, "停電などで書き込みが止まった跡です。この打刻は読めず数字に入っていません。"
                             "手で確かめ、要れば修正…で入れてください");
    case FindingKind::BadLine:
    case FindingKind::LongNumber:
        return placed(place, "この打刻は読めず数字に入っていません。手で確かめ、要れば修正…で入れてください");
    case FindingKind::MoreBadLines:
        return placed(place, "これらの行は読めず数字に入っていません。記録が壊れていないか確かめてください");
    }
    return "";
}

std::string periodVerdictText(const PeriodFindings& found)
{
    // Parts appear only when nonzero, in the order rows, unreadable lines, correction problems and
    // differences.
    if (!found.touchesFigures())
        return "問題なし（この期間の数字に影響するものはありません）";
    std::string parts;
    if (found.rowsToCorrect > 0)
        add(parts, counted("要修正の行", found.rowsToCorrect));
    if (found.brokenLines > 0)
        add(parts, counted(plainKindText(FindingKind::BadLine), found.brokenLines));
    if (found.correctionProblems > 0)
        add(parts, counted(correctionProblemsWord, found.correctionProblems));
    if (found.differences > 0)
        add(parts, counted(plainKindText(FindingKind::Difference), found.differences) + "（1 回だけ数えています）");
    return "この期間の数字に関わるもの: " + parts + "　対処は確認を見てください";
}

std::string apartText(const PeriodFindings& found)
{
    // An empty string means nothing lies apart from the figures.
    if (!found.anythingApart())
        return "";
    std::string parts;
    if (found.brokenLinesOutside > 0)
        add(parts, counted("期間外の" + std::string(plainKindText(FindingKind::BadLine)), found.brokenLinesOutside));
    if (found.differencesOutside > 0)
        add(parts, counted("期間外の" + std::string(plainKindText(FindingKind::Difference)), found.differencesOutside));
    if (found.missingCopies > 0)
        add(parts, counted("ない控えのファイル", found.missingCopies));
    return "この期間の数字に影響しないもの: " + parts;
}

} // namespace stampora::records
