/*
 * Pins down how the text of a setting becomes an integer, a flag or a font name and how it is
 * written back. The first cases work on strings alone; the later ones use real files in a
 * temporary folder and compare their exact bytes, which fixes key order, line endings and the
 * place of foreign entries. Defaults come from the SettingKeys table, whose order the value sets
 * must follow. Writing all values in one go is measured against a reference file made key by key,
 * then tried from two processes at the same moment.
 */
#include "app/SettingsValues.h"
#include "platform/IniProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;
using app::SettingKeys;
using app::SettingType;

constexpr std::int32_t minInt = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t maxInt = std::numeric_limits<std::int32_t>::max();

// An empty `expected` means the text is refused, which differs from a text that reads as 0.
struct IntegerCase {
    std::string text;
    std::optional<std::int32_t> expected;
};

TEST(SettingsValuesTest, ParsesIntegers)
{
    // The accepted form is leading blanks or tabs, one optional sign, an optional $, x or 0x for
    // hexadecimal, then digits up to the very end: "-$10" gives -16, "12 " is refused. The range
    // is judged with the sign: $80000000 is 2147483648 and too large, -$80000000 just fits. Length
    // alone does not matter, as the long run of zeros before 1 shows. The last entry needs the s
    // suffix, since a plain literal would end at the NUL and be a valid "12".
    const IntegerCase cases[] = {
        {"371", 371},
        {"-4", -4},
        {"+5", 5},
        {"  12", 12},
        {"\t12", 12},
        {"007", 7},
        {"-0", 0},
        {"$1F", 31},
        {"$1f", 31},
        {"x10", 16},
        {"X10", 16},
        {"0x300", 768},
        {"0X300", 768},
        {"-$10", -16},
        {"+0x10", 16},
        {" $a", 10},
        {"0", 0},
        {"00000000000000000000000000001", 1},
        {"2147483647", maxInt},
        {"-2147483648", minInt},
        {"$7FFFFFFF", maxInt},
        {"-$80000000", minInt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$80000000", std::nullopt},
        {"$FFFFFFFF", std::nullopt},
        {"99999999999999999999999999999", std::nullopt},
        {"-0x99999999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"x", std::nullopt},
        {"0x", std::nullopt},
        {"-$", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"12 ", std::nullopt},
        {"1 2", std::nullopt},
        {"- 5", std::nullopt},
        {"--5", std::nullopt},
        {"+-5", std::nullopt},
        {"$-5", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"$G", std::nullopt},
        {"0x1G", std::nullopt},
        {"0b1", std::nullopt},
        {"0xx1", std::nullopt},
        {"$$1", std::nullopt},
        {"A", std::nullopt},
        {"12\0"s, std::nullopt},
    };
    for (const IntegerCase &c : cases) {
        // Names the text at fault, as the failure message would otherwise show only the two
        // results.
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(app::ParseSettingInteger(c.text), c.expected);
    }
}

// The default steps in when the text does not parse, not when the number is zero: "0" with a
// default of 10 stays 0.
TEST(SettingsValuesTest, IntegerOutOfReachTakesTheDefault)
{
    EXPECT_EQ(app::DecodeSettingInteger("abc", 371), 371);
    EXPECT_EQ(app::DecodeSettingInteger("0x300", 535), 768);
    EXPECT_EQ(app::DecodeSettingInteger("", 10), 10);
    EXPECT_EQ(app::DecodeSettingInteger("0", 10), 0);
}

TEST(SettingsValuesTest, WrittenIntegersReadBack)
{
    // The smallest value is the delicate one: its magnitude, 2147483648, does not fit a signed
    // 32-bit integer, so neither direction may negate it in that type.
    for (const std::int32_t value : {minInt, -4, -1, 0, 1, 371, maxInt}) {
        SCOPED_TRACE(value);
        const std::string text = app::EncodeSettingInteger(value);
        EXPECT_EQ(app::ParseSettingInteger(text), value);
    }
    EXPECT_EQ(app::EncodeSettingInteger(-4), "-4");
}

// For texts that are numbers, `defaultOn` is the opposite of `expected`, so a decoder that wrongly
// fell back to the default would be caught.
struct FlagCase {
    std::string text;
    bool defaultOn;
    bool expected;
};

TEST(SettingsValuesTest, DecodesFlags)
{
    // A number too large to parse, such as 99999999999, is treated like "yes": not as non-zero,
    // but as unreadable, so the default decides.
    const FlagCase cases[] = {
        {"1", false, true},
        {"2", false, true},
        {"-1", false, true},
        {"$10", false, true},
        {"0", true, false},
        {"00", true, false},
        {"0x0", true, false},
        {"yes", false, false},
        {"yes", true, true},
        {"true", false, false},
        {"", false, false},
        {"", true, true},
        {"99999999999", false, false},
        {"99999999999", true, true},
    };
    for (const FlagCase &c : cases) {
        SCOPED_TRACE("\"" + c.text + "\" default " + (c.defaultOn ? "on" : "off"));
        EXPECT_EQ(app::DecodeSettingFlag(c.text, c.defaultOn), c.expected);
    }
    // Flags are written as 1 or 0, whatever number they were read from.
    EXPECT_EQ(app::EncodeSettingFlag(true), "1");
    EXPECT_EQ(app::EncodeSettingFlag(false), "0");
}

struct FontCase {
    const char *name;
    std::string text;
    std::string expected;
};

TEST(SettingsValuesTest, DecodesFontNames)
{
    // 26 letters and 5 digits make 31, the longest name kept; the check below guards the table
    // against a slip in this literal.
    const std::string name31 = "Abcdefghijklmnopqrstuvwxyz01234";
    ASSERT_EQ(name31.size(), 31u);
    // 40 bytes with the top bit set, one per character: the cut to 31 counts them like plain
    // letters.
    const std::string cyrillic(40, '\xC0');
    const FontCase cases[] = {
        {"empty keeps the current name", "", "Lucida Console"},
        {"name taken unchanged", "Courier New", "Courier New"},
        {"31 characters kept", name31, name31},
        {"32 characters cut to 31", name31 + "5", name31},
        {"long Cyrillic name cut to 31", cyrillic, cyrillic.substr(0, 31)},
        {"blank name taken as it is", " ", " "},
    };
    // A single blank is a name like another; only the empty text brings back the current one.
    for (const FontCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::DecodeSettingFontName(c.text, "Lucida Console"), c.expected);
    }
}

// Gives each case a folder of its own, so the cases cannot see one another's files. `ini` is just
// a path at first: a case that needs a file writes it.
class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and `pattern` holds
        // the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ini = dir / "Settings.ini";
    }

    void TearDown() override
    {
        // The overload with an error code does not throw on failure, so a folder that cannot be
        // removed does not fail the case.
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }

    std::string contents() const
    {
        // Binary mode keeps CR and LF as they are in the file. A missing file gives an empty
        // string.
        std::ifstream in(ini, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Goes through the table in its order, one write per key, which decides the order of keys in a
    // new file. A failed assertion ends this helper, not the calling case.
    void writeDefaults() const
    {
        for (const app::SettingKey &key : SettingKeys)
            ASSERT_TRUE(platform::WritePrivateProfileString(key.section, key.key, app::EncodedSettingDefault(key),
                                                            ini));
    }

    std::filesystem::path dir;
    std::filesystem::path ini;
};

TEST_F(SettingsFileTest, DefaultsMakeTheKnownFile)
{
    writeDefaults();
    EXPECT_EQ(contents(), "[Position]\r\nLeft=371\r\nWidth=535\r\nTop=328\r\nHeight=368\r\n\r\n"
                          "[Settings]\r\nRead_Only=0\r\nStatusBar=1\r\nWordWrap=1\r\nBrowser=1\r\n"
                          "Font=Lucida Console\r\nSize=10\r\nSpelling=1\r\n");
}

TEST_F(SettingsFileTest, MissingAndBadValuesReadAsEachKeysDefault)
{
    {
        // The inner scope closes the stream, so the text is on disk before it is read. Browser and
        // Size are left out on purpose, to stand for missing entries.
        std::ofstream out(ini, std::ios::binary);
        out << "[Position]\r\nLeft=abc\r\nWidth=0x300\r\n[Settings]\r\nRead_Only=yes\r\n"
               "StatusBar=yes\r\nWordWrap=0\r\nFont=\r\n";
    }
    // With "" as fallback a missing entry arrives as empty text, and the decoder, not the profile
    // reader, supplies the default.
    EXPECT_EQ(app::DecodeSettingInteger(platform::GetPrivateProfileString("Position", "Left", "", ini),
                                        SettingKeys[app::LeftSetting].defaultNumber),
              371);
    EXPECT_EQ(app::DecodeSettingInteger(platform::GetPrivateProfileString("Position", "Width", "", ini),
                                        SettingKeys[app::WidthSetting].defaultNumber),
              768);
    // The table keeps the defaults of flags as numbers, hence the comparison with 0.
    EXPECT_FALSE(app::DecodeSettingFlag(platform::GetPrivateProfileString("Settings", "Read_Only", "", ini),
                                        SettingKeys[app::ReadOnlySetting].defaultNumber != 0));
    EXPECT_TRUE(app::DecodeSettingFlag(platform::GetPrivateProfileString("Settings", "StatusBar", "", ini),
                                       SettingKeys[app::StatusBarSetting].defaultNumber != 0));
    EXPECT_FALSE(app::DecodeSettingFlag(platform::GetPrivateProfileString("Settings", "WordWrap", "", ini),
                                        SettingKeys[app::WordWrapSetting].defaultNumber != 0));
    EXPECT_TRUE(app::DecodeSettingFlag(platform::GetPrivateProfileString("Settings", "Browser", "", ini),
                                       SettingKeys[app::BrowserSetting].defaultNumber != 0));
    EXPECT_EQ(app::DecodeSettingFontName(platform::GetPrivateProfileString("Settings", "Font", "", ini),
                                         SettingKeys[app::FontSetting].defaultText),
              "Lucida Console");
    EXPECT_EQ(app::DecodeSettingInteger(platform::GetPrivateProfileString("Settings", "Size", "", ini),
                                        SettingKeys[app::SizeSetting].defaultNumber),
              10);
}

TEST_F(SettingsFileTest, ForeignEntriesSurviveAndKeysChangeInPlace)
{
    {
        std::ofstream out(ini, std::ios::binary);
        out << "[Recent]\r\nFile1=C:\\a.lrk\r\n\r\n[Settings]\r\nSize=14\r\nMine=1\r\n"
               "Read_Only=2\r\n\r\n[Position]\r\nHeight=1\r\n";
    }
    writeDefaults();
    // Size, Read_Only and Height keep their lines and change value. Keys not yet there go to the
    // end of their section, before the blank line that closes it, so Left, Width and Top follow
    // Height here although the table puts Left first.
    EXPECT_EQ(contents(), "[Recent]\r\nFile1=C:\\a.lrk\r\n\r\n[Settings]\r\nSize=10\r\nMine=1\r\n"
                          "Read_Only=0\r\nStatusBar=1\r\nWordWrap=1\r\nBrowser=1\r\nFont=Lucida Console\r\n"
                          "Spelling=1\r\n\r\n[Position]\r\nHeight=368\r\nLeft=371\r\nWidth=535\r\nTop=328\r\n");
}

// The values stand in the order of SettingKeys: Left, Width, Top, Height, then Read_Only,
// StatusBar, WordWrap, Browser, Font, Size, Spelling. Moving a key in the table means moving its
// value here.
app::SettingValues valuesWith(const std::string &left, const std::string &font)
{
    return {left, "535", "328", "368", "0", "1", "1", "1", font, "10", "1"};
}

// All keys written at once give the file that writing them one by one gave.
TEST_F(SettingsFileTest, OneWriteGivesTheFileOfWritesKeyByKey)
{
    // No file and an empty file are separate cases. The others cover a foreign section alone,
    // comments between entries, lower-case names with bare LF and no final line end, a section
    // that occurs twice, and an entry outside a section before an unclosed header.
    const std::optional<std::string> starts[] = {
        std::nullopt,
        "",
        "[Recent]\r\nFile1=C:\\a.lrk\r\n",
        "; written by hand\r\n[Settings]\r\n; the font\r\nFont=Arial\r\n\r\n[Other]\r\nA=b\r\n",
        "[settings]\nsize=14\nMine=1\n[Position]\nheight=1",
        "[Position]\r\nLeft=1\r\n[Position]\r\nTop=2\r\n\r\n\r\n",
        "no section\r\n[Settings\r\nFont=x\r\n",
    };
    const app::SettingValues values = valuesWith("-4", "Courier New");
    const std::filesystem::path reference = dir / "reference.ini";
    for (const std::optional<std::string> &start : starts) {
        SCOPED_TRACE(start ? "\"" + *start + "\"" : "no file");
        std::filesystem::remove(ini);
        std::filesystem::remove(reference);
        if (start) {
            // The unnamed streams are closed at the end of their statements, so both files are
            // complete before the writes below.
            std::ofstream(ini, std::ios::binary) << *start;
            std::ofstream(reference, std::ios::binary) << *start;
        }
        // One index serves both arrays, which works because they share their order.
        for (std::size_t i = 0; i < SettingKeys.size(); ++i)
            ASSERT_TRUE(platform::WritePrivateProfileString(SettingKeys[i].section, SettingKeys[i].key, values[i],
                                                            reference));
        ASSERT_TRUE(app::WriteSettingsFile(values, ini));
        std::ifstream in(reference, std::ios::binary);
        EXPECT_EQ(contents(), std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    // Comparing the two ways cannot show a mistake they have in common, so the result on a missing
    // file is also held against the literal text.
    std::filesystem::remove(ini);
    ASSERT_TRUE(app::WriteSettingsFile(values, ini));
    EXPECT_EQ(contents(), "[Position]\r\nLeft=-4\r\nWidth=535\r\nTop=328\r\nHeight=368\r\n\r\n"
                          "[Settings]\r\nRead_Only=0\r\nStatusBar=1\r\nWordWrap=1\r\nBrowser=1\r\n"
                          "Font=Courier New\r\nSize=10\r\nSpelling=1\r\n");
}

// Two programs ending at the same moment: the file holds the values of one
// of them, never a mixture.
TEST_F(SettingsFileTest, TwoWritersAtOnceLeaveTheValuesOfOne)
{
    // The sets differ in one key of each section, Left and Font, so a file with one section from
    // either writer matches neither expected text.
    const app::SettingValues sets[2] = {valuesWith("100", "Arial"), valuesWith("200", "Tahoma")};
    std::string expected[2];
    // Each set is first written alone, to learn the exact file it should give.
    for (int i = 0; i < 2; ++i) {
        std::filesystem::remove(ini);
        ASSERT_TRUE(app::WriteSettingsFile(sets[i], ini));
        expected[i] = contents();
    }
    // A clash depends on timing, so one round would prove little. The file is not removed between
    // rounds: the writers meet the one left by the round before.
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Both children wait until the pipe is closed, then write at once.
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = ::fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) {
                ::close(start[1]);
                char mark = 0;
                // The read returns 0 once no process holds the write end. The child therefore
                // closes its own copy first; otherwise it would wait for itself for ever. Leaving
                // through _exit keeps the forked copy from running the test program's own
                // clean-up, such as the removal of the shared folder.
                const ssize_t got = ::read(start[0], &mark, 1);
                ::_exit(got == 0 && app::WriteSettingsFile(sets[i], ini) ? 0 : 1);
            }
        }
        ::close(start[0]);
        ::close(start[1]);
        // Waiting for both children also makes sure that neither is still writing when the file is
        // read.
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            // Both writers have to report success: the one that comes second may not give up
            // because the other was busy.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::string written = contents();
        EXPECT_TRUE(written == expected[0] || written == expected[1]) << written;
    }
}

} // namespace
