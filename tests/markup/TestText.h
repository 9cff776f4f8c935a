/*
 * Turns UTF-8 test literals into UTF-16 and on into Windows-1251 bytes, the form in which the
 * markup functions take and return text.
 */
#pragma once

// Test strings are written in UTF-8 and compared as Windows-1251 bytes.

#include "markup/Cp1251.h"

#include <string>
#include <string_view>

// Expects complete, well-formed UTF-8. The lead byte gives the number of continuation bytes, each
// adding six bits.
inline std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if (c < 0xE0) {
            cp = c & 0x1F;
            extra = 1;
        } else if (c < 0xF0) {
            cp = c & 0x0F;
            extra = 2;
        } else {
            cp = c & 0x07;
            extra = 3;
        }
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += std::size_t(extra) + 1;
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

// "Кот" as the document holds it.
inline std::string cp(std::string_view utf8)
{
    // A character without a Windows-1251 byte turns into a question mark here.
    return markup::EncodeCp1251(utf8ToUtf16(utf8));
}
