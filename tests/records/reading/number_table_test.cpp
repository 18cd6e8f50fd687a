#include "records/reading/number_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stampora::records {
namespace {

// Numbers are told apart by their bytes alone, however many there are: ids
// stay as given while the table grows, and texts stay where they are.
TEST(Numbers, EachNumberKeepsItsIdAsTheTableGrows)
{
    NumberTable numbers;
    const std::string& first = numbers.text(numbers.add("0"));
    std::vector<std::string> texts{"0"};
    for (int n = 1; n < 5000; ++n)
        texts.push_back(n % 3 == 0 ? "0" + std::to_string(n) : std::to_string(n));
    texts.push_back("");
    texts.push_back("社員");
    for (std::size_t i = 1; i < texts.size(); ++i)
        ASSERT_EQ(numbers.add(texts[i]), i);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(numbers.add(texts[i]), i);
        EXPECT_EQ(numbers.text(static_cast<std::uint32_t>(i)), texts[i]);
    }
    EXPECT_EQ(numbers.size(), texts.size());
    EXPECT_EQ(&first, &numbers.text(0));
}

} // namespace
} // namespace stampora::records
