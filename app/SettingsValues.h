#pragma once

// The values of Settings.ini: the keys with their defaults, and the
// decoding and encoding of their text. Values are Windows-1251 bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace app {

enum class SettingType { Integer, Flag, Text };

struct SettingKey {
    std::string_view section;
    std::string_view key;
    SettingType type;
    // The default of an Integer key; 1 or 0 for a Flag that defaults to on or off.
    std::int32_t defaultNumber;
    // The default of a Text key.
    std::string_view defaultText;
};

// In the order in which the keys are read and written.
inline constexpr std::array<SettingKey, 11> SettingKeys = {{
    {"Position", "Left", SettingType::Integer, 371, {}},
    {"Position", "Width", SettingType::Integer, 535, {}},
    {"Position", "Top", SettingType::Integer, 328, {}},
    {"Position", "Height", SettingType::Integer, 368, {}},
    {"Settings", "Read_Only", SettingType::Flag, 0, {}},
    {"Settings", "StatusBar", SettingType::Flag, 1, {}},
    {"Settings", "WordWrap", SettingType::Flag, 1, {}},
    {"Settings", "Browser", SettingType::Flag, 1, {}},
    {"Settings", "Font", SettingType::Text, 0, "Lucida Console"},
    {"Settings", "Size", SettingType::Integer, 10, {}},
    {"Settings", "Spelling", SettingType::Flag, 1, {}},
}};

// Indexes into SettingKeys.
enum SettingIndex : std::size_t {
    LeftSetting,
    WidthSetting,
    TopSetting,
    HeightSetting,
    ReadOnlySetting,
    StatusBarSetting,
    WordWrapSetting,
    BrowserSetting,
    FontSetting,
    SizeSetting,
    SpellingSetting,
};

inline constexpr std::size_t MaxFontNameLength = 31;

// Leading blanks, an optional sign, then decimal digits, or hexadecimal digits
// after "$", "x", "X", "0x" or "0X". Nothing may follow the digits, and the
// value must fit in 32 bits with its sign ("-$80000000" does, "$FFFFFFFF"
// does not). Anything else gives nothing.
std::optional<std::int32_t> ParseSettingInteger(std::string_view text);

// ParseSettingInteger, or `defaultValue` when the text is no integer.
std::int32_t DecodeSettingInteger(std::string_view text, std::int32_t defaultValue);

// On when the text is an integer other than 0; the default when it is no integer.
bool DecodeSettingFlag(std::string_view text, bool defaultOn);

// An empty text keeps `currentName`; a long one is cut to MaxFontNameLength.
std::string DecodeSettingFontName(std::string_view text, std::string_view currentName);

// Decimal, with "-" when negative.
std::string EncodeSettingInteger(std::int32_t value);

// "1" or "0".
std::string EncodeSettingFlag(bool on);

// The text a key is written with when it holds its default.
std::string EncodedSettingDefault(const SettingKey &key);

// The encoded values of all keys, in the order of SettingKeys.
using SettingValues = std::array<std::string, SettingKeys.size()>;

// Writes all keys into the settings file at `path` in one replace of the
// file, so that of two programs ending together the last one's values are
// kept whole. Other lines stay as they were. False when the file cannot be
// written; it is then left as it was.
bool WriteSettingsFile(const SettingValues &values, const std::filesystem::path &path);

} // namespace app
