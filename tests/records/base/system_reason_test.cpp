// The reasons a clerk meets are in Japanese; any other keeps the system's text
// and its number, so that nothing is lost in the translation.
#include "records/base/system_reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace stampora::records {
namespace {

TEST(SystemReason, TheFailuresAClerkMeetsAreInJapanese)
{
    EXPECT_EQ(systemReason(ENOSPC), "ディスクに空きがありません");
    EXPECT_EQ(systemReason(ENOENT), "ファイルまたはフォルダがありません");
    EXPECT_EQ(systemReason(EACCES), "権限がありません");
    EXPECT_EQ(systemReason(EROFS), "読み取り専用の場所です");
}

TEST(SystemReason, AnyOtherKeepsTheSystemsTextAndNumber)
{
    const std::string reason = systemReason(EPROTO);
    EXPECT_NE(reason.find(std::strerror(EPROTO)), std::string::npos) << reason;
    EXPECT_NE(reason.find(std::to_string(EPROTO)), std::string::npos) << reason;
}

} // namespace
} // namespace stampora::records
