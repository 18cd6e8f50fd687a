#pragma once

// The check's findings in the words of whoever pays from the records, for
// the window's 確認: what each is, and what it means for pay and what to do
// (対処). The command line's check keeps its own, more exact words
// (check.h), which name the line endings and the character set.
#include "records/check/check.h"
#include "records/front/finding_period.h"

#include <string>
#include <string_view>

namespace stampora::records {

// "ないファイル", "読めない行", "途中で切れた行", "控えの食い違い", "行数".
std::string_view plainKindText(FindingKind kind);

// Lines of a corrections file that the figures do not take.
inline constexpr std::string_view correctionProblemsWord = "反映されない打刻修正";

// Why a line cannot be read, without CR LF or code pages.
std::string plainFaultText(const Finding& finding);

// A folder's verdict in the same words: "問題なし", or the count of each
// kind found ("ないファイル 1、読めない行 0、途中で切れた行 1、控えの食い違い 1").
std::string plainVerdictText(const FolderCheck& counts);

// "問題なし（この期間の数字に影響するものはありません）", or what touches the
// figures: "この期間の数字に関わるもの: 要修正の行 3、…".
std::string periodVerdictText(const PeriodFindings& found);
// What does not touch them, or empty: "期間外・数字に影響なし: 期間より後の途中で切れた行 1".
std::string apartText(const PeriodFindings& found);

// What the finding means for pay and what to do, for a finding placed as
// `place` against the period shown.
std::string adviceText(const Finding& finding, FindingPlace place);

// The same for the rest of 確認's lines.
inline constexpr std::string_view correctionFindingAdvice =
    "この修正は勤務表に入っていません。修正履歴で確かめ、修正…で入れ直してください";
inline constexpr std::string_view readErrorAdvice =
    "勤務表を作れません。フォルダを読めるようにするか、一覧から外してください";
inline constexpr std::string_view rowsToCorrectAdvice =
    "打刻が欠け、勤務時間を出せません。明細の「要修正のみ」で行を出し、修正…（Ctrl+E）で直してください";

} // namespace stampora::records
