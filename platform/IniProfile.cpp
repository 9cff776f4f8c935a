/*
 * Reads and sets values in text files made of [section] headers and key=value lines. Both
 * directions load the whole file, split it into lines kept as offsets, and find the entry in one
 * scan. A read returns the value or the caller's default; a write splices the new entry into the
 * text, leaving the other lines as they were, and then replaces the file once for all entries.
 * Nothing is kept between calls, so each one sees the file as it is at that time.
 */
#include "platform/IniProfile.h"

#include "platform/FileReplace.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The line feed is missing because splitLines() has already cut there; a stray carriage return is
// trimmed like a space.
bool isBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Lower-case letters of Windows-1251: Latin, the Russian alphabet and the
// other Cyrillic letters of the code page.
constexpr std::array<unsigned char, 256> makeFoldTable()
{
    // Starting from the identity makes bytes without a case pair compare as themselves. Latin
    // capitals and 0xC0 to 0xDF lie 0x20 below their small letters, as 0x41 does below 0x61; the
    // remaining letters follow no single distance and are listed in pairs.
    std::array<unsigned char, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<unsigned char>(i);
    for (std::size_t i = 'A'; i <= 'Z'; ++i)
        table[i] = static_cast<unsigned char>(i + 0x20);
    for (std::size_t i = 0xC0; i <= 0xDF; ++i)
        table[i] = static_cast<unsigned char>(i + 0x20);
    // clang-format off
    constexpr unsigned char pairs[][2] = {
        {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
        {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
        {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
    };
    // clang-format on
    for (const auto &pair : pairs)
        table[pair[0]] = pair[1];
    return table;
}

constexpr std::array<unsigned char, 256> foldTable = makeFoldTable();

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Where char is signed, a byte from 0x80 up would be a negative index without the casts.
        if (foldTable[static_cast<unsigned char>(a[i])] != foldTable[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

// A line's text is [begin, end); its line break, if any, is [end, next).
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

// A text ending in a break yields no empty line after it. A last line without a break has next
// equal to end, which tells withValueSet() to add one. The bytes "a", CR, LF, "b" give {0, 1, 3}
// and {3, 4, 4}.
std::vector<Line> splitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t begin = 0;
    // A UTF-8 byte-order mark left by a text editor does not belong to the first line.
    if (text.starts_with("\xEF\xBB\xBF"))
        begin = 3;
    while (begin < text.size()) {
        const std::size_t lf = text.find('\n', begin);
        if (lf == std::string_view::npos) {
            lines.push_back({begin, text.size(), text.size()});
            break;
        }
        // Testing lf > begin first keeps the look back within this line; at offset 0 there is no
        // byte before.
        const std::size_t end = (lf > begin && text[lf - 1] == '\r') ? lf - 1 : lf;
        lines.push_back({begin, end, lf + 1});
        begin = lf + 1;
    }
    return lines;
}

enum class LineKind { Other, Section, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
};

// There is no comment syntax: ";a=1" is an entry named ";a". Text after a header's closing bracket
// is ignored, and the first "=" ends the name, so "a=b=c" has the value "b=c".
ParsedLine parseLine(std::string_view text)
{
    const std::string_view line = trimmed(text);
    if (line.starts_with('[')) {
        const std::size_t close = line.find(']');
        if (close != std::string_view::npos)
            return {LineKind::Section, trimmed(line.substr(1, close - 1)), {}};
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    return {LineKind::Entry, trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))};
}

// The entry holds views into the searched text and must not outlive it. lastLine means something
// only when sectionLine is set and keyLine is not.
struct Location {
    std::optional<std::size_t> sectionLine;
    // The last line of the section that is not blank; new keys go after it,
    // so that blank lines before the next section stay where they are.
    std::size_t lastLine = 0;
    std::optional<std::size_t> keyLine;
    ParsedLine entry;
};

// Only the first section of a name counts, and in it the first entry of a key.
Location locate(std::string_view text, const std::vector<Line> &lines, std::string_view section, std::string_view key)
{
    Location location;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view lineText = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
        const ParsedLine parsed = parseLine(lineText);
        if (parsed.kind == LineKind::Section) {
            // Any header after the matching one ends the search, even one that repeats the name.
            if (location.sectionLine)
                break;
            if (sameName(parsed.name, section)) {
                location.sectionLine = i;
                // Starting at the header lets an empty section take its first key directly below
                // it.
                location.lastLine = i;
            }
            continue;
        }
        if (!location.sectionLine)
            continue;
        if (!trimmed(lineText).empty())
            location.lastLine = i;
        if (parsed.kind == LineKind::Entry && sameName(parsed.name, key)) {
            location.keyLine = i;
            location.entry = parsed;
            break;
        }
    }
    return location;
}

// Missing and Failed are kept apart because a writer may create a missing file but must not
// replace one it could not read.
enum class ReadResult { Ok, Missing, Failed };

ReadResult readWholeFile(const fs::path &fileName, std::string &contents)
{
    std::error_code error;
    const fs::file_status status = fs::status(fileName, error);
    // This test comes before the one of the error code, which may be set for a missing file too.
    // Links are followed, so a link to nothing also counts as missing.
    if (status.type() == fs::file_type::not_found)
        return ReadResult::Missing;
    // Anything but a regular file (a folder, a pipe, a device) is never opened:
    // reading a pipe could wait for ever.
    if (error || status.type() != fs::file_type::regular)
        return ReadResult::Failed;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return ReadResult::Failed;
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return ReadResult::Failed;
    return ReadResult::Ok;
}

// Values arrive trimmed, so quotes are the way to keep blanks at either end. The size test stops a
// lone quote from serving as both ends, and just one pair is removed.
std::string_view withoutQuotes(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool canBeStored(std::string_view section, std::string_view key, std::string_view value)
{
    if (section.empty() || key.empty())
        return false;
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    // Such a section or key would read back as something else.
    return section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos
        && !key.starts_with('[');
}

// The line break the file already uses; CR LF for a file without one.
std::string_view lineBreakOf(std::string_view text)
{
    // The first line feed decides for the whole text, even if later breaks differ.
    const std::size_t lf = text.find('\n');
    if (lf != std::string_view::npos && (lf == 0 || text[lf - 1] != '\r'))
        return "\n";
    return "\r\n";
}

// The new text is the old one with [spliceBegin, spliceEnd) replaced by the insertion. The range
// is the text of the existing entry, or empty where lines are added: after the section's last
// line, or at the end for a new section.
std::string withValueSet(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    const std::vector<Line> lines = splitLines(text);
    const Location location = locate(text, lines, section, key);
    const std::string_view lineBreak = lineBreakOf(text);

    std::size_t spliceBegin = text.size();
    std::size_t spliceEnd = text.size();
    std::string insertion;
    if (location.keyLine) {
        // The entry keeps the spelling of its key and its own line break.
        const Line &line = lines[*location.keyLine];
        spliceBegin = line.begin;
        spliceEnd = line.end;
        // Blanks around the name and the "=" are not kept: "  Key = 1" set to 2 becomes "Key=2".
        insertion.append(location.entry.name).append("=").append(value);
    } else if (location.sectionLine) {
        const Line &line = lines[location.lastLine];
        spliceBegin = spliceEnd = line.next;
        if (line.next == line.end)
            insertion.append(lineBreak);
        insertion.append(key).append("=").append(value).append(lineBreak);
    } else {
        if (!lines.empty()) {
            // An unfinished last line first gets its break. If that line is not blank, a further
            // break puts an empty line before the new header.
            const Line &last = lines.back();
            if (last.next == last.end)
                insertion.append(lineBreak);
            if (!trimmed(text.substr(last.begin, last.end - last.begin)).empty())
                insertion.append(lineBreak);
        }
        insertion.append("[").append(section).append("]").append(lineBreak);
        insertion.append(key).append("=").append(value).append(lineBreak);
    }

    std::string result;
    result.reserve(text.size() + insertion.size());
    result.append(text.substr(0, spliceBegin));
    result.append(insertion);
    result.append(text.substr(spliceEnd));
    return result;
}

} // namespace

// The default comes back as given, neither unquoted nor shortened, when the file cannot be read or
// the key is absent. A key with nothing after its "=" yields an empty string instead.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const fs::path &fileName)
{
    std::string contents;
    if (readWholeFile(fileName, contents) != ReadResult::Ok)
        return std::string(defaultValue);
    const std::vector<Line> lines = splitLines(contents);
    const Location location = locate(contents, lines, trimmed(section), trimmed(key));
    if (!location.keyLine)
        return std::string(defaultValue);
    const std::string_view value = withoutQuotes(location.entry.value);
    return std::string(value.substr(0, MaxProfileValueLength));
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const fs::path &fileName)
{
    const ProfileEntry entry{section, key, value};
    return WritePrivateProfileStrings(std::span(&entry, 1), fileName);
}

bool WritePrivateProfileStrings(std::span<const ProfileEntry> entries, const fs::path &fileName)
{
    // Counts the entries ahead of the first one that cannot be stored. Those are still written,
    // the rest are dropped, and the result is then false.
    std::size_t storable = 0;
    while (storable < entries.size()
           && canBeStored(trimmed(entries[storable].section), trimmed(entries[storable].key), entries[storable].value))
        ++storable;
    // An empty list succeeds without touching the file.
    if (storable == 0)
        return entries.empty();

    // Through a link, the file it points to is replaced, not the link.
    std::error_code error;
    fs::path target = fileName;
    if (fs::is_symlink(fileName, error)) {
        target = fs::weakly_canonical(fileName, error);
        if (error)
            return false;
    }

    std::string contents;
    switch (readWholeFile(target, contents)) {
    case ReadResult::Failed:
        // Going on here would replace a file that could not be read with little more than the new
        // entries.
        return false;
    case ReadResult::Missing:
        break;
    case ReadResult::Ok: {
        // The replace renames a new file over the old one, which depends on the folder's
        // permissions, so the file's own have to be tested here.
        struct stat info {};
        if (::stat(target.c_str(), &info) != 0)
            return false;
        // A file without any write permission is read-only, even to a
        // privileged process that the system would let write it.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
            return false;
        break;
    }
    }

    // Each entry goes into the result of the one before. Offsets are therefore found afresh, and a
    // section added for one entry is there for the next.
    for (const ProfileEntry &entry : entries.first(storable))
        contents = withValueSet(contents, trimmed(entry.section), trimmed(entry.key), entry.value);
    // The replace stands first in the condition so that it runs even when some entries were
    // refused.
    return ReplaceFileContents(QFile::decodeName(target.c_str()), contents).ok() && storable == entries.size();
}

} // namespace platform
