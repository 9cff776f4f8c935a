/*
 * Walks the lines from top to bottom and cuts each into separator and word runs, which become text
 * operations placed side by side from the left margin. The pen position x restarts on each line
 * and grows by the measured width of each run, so runs must be emitted in reading order.
 */
#include "editor/LineLayout.h"

#include "markup/Lexer.h"

#include <string_view>

namespace editor {

namespace {

Color colorOf(markup::RunKind kind)
{
    switch (kind) {
    case markup::RunKind::Separator:
        return SeparatorColor;
    case markup::RunKind::Keyword:
        return KeywordColor;
    case markup::RunKind::Number:
        return NumberColor;
    case markup::RunKind::Word:
        break;
    }
    return WordColor;
}

} // namespace

std::vector<DrawOperation> LayoutVisibleLines(const std::vector<std::string> &lines, const MeasureText &measure)
{
    std::vector<DrawOperation> operations;
    // Measured once and used for each line: with a height of 16, the second line has y = 17 and
    // its underlines y = 30.
    const int lineHeight = measure("W").height;
    int y = LayoutTop;

    for (int lineIndex = 0; lineIndex < int(lines.size()); ++lineIndex) {
        const std::string &line = lines[std::size_t(lineIndex)];
        std::string_view rest = line;
        int x = LayoutLeft;

        auto emit = [&](std::string_view run, markup::RunKind kind) {
            if (run.empty())
                return;
            // Pointer subtraction gives the byte offset, so a run must be a view into `line`, not
            // a copy.
            const int column = int(run.data() - line.data());
            std::string text(run);
            // Measured before the push below moves `text` away.
            const int width = measure(text).width;
            operations.push_back({DrawOperation::Kind::Text, x, y, std::move(text), 0, colorOf(kind), lineIndex, column,
                                  int(run.size())});
            if (kind == markup::RunKind::Keyword) {
                operations.push_back({DrawOperation::Kind::DottedLine,
                                      x,
                                      y + UnderlineOffset,
                                      {},
                                      x + width,
                                      KeywordUnderlineColor,
                                      lineIndex,
                                      column,
                                      int(run.size())});
            }
            x += width;
        };

        // An empty line skips this loop, yielding no operations but still advancing y.
        while (!rest.empty()) {
            std::string_view separators;
            std::string_view word;
            markup::SplitRuns(rest, separators, word);
            emit(separators, markup::RunKind::Separator);
            if (!word.empty())
                emit(word, markup::ClassifyWord(word));
        }
        y += lineHeight;
    }
    return operations;
}

} // namespace editor
