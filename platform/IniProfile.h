#pragma once

// The Windows private-profile (INI file) functions over a file path, for the
// settings file. Names, values and file contents are Windows-1251 bytes.
//
// File model: lines end in LF or CR LF. A section line is "[name]" (blanks
// around the line and around the name are ignored); an entry line is
// "key=value" in the section above it. Names match without regard to case,
// Latin and Cyrillic letters alike. Lines before the first section, lines
// without "=" and repeated sections or keys after the first are never read,
// but every line survives a write unchanged.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The longest value a read returns, as with a 2048-byte buffer.
inline constexpr std::size_t MaxProfileValueLength = 2047;

// The value of `key` in `section`, without the blanks around it and without
// one pair of matching quotes (' or ") around it, cut to
// MaxProfileValueLength. A missing file, section or key gives `defaultValue`.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::filesystem::path &fileName);

// Sets `key` in `section` to `value`: in place when the key is there, else at
// the end of the section, adding the section at the end of the file and
// creating the file when they are missing. All other bytes stay as they were.
//
// The file is replaced as a whole, through a temporary file in its folder (or
// in place when the folder admits no new file but the file may be written),
// and is synced to disk before this returns. Returns false, leaving the file as it
// was, when it cannot be read or replaced: a missing folder, a path that is
// not a regular file, a file without write permission, a full disk; or when
// the names or value cannot be stored (a line break anywhere, "]" in the
// section name, "=" in the key, an empty section name or key).
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::filesystem::path &fileName);

struct ProfileEntry {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// Sets every entry, in order, as WritePrivateProfileString would one after
// another, but reads the file once and replaces it once: a reader, or another
// process writing the same keys, sees the file either before or after all of
// them. An entry that cannot be stored stops the writing there; the entries
// before it are written and false is returned.
bool WritePrivateProfileStrings(std::span<const ProfileEntry> entries, const std::filesystem::path &fileName);

} // namespace platform
