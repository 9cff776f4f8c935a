/*
 * Checks LayoutVisibleLines, which turns lines of text into draw operations, with made-up measure
 * functions in place of a real font so that each coordinate can be worked out by hand. The first
 * tests compare whole operation lists with ones built by text() and underline(); the later ones
 * check single fields, and the last puts the lines together again from their text runs.
 */
#include "editor/LineLayout.h"

#include <gtest/gtest.h>

#include <random>

using namespace editor;

namespace {

// Every byte 8 pixels wide; lines 15 pixels high.
TextExtent fixedMeasure(const std::string &text)
{
    return {int(text.size()) * 8, 15};
}

DrawOperation text(int x, int y, std::string run, Color color, int line, int column)
{
    // Taken before the move: a braced list is initialised in order, so a size() read after
    // std::move(run) would see a string already emptied.
    const int length = int(run.size());
    return {DrawOperation::Kind::Text, x, y, std::move(run), 0, color, line, column, length};
}

DrawOperation underline(int x, int y, int x2, int line, int column, int length)
{
    return {DrawOperation::Kind::DottedLine, x, y, {}, x2, KeywordUnderlineColor, line, column, length};
}

} // namespace

TEST(LayoutVisibleLines, LineBreakTagAtTheTop)
{
    // The first caret takes 8 pixels from x 2, so "br" starts at 10; its 16 pixels end the
    // underline at 26, where the last caret begins.
    EXPECT_EQ(LayoutVisibleLines({"^br^"}, fixedMeasure),
              (std::vector<DrawOperation>{text(2, 1, "^", SeparatorColor, 0, 0), text(10, 1, "br", KeywordColor, 0, 1),
                                          underline(10, 14, 26, 0, 1, 2), text(26, 1, "^", SeparatorColor, 0, 3)}));
}

TEST(LayoutVisibleLines, RunsAtTheEdgesOfALine)
{
    struct Case {
        std::string line;
        std::vector<DrawOperation> ops;
    };
    // Neighbouring separators share one run, like the colon and space of "url: ", and a keyword
    // needs no caret in front of it.
    const std::vector<Case> cases = {
        {"br^",
         {text(2, 1, "br", KeywordColor, 0, 0), underline(2, 14, 18, 0, 0, 2), text(18, 1, "^", SeparatorColor, 0, 2)}},
        {"::", {text(2, 1, "::", SeparatorColor, 0, 0)}},
        {"url: ",
         {text(2, 1, "url", KeywordColor, 0, 0), underline(2, 14, 26, 0, 0, 3),
          text(26, 1, ": ", SeparatorColor, 0, 3)}},
        {"10 x",
         {text(2, 1, "10", NumberColor, 0, 0), text(18, 1, " ", SeparatorColor, 0, 2),
          text(26, 1, "x", WordColor, 0, 3)}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LayoutVisibleLines({c.line}, fixedMeasure), c.ops) << c.line;
}

TEST(LayoutVisibleLines, EveryLineAdvancesByTheHeightOfW)
{
    int heightAsked = 0;
    const MeasureText measure = [&](const std::string &s) {
        if (s == "W")
            ++heightAsked;
        return TextExtent{int(s.size()) * 7, s == "W" ? 17 : 99};
    };
    const auto ops = LayoutVisibleLines({"", "", "a", "", "b"}, measure);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].y, 1 + 2 * 17);
    EXPECT_EQ(ops[0].line, 2);
    EXPECT_EQ(ops[1].y, 1 + 4 * 17);
    EXPECT_EQ(ops[1].x, 2);
    EXPECT_EQ(heightAsked, 1);
}

TEST(LayoutVisibleLines, UnderlineStaysThirteenBelowTheTopForAnyFont)
{
    const MeasureText tall = [](const std::string &s) { return TextExtent{int(s.size()) * 20, 40}; };
    // The second line's top is 1 + 40 = 41, so its underline lies at 54, well inside the 40-pixel
    // row.
    const auto ops = LayoutVisibleLines({"x", "BR"}, tall);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[1].color, KeywordColor);
    EXPECT_EQ(ops[2].kind, DrawOperation::Kind::DottedLine);
    EXPECT_EQ(ops[2].y, 41 + 13);
}

TEST(LayoutVisibleLines, RandomBytesAndLongLinesRebuildTheirLines)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::string> lines;
    for (int i = 0; i < 50; ++i) {
        std::string line(std::size_t(i == 0 ? 4096 : byte(random)), '\0');
        for (char &c : line)
            c = char(byte(random));
        lines.push_back(line);
    }
    const auto ops = LayoutVisibleLines(lines, fixedMeasure);
    std::vector<std::string> rebuilt(lines.size());
    for (const DrawOperation &op : ops) {
        if (op.kind != DrawOperation::Kind::Text)
            continue;
        std::string &line = rebuilt[std::size_t(op.line)];
        // Each run must start where the one before it ended, so a gap, an overlap or a wrong order
        // fails here.
        EXPECT_EQ(int(line.size()), op.column);
        EXPECT_EQ(op.x, 2 + 8 * op.column);
        line += op.text;
    }
    EXPECT_EQ(rebuilt, lines);
}
