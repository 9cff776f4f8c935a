/*
 * Turns setting text into numbers, flags and font names and back, and hands the full set of values
 * to the profile writer. Numbers and flags share one strict parser: a flag is an integer tested
 * against zero, and text that fails to parse falls back to the caller's default. Integers are
 * encoded as plain decimal, which the parser reads back to the same value. The functions keep no
 * state between calls.
 */
#include "app/SettingsValues.h"

#include "platform/IniProfile.h"

#include <algorithm>
#include <limits>

namespace app {

namespace {

int digitValue(char ch, int base)
{
    int value = -1;
    if (ch >= '0' && ch <= '9')
        value = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
        value = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
        value = ch - 'A' + 10;
    // Letters in a decimal number are refused here: 'a' gives 10, which is not below base 10, so
    // the result is -1.
    return value < base ? value : -1;
}

} // namespace

std::optional<std::int32_t> ParseSettingInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    const std::string_view rest = text.substr(i);
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        base = 16;
        i += 1;
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        i += 2;
    }
    // Refuses text without digits: empty, blanks only, a lone sign, or a bare prefix such as "0x".
    if (i == text.size())
        return std::nullopt;

    // One past the largest magnitude: stops the sum from growing without
    // bound, however many digits follow.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 2;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        // Held at 2147483649, the sum is out of range with either sign, and 16 times that plus 15
        // still fits in 64 bits.
        magnitude = std::min(magnitude * base + digit, limit);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t DecodeSettingInteger(std::string_view text, std::int32_t defaultValue)
{
    return ParseSettingInteger(text).value_or(defaultValue);
}

bool DecodeSettingFlag(std::string_view text, bool defaultOn)
{
    return DecodeSettingInteger(text, defaultOn ? 1 : 0) != 0;
}

std::string DecodeSettingFontName(std::string_view text, std::string_view currentName)
{
    if (text.empty())
        return std::string(currentName);
    return std::string(text.substr(0, MaxFontNameLength));
}

std::string EncodeSettingInteger(std::int32_t value)
{
    return std::to_string(value);
}

std::string EncodeSettingFlag(bool on)
{
    return on ? "1" : "0";
}

std::string EncodedSettingDefault(const SettingKey &key)
{
    switch (key.type) {
    case SettingType::Integer:
        return EncodeSettingInteger(key.defaultNumber);
    case SettingType::Flag:
        return EncodeSettingFlag(key.defaultNumber != 0);
    case SettingType::Text:
        break;
    }
    return std::string(key.defaultText);
}

bool WriteSettingsFile(const SettingValues &values, const std::filesystem::path &path)
{
    std::array<platform::ProfileEntry, SettingKeys.size()> entries;
    // Only the index ties a value to its key, so a value in the wrong slot would be written under
    // another key.
    for (std::size_t i = 0; i < SettingKeys.size(); ++i)
        entries[i] = {SettingKeys[i].section, SettingKeys[i].key, values[i]};
    return platform::WritePrivateProfileStrings(entries, path);
}

} // namespace app
