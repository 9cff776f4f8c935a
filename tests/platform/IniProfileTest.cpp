/*
 * Checks reading and writing single entries of INI files against real files in a temporary folder.
 * Tables give the file's bytes, the entry and the expected value or resulting file, and each case
 * writes its file afresh before the call. Writes are compared byte for byte and then read back, so
 * the reader and the writer must agree on the format. The remaining tests cover permissions,
 * links, refused input, paths that hold no regular file, and random bytes.
 */
#include "platform/IniProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;

// Gives each test a new folder of its own, so a test can list the folder and notice a stray file.
class IniProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "iniprofile-XXXXXX").string();
        // mkdtemp replaces the X characters inside the string itself, so it needs a writable
        // buffer, and the folder's real name can be taken from pattern only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ini = dir / "Settings.ini";
    }

    void TearDown() override
    {
        std::error_code error;
        // The overload with an error code does not throw, so a failed removal does not fail the
        // test.
        fs::remove_all(dir, error);
    }

    // Returns void because ASSERT_TRUE needs that; a failure leaves this helper, not the calling
    // test. Binary mode keeps line breaks and odd bytes exact, and truncation drops the previous
    // case's contents.
    static void put(const fs::path &path, const std::string &bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good());
    }

    // A file that cannot be opened reads as an empty string, so an empty result does not prove
    // that the file exists.
    static std::string contents(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A set makes the comparison independent of the order in which the folder is listed.
    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Follows links, so for a link this gives the permissions of the file it points to.
    static fs::perms permissionsOf(const fs::path &path) { return fs::status(path).permissions(); }

    fs::path dir;
    // SetUp only forms this path; the file does not exist until a test creates it.
    fs::path ini;
};

// The file is a std::string because its contents may hold NUL bytes, which would cut a C string
// short.
struct ReadCase {
    const char *name;
    std::string file;
    const char *section;
    const char *key;
    std::string expected;
};

TEST_F(IniProfileTest, ReadsValuesAsTheProfileFunctionsDo)
{
    const std::string longValue(5000, 'v');
    // More than a megabyte without a line break, so a reader with a fixed line buffer would take
    // the rest of it for further lines.
    const std::string garbageLine = "\x01\xFF\x80garbage\x7F" + std::string(1 << 20, '\xAB');
    // Only the first section of a matching name is searched, so Left in a second [position] gives
    // the default. Only one pair of quotes is removed: \"\"x\"\" reads as \"x\". Letter case
    // cannot be folded with one offset: in Windows-1251 most Cyrillic pairs lie 32 apart, but 0xA8
    // and 0xB8 lie 16 apart, and 0xB2 and 0xB3 just 1. A lone CR leaves Left=3 on the header's
    // line, where it counts as text after the bracket.
    const ReadCase cases[] = {
        {"CR LF lines", "[Position]\r\nLeft=12\r\nTop=7\r\n", "Position", "Top", "7"},
        {"LF lines", "[Position]\nLeft=12\nTop=7\n", "Position", "Top", "7"},
        {"no final line break", "[Position]\nLeft=12", "Position", "Left", "12"},
        {"names without regard to case", "[pOSITION]\nlEFT=5\n", "Position", "Left", "5"},
        {"Cyrillic names without regard to case", "[\xD0\xE0\xE7\xE4\xE5\xEB]\n\xA8\xE6=1\n\xB2\xEA=2\n",
         "\xD0\xC0\xC7\xC4\xC5\xCB", "\xB8\xC6", "1"},
        {"Cyrillic letters outside the alphabet", "[A]\n\xB2\xEA=2\n", "A", "\xB3\xCA", "2"},
        {"blanks around names and value", "  [ Position ]  \n \t Left  =  12 \t \n", "Position", "Left", "12"},
        {"blanks inside the value kept", "[Settings]\nFont=  Lucida  Console  \n", "Settings", "Font",
         "Lucida  Console"},
        {"double quotes removed", "[Settings]\nFont=\"Lucida Console\"\n", "Settings", "Font", "Lucida Console"},
        {"single quotes removed", "[Settings]\nFont='Arial'\n", "Settings", "Font", "Arial"},
        {"quotes removed once", "[Settings]\nFont=\"\"x\"\"\n", "Settings", "Font", "\"x\""},
        {"unmatched quotes kept", "[Settings]\nFont=\"Arial'\n", "Settings", "Font", "\"Arial'"},
        {"one quote kept", "[Settings]\nFont=\"\n", "Settings", "Font", "\""},
        {"empty value is not the default", "[Position]\nLeft=\n", "Position", "Left", ""},
        {"value holding =", "[Settings]\nFont=a=b\n", "Settings", "Font", "a=b"},
        {"first of duplicate keys", "[Position]\nLeft=1\nleft=2\n", "Position", "Left", "1"},
        {"first of duplicate sections", "[Position]\nLeft=1\n[Position]\nLeft=2\n", "Position", "Left", "1"},
        {"key only in a repeated section", "[Position]\nTop=1\n[position]\nLeft=2\n", "Position", "Left", "DEF"},
        {"key of another section", "[Settings]\nLeft=5\n[Position]\nTop=1\n", "Position", "Left", "DEF"},
        {"key before any section", "Left=5\n[Position]\nTop=1\n", "Position", "Left", "DEF"},
        {"missing section", "[Settings]\nFont=x\n", "Position", "Left", "DEF"},
        {"line without =", "[Position]\nLeft\n", "Position", "Left", "DEF"},
        {"commented-out entry", "[Position]\n;Left=5\n", "Position", "Left", "DEF"},
        {"longer key", "[Position]\nLefty=5\n", "Position", "Left", "DEF"},
        {"shorter key", "[Position]\nLef=5\n", "Position", "Left", "DEF"},
        {"text after the section bracket", "[Position] ; window\nLeft=3\n", "Position", "Left", "3"},
        {"section line without ]", "[Position\nLeft=3\n", "Position", "Left", "DEF"},
        {"lone CR does not end a line", "[Position]\rLeft=3\n", "Position", "Left", "DEF"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[Position]\r\nLeft=7\r\n", "Position", "Left", "7"},
        {"NUL and high bytes on other lines", "[Position]\n\0\0\xFF\x80\n=\n[\n]\nLeft=3\n"s, "Position", "Left", "3"},
        {"overlong garbage line before the key", "[Position]\n" + garbageLine + "\nLeft=4\n", "Position", "Left", "4"},
        {"value cut to 2047", "[Settings]\nFont=" + longValue + "\n", "Settings", "Font", longValue.substr(0, 2047)},
        {"value of 2047 kept whole", "[Settings]\nFont=" + longValue.substr(0, 2047) + "\n", "Settings", "Font",
         longValue.substr(0, 2047)},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        put(ini, c.file);
        // No file in the table holds DEF as a value, so that result means the entry was not found;
        // a present but empty value must give an empty string.
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "DEF", ini), c.expected);
    }
}

TEST_F(IniProfileTest, ReadGivesTheDefaultWhenThereIsNoFileToRead)
{
    const fs::path folder = dir / "folder";
    fs::create_directory(folder);
    const fs::path fifo = dir / "pipe";
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a reader
    // that simply opened the path would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // In order: no file, no folder, a folder in the file's place, and a pipe.
    const fs::path paths[] = {dir / "missing.ini", dir / "missing" / "Settings.ini", folder, fifo};
    for (const fs::path &path : paths) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(GetPrivateProfileString("Position", "Left", "371", path), "371");
    }
}

// Holds the whole file before and after the call; for a write that must be refused the two are
// equal.
struct WriteCase {
    const char *name;
    std::string before;
    const char *section;
    const char *key;
    const char *value;
    std::string after;
};

TEST_F(IniProfileTest, WriteChangesOnlyTheEntry)
{
    // An added line takes the file's own kind of line break, and an empty file gets CR LF. A new
    // section is set off by one blank line, which is not doubled if already there: "[Other]\nA=b"
    // first gets its missing break, then the blank line, then the section. A replaced entry is
    // rewritten without blanks but keeps the key's spelling, so "  LEFT = 1 " becomes "LEFT=371".
    const WriteCase cases[] = {
        {"value replaced in place", "[Position]\r\nLeft=1\r\nTop=2\r\n", "Position", "Left", "371",
         "[Position]\r\nLeft=371\r\nTop=2\r\n"},
        {"spelling of the key kept, blanks dropped", "[position]\n  LEFT = 1 \nTop=2\n", "Position", "Left", "371",
         "[position]\nLEFT=371\nTop=2\n"},
        {"own line break of the entry kept", "[Position]\r\nLeft=1\nTop=2\r\n", "Position", "Left", "9",
         "[Position]\r\nLeft=9\nTop=2\r\n"},
        {"last line without a break", "[Position]\nLeft=1", "Position", "Left", "9", "[Position]\nLeft=9"},
        {"only the first of duplicate keys", "[Position]\nLeft=1\nLeft=2\n", "Position", "Left", "9",
         "[Position]\nLeft=9\nLeft=2\n"},
        {"missing key at the end of its section, before the blank line",
         "[Position]\r\nLeft=1\r\n\r\n[Settings]\r\nFont=x\r\n", "Position", "Top", "5",
         "[Position]\r\nLeft=1\r\nTop=5\r\n\r\n[Settings]\r\nFont=x\r\n"},
        {"missing key after a section header alone", "[Position]\n[Settings]\n", "Position", "Top", "5",
         "[Position]\nTop=5\n[Settings]\n"},
        {"missing key in the last section without a final break", "[Position]\nLeft=1", "Position", "Top", "5",
         "[Position]\nLeft=1\nTop=5\n"},
        {"missing key into the first of duplicate sections", "[Position]\nLeft=1\n[Position]\nTop=2\n", "Position",
         "Top", "5", "[Position]\nLeft=1\nTop=5\n[Position]\nTop=2\n"},
        {"missing section at the end of the file", "[Other]\r\nA=b\r\n", "Settings", "Font", "x",
         "[Other]\r\nA=b\r\n\r\n[Settings]\r\nFont=x\r\n"},
        {"missing section after a final blank line", "[Other]\r\nA=b\r\n\r\n", "Settings", "Font", "x",
         "[Other]\r\nA=b\r\n\r\n[Settings]\r\nFont=x\r\n"},
        {"missing section, file without a final break", "[Other]\nA=b", "Settings", "Font", "x",
         "[Other]\nA=b\n\n[Settings]\nFont=x\n"},
        {"empty file", "", "Settings", "Font", "x", "[Settings]\r\nFont=x\r\n"},
        {"foreign lines kept byte for byte",
         "; note\r\n[Other]\r\n weird = line \r\nno equals\r\n[Position]\r\nLeft=1\r\n\x01\xFF\r\n", "Position", "Left",
         "2", "; note\r\n[Other]\r\n weird = line \r\nno equals\r\n[Position]\r\nLeft=2\r\n\x01\xFF\r\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[Position]\r\nLeft=1\r\n", "Position", "Left", "2",
         "\xEF\xBB\xBF[Position]\r\nLeft=2\r\n"},
        {"NUL bytes kept", "[A]\n\0x\n[Position]\nLeft=1\n"s, "Position", "Left", "2",
         "[A]\n\0x\n[Position]\nLeft=2\n"s},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        put(ini, c.before);
        ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, ini));
        // Comparing the whole file also catches changes to lines that have nothing to do with the
        // entry.
        EXPECT_EQ(contents(ini), c.after);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "DEF", ini), c.value);
    }
}

TEST_F(IniProfileTest, WriteCreatesAMissingFileWithTheUsualPermissions)
{
    // The three calls take different paths: the first creates the file, the second adds a key to
    // an existing section, and the third adds a section.
    ASSERT_TRUE(WritePrivateProfileString("Position", "Left", "371", ini));
    ASSERT_TRUE(WritePrivateProfileString("Position", "Width", "535", ini));
    ASSERT_TRUE(WritePrivateProfileString("Settings", "Font", "Lucida Console", ini));
    EXPECT_EQ(contents(ini), "[Position]\r\nLeft=371\r\nWidth=535\r\n\r\n[Settings]\r\nFont=Lucida Console\r\n");

    // The mask can be read only by setting it, so the second call puts the old one back. With a
    // mask of 022 the file must have 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(permissionsOf(ini), fs::perms(0666 & ~mask));
    // A temporary file left behind by the writes would show up here.
    EXPECT_EQ(entries(), std::set<std::string>{"Settings.ini"});
}

TEST_F(IniProfileTest, WriteKeepsPermissionsAndWritesThroughALink)
{
    const fs::path real = dir / "real.ini";
    put(real, "[Position]\nLeft=1\n");
    // Set explicitly, since a usual mask of 022 would have made it 0644. A replacement file
    // created with default permissions would therefore differ.
    fs::permissions(real, fs::perms(0666));
    // The target is relative, so it resolves from the link's own folder and not from the working
    // directory.
    fs::create_symlink("real.ini", ini);

    ASSERT_TRUE(WritePrivateProfileString("Position", "Left", "2", ini));
    // Renaming a new file onto the link's path would replace the link and leave real.ini with the
    // old value.
    EXPECT_TRUE(fs::is_symlink(ini));
    EXPECT_EQ(contents(real), "[Position]\nLeft=2\n");
    EXPECT_EQ(permissionsOf(real), fs::perms(0666));
    EXPECT_EQ(entries(), (std::set<std::string>{"Settings.ini", "real.ini"}));
}

TEST_F(IniProfileTest, WriteRefusesWhatCannotBeReadBack)
{
    const std::string before = "[Position]\nLeft=1\n";
    // Such text would come back as something else: a value with a line break would start a new
    // line or section, "Le=ft=1" reads as key Le with value "ft=1", and a line starting with [A]
    // reads as a section header.
    const WriteCase cases[] = {
        {"line break in the value", before, "Position", "Left", "1\r\n[Evil]", before},
        {"LF in the value", before, "Position", "Left", "1\nTop=2", before},
        {"line break in the key", before, "Position", "Le\nft", "1", before},
        {"line break in the section", before, "Posi\rtion", "Left", "1", before},
        {"] in the section", before, "Pos]ition", "Left", "1", before},
        {"= in the key", before, "Position", "Le=ft", "1", before},
        {"key that reads as a section", before, "Position", "[A]", "1", before},
        {"empty key", before, "Position", "", "1", before},
        {"blank section", before, "  ", "Left", "1", before},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        put(ini, c.before);
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, ini));
        EXPECT_EQ(contents(ini), c.after);
    }
    fs::remove(ini);
    // With no file present, the refusal must come before anything is created.
    EXPECT_FALSE(WritePrivateProfileString("Position", "Left", "1\n", ini));
    EXPECT_FALSE(fs::exists(ini));
}

TEST_F(IniProfileTest, FailedWriteLeavesTheFileAsItWas)
{
    const std::string before = "[Position]\r\nLeft=1\r\n";
    put(ini, before);
    // Root can write regardless of these bits, and replacing a file by rename needs write
    // permission only on the folder, so the writer has to look at the file's own permissions.
    // TearDown can still delete the file for the same reason.
    fs::permissions(ini, fs::perms(0444));

    // Even a privileged process must leave a file without write permission alone.
    EXPECT_FALSE(WritePrivateProfileString("Position", "Left", "371", ini));
    EXPECT_EQ(contents(ini), before);
    EXPECT_EQ(permissionsOf(ini), fs::perms(0444));
    EXPECT_EQ(entries(), std::set<std::string>{"Settings.ini"});
}

TEST_F(IniProfileTest, WriteFailsWhereNoFileCanBeReplaced)
{
    const fs::path plain = dir / "plain";
    // An ordinary file used below as if it were a folder, so that a path through it cannot be
    // opened.
    put(plain, "not a folder");
    const fs::path folder = dir / "folder";
    fs::create_directory(folder);
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    // The missing folder must not be created on the way; the final listing would show it.
    const fs::path paths[] = {plain / "Settings.ini", dir / "missing" / "Settings.ini", folder, fifo};
    for (const fs::path &path : paths) {
        SCOPED_TRACE(path.string());
        EXPECT_FALSE(WritePrivateProfileString("Position", "Left", "371", path));
    }
    EXPECT_EQ(contents(plain), "not a folder");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    // A rename onto the pipe would succeed and turn it into an ordinary file, so its type is
    // checked as well as the result of the call.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(entries(), (std::set<std::string>{"plain", "folder", "pipe"}));
}

TEST_F(IniProfileTest, GarbageFileSurvivesReadsAndWrites)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    // 65536 bytes; the first half gets a line break at least every 37 bytes, the second only where
    // the random bytes happen to hold one.
    std::string garbage(1 << 16, '\0');
    for (char &ch : garbage)
        ch = static_cast<char>(byte(random));
    // Many short lines as well as long runs without a break.
    for (std::size_t i = 0; i < garbage.size() / 2; i += 37)
        garbage[i] = '\n';
    put(ini, garbage);

    // The garbage holds no such entry, so the caller's default must come back.
    EXPECT_EQ(GetPrivateProfileString("Position", "Left", "371", ini), "371");
    ASSERT_TRUE(WritePrivateProfileString("Position", "Left", "5", ini));
    const std::string after = contents(ini);
    // The new section goes after the garbage, whose bytes must stay as they were. Only this prefix
    // is compared, since the line breaks added after it depend on what the garbage contains.
    EXPECT_EQ(after.substr(0, garbage.size()), garbage);
    EXPECT_EQ(GetPrivateProfileString("Position", "Left", "371", ini), "5");
}

} // namespace
