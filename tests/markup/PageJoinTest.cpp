#include "markup/PageJoin.h"

#include <gtest/gtest.h>

#include <vector>

using namespace markup;

namespace {

// Gives an empty string past the last line, so short pages can be read to the full count. When
// asked is given, each requested index is recorded there.
LineReader readerOf(std::vector<std::string> lines, std::vector<int> *asked = nullptr)
{
    return [lines = std::move(lines), asked](int index) -> std::string {
        if (asked)
            asked->push_back(index);
        return index < int(lines.size()) ? lines[std::size_t(index)] : std::string();
    };
}

} // namespace

TEST(JoinPageLines, JoinsWithNothingBetween)
{
    EXPECT_EQ(JoinPageLines(readerOf({"a", "b", "c"})), "abc");
    EXPECT_EQ(JoinPageLines(readerOf({"a", "", "b"})), "ab");
    EXPECT_EQ(JoinPageLines(readerOf({})), "");
    EXPECT_EQ(JoinPageLines(readerOf({"a b ", " c"})), "a b  c");
}

TEST(JoinPageLines, ReadsExactlyLinesZeroToThirty)
{
    // Forty lines are more than the 31 read, so reading too far would show in the text.
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back(std::to_string(i) + ",");
    std::vector<int> asked;
    const std::string page = JoinPageLines(readerOf(lines, &asked));

    std::string expected;
    for (int i = 0; i <= 30; ++i)
        expected += std::to_string(i) + ",";
    EXPECT_EQ(page, expected);
    ASSERT_EQ(asked.size(), 31u);
    for (int i = 0; i <= 30; ++i)
        EXPECT_EQ(asked[std::size_t(i)], i);
}
