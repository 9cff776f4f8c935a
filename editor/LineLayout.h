#pragma once

// Turns the visible display lines into coloured draw operations. Pure: the
// caller supplies the text measurement of the font it will draw with.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace editor {

struct TextExtent {
    int width = 0;
    int height = 0;
};

// Width and height of a Windows-1251 string as drawn in the painter's font.
using MeasureText = std::function<TextExtent(const std::string &text)>;

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Color &, const Color &) = default;
};

inline constexpr Color SeparatorColor{255, 0, 0};
inline constexpr Color KeywordColor{0, 0, 255};
inline constexpr Color KeywordUnderlineColor{255, 128, 0};
inline constexpr Color NumberColor{0, 128, 0};
inline constexpr Color WordColor{0, 0, 0};

// Distance of a keyword's underline below the top of its line, whatever the font.
inline constexpr int UnderlineOffset = 13;

struct DrawOperation {
    enum class Kind { Text, DottedLine };
    Kind kind = Kind::Text;
    int x = 0;
    int y = 0;
    std::string text; // the run's bytes, for Text
    int x2 = 0;       // end x (left out), for DottedLine
    Color color;
    // Where the operation came from, so the drawing step can place it on the
    // control's own character positions: input line, first byte, byte count.
    int line = 0;
    int column = 0;
    int length = 0;

    friend bool operator==(const DrawOperation &, const DrawOperation &) = default;
};

// Lines start at x = 2; the first line's top is y = 1 and each line, empty
// ones included, advances y by the height of "W".
std::vector<DrawOperation> LayoutVisibleLines(const std::vector<std::string> &lines, const MeasureText &measure);

inline constexpr int LayoutLeft = 2;
inline constexpr int LayoutTop = 1;

} // namespace editor
