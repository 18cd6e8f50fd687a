#include "records_cli/check_report.h"

#include "records/reading/record_copies.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace stampora::records {
namespace {

using testing::line;

const std::string a = line("305", "2003/02/15 08:59", "出勤");
const std::string b = line("305", "2003/02/15 12:00", "外出");
const std::string c = line("9", "2003/02/15 12:00", "外出");
const std::string empty = line("", "", "");
const std::string C = "\"9\",\"2003/02/15 12:00\",\"外出\"";

TEST(CheckReport, SaysWhatWasFoundWhere)
{
    testing::TempDir dir;
    testing::writeCopies(dir.path(),
                         {a + "\"3\x81\",\"\",\"\"\r\n" + empty + b, a + empty + b + c, std::nullopt});
    NumberTable numbers;
    const RecordFolder folder = readFolder(dir.path(), numbers);
    std::string report;
    const FolderCheck check = checkReport(folder, numbers, report);
    EXPECT_EQ(report,
              "フォルダ: " + dir.path().string() + "\n"
              "  stampora.dat: 4行、空の記録1件\n"
              "  stampora.bak: 4行、空の記録1件\n"
              "  stampora.bak1: ファイルがありません\n"
              "  不正な行: stampora.dat 2行目（Shift_JIS（コードページ 932）として読めないバイトが"
              "あります）: \"3\\x81\",\"\",\"\"\\r\\n\n"
              "  写しの違い: " + C + " — stampora.dat なし / stampora.bak 4行目\n"
              "  結果: 問題あり（ないファイル 1、不正な行 1、途中で切れた行 0、写しの違い 1）\n");
    EXPECT_EQ(check.missingCopies, 1u);
    EXPECT_EQ(check.emptyRecords, 2u);
}

// A copy's bad lines are listed up to a limit and the rest counted: the
// report says how many more there are and between which lines, and the
// verdict counts them all, in every copy, a torn last line still named.
TEST(CheckReport, CountsBadLinesPastThoseListed)
{
    testing::TempDir dir;
    std::string bad;
    for (std::size_t n = 0; n < listedBadLines + 1500; ++n)
        bad += "\r\n";
    const std::string dat = a + bad + b + bad.substr(0, 20);  // 10 more, then a
    testing::writeCopies(dir.path(), {dat + "\"3", dat, a + b});
    NumberTable numbers;
    const RecordFolder folder = readFolder(dir.path(), numbers);
    const FolderFindings found = findFaults(folder, numbers);
    EXPECT_EQ(found.badLinesOf, (std::array<std::size_t, 3>{2511, 2510, 0}));
    EXPECT_EQ(found.counts.badLines, 5021u);
    EXPECT_EQ(found.counts.tornLines, 1u);
    const std::string report = reportText(found);
    const std::string more = "ほかに 1510 行（1002〜2512行目のあいだ。はじめの 1000 行だけを示しています）";
    EXPECT_NE(report.find("  不正な行: stampora.dat 1001行目"), std::string::npos);
    EXPECT_EQ(report.find("  不正な行: stampora.dat 1002行目"), std::string::npos);
    EXPECT_NE(report.find("  不正な行: stampora.dat " + more + "\n"
                          "  途中で切れた行: stampora.dat 2513行目"),
              std::string::npos)
        << report.substr(0, 300) << report.substr(report.size() - 1500);
    EXPECT_NE(report.find("  不正な行: stampora.bak " + more + "\n  結果"), std::string::npos);
    EXPECT_NE(report.find("不正な行 5020、途中で切れた行 1"), std::string::npos);
}

// Copies that hardly agree: the first differences in the order of the
// report are listed, the rest counted, and the verdict counts them all.
TEST(CheckReport, ListsTheFirstDifferencesAndCountsTheRest)
{
    testing::TempDir dir;
    std::string dat;
    std::string bak;
    for (std::size_t n = 0; n < listedDifferences + 500; ++n) {
        char at[32];
        std::snprintf(at, sizeof at, "2003/02/%02zu %02zu:%02zu", 1 + n / 1440, n / 60 % 24, n % 60);
        // Every other record the other way round in .bak: the first
        // differences stand in .dat, the later ones only in .bak.
        (n < listedDifferences ? dat : bak) += line("305", at, "出勤");
    }
    testing::writeCopies(dir.path(), {dat, bak, ""});
    NumberTable numbers;
    const FolderFindings found = findFaults(readFolder(dir.path(), numbers), numbers);
    EXPECT_EQ(found.counts.differences, listedDifferences + 500);
    ASSERT_EQ(found.findings.size(), 3 + listedDifferences + 1);
    EXPECT_EQ(found.findings[3].line, 1u);
    EXPECT_EQ(found.findings[3].copy, 0u);
    EXPECT_EQ(found.findings[3 + listedDifferences - 1].line, listedDifferences);
    EXPECT_EQ(found.findings.back().kind, FindingKind::MoreDifferences);
    EXPECT_EQ(found.findings.back().what, "ほかに 500 件（はじめの 1000 件だけを示しています）");
    const std::string report = reportText(found);
    EXPECT_NE(report.find("\n  写しの違い: ほかに 500 件（はじめの 1000 件だけを示しています）\n"
                          "  結果: 問題あり（ないファイル 0、不正な行 0、途中で切れた行 0、写しの違い 1500）"),
              std::string::npos);
}

// The verdict of one folder and of several added up.
TEST(CheckReport, VerdictCountsEachKindOfProblem)
{
    FolderCheck one;
    one.missingCopies = 1;
    one.badLines = 1;
    one.tornLines = 1;
    one.differences = 1;
    EXPECT_EQ(verdictText(one), "問題あり（ないファイル 1、不正な行 0、途中で切れた行 1、写しの違い 1）");
    FolderCheck both = one;
    both += one;
    EXPECT_EQ(verdictText(both), "問題あり（ないファイル 2、不正な行 0、途中で切れた行 2、写しの違い 2）");
    EXPECT_EQ(verdictText(FolderCheck{}), "問題なし（3 つの写しが一致し、すべての行が正しい形です）");
}

} // namespace
} // namespace stampora::records
