#pragma once

// Windows-1251 <-> UTF-16, the conversion at the boundary between the
// document's bytes and the GUI's strings. Every byte value decodes to a
// character and encodes back to itself, so any file survives a round trip.

#include <string>
#include <string_view>

namespace markup {

inline constexpr char Cp1251Replacement = '?';

std::u16string DecodeCp1251(std::string_view bytes);

// True when `ch` has a byte of its own in Windows-1251.
bool IsCp1251Encodable(char16_t ch);

// Characters without a byte become one Cp1251Replacement each (a surrogate
// pair counts as one character).
std::string EncodeCp1251(std::u16string_view text);

} // namespace markup
