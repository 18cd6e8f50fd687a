#pragma once

// The command line's check report: the folder's findings one a line, in the
// words of whoever looks after the record files (写しの違い, CR LF), and the
// verdict. The records window says the same findings in a clerk's words
// (records/front/finding_words.h).
#include "records/check/check.h"

#include <string>
#include <string_view>

namespace stampora::records {

// "行数", "ないファイル", "不正な行", "途中で切れた行", "写しの違い", ….
std::string_view findingKindText(FindingKind kind);

// The verdict on a folder, or on several together: 問題なし with what that
// means, or 問題あり with the count of each kind of problem.
std::string verdictText(const FolderCheck& counts);

// The folder's report, one finding a line, ending in the verdict.
std::string reportText(const FolderFindings& folder);

// The folder's report, in Japanese, one finding a line, and what was found.
FolderCheck checkReport(const RecordFolder& folder, const NumberTable& numbers, std::string& report);

} // namespace stampora::records
