#include "markup/Cp1251.h"

#include <array>

namespace markup {

namespace {

// Characters of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in
// order. 0x98 has no character of its own and keeps U+0098 so that it round-trips.
// clang-format off
constexpr std::array<char16_t, 64> upperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};
// clang-format on

constexpr char16_t decodeByte(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    // Byte 0xE0 gives 0x0410 + 0x20 = U+0430.
    if (byte >= 0xC0)
        return char16_t(0x0410 + (byte - 0xC0));
    return upperHalf[byte - 0x80];
}

// Returns -1 for characters without a byte.
int encodeChar(char16_t ch)
{
    if (ch < 0x80)
        return ch;
    if (ch >= 0x0410 && ch <= 0x044F)
        return 0xC0 + (ch - 0x0410);
    // The position in the table is the byte less 0x80: U+0401 stands at index 40, so it encodes to
    // 0xA8.
    for (std::size_t i = 0; i < upperHalf.size(); ++i) {
        if (upperHalf[i] == ch)
            return int(0x80 + i);
    }
    return -1;
}

bool isHighSurrogate(char16_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}
bool isLowSurrogate(char16_t ch)
{
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

} // namespace

std::u16string DecodeCp1251(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = decodeByte(static_cast<unsigned char>(bytes[i]));
    return text;
}

bool IsCp1251Encodable(char16_t ch)
{
    return encodeChar(ch) >= 0;
}

std::string EncodeCp1251(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int byte = encodeChar(text[i]);
        if (byte >= 0) {
            bytes += char(byte);
            continue;
        }
        // Only a complete pair is taken as one character. A lone surrogate, also at the end of the
        // text, gets its own replacement, and the unit after it is still encoded.
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
            ++i;
        bytes += Cp1251Replacement;
    }
    return bytes;
}

} // namespace markup
