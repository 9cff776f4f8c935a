/*
 * Checks the two conversions between a file's bytes and the document's text. One table of cases
 * serves both the reading test and the round trip. Reading brings breaks to CR LF and stops at the
 * first NUL, while writing changes nothing.
 */
#include "app/DocumentFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct ReadCase {
    const char *name;
    std::string file;
    std::string text;
};

// CR LF is one break, and a CR or LF outside such a pair is a break of its own: "a\r\r\nb" holds a
// lone CR and a CR LF, hence two. Cases with a NUL need the s suffix, or the literal would end
// there.
const ReadCase readCases[] = {
    {"empty file", "", ""},
    {"one line without a break", "abc", "abc"},
    {"CR LF kept", "a\r\nb", "a\r\nb"},
    {"lone LF", "a\nb", "a\r\nb"},
    {"lone CR", "a\rb", "a\r\nb"},
    {"LF CR is two breaks", "a\n\rb", "a\r\n\r\nb"},
    {"CR CR LF is two breaks", "a\r\r\nb", "a\r\n\r\nb"},
    {"CR LF LF is two breaks", "a\r\n\nb", "a\r\n\r\nb"},
    {"break alone", "\n", "\r\n"},
    {"CR alone", "\r", "\r\n"},
    {"final CR LF kept", "a\r\n", "a\r\n"},
    {"final lone LF", "a\n", "a\r\n"},
    {"final lone CR", "a\r", "a\r\n"},
    {"blank lines", "a\n\n\nb", "a\r\n\r\n\r\nb"},
    {"text ends at NUL", "ab\0cd\r\nef"s, "ab"},
    {"NUL first", "\0abc"s, ""},
    {"CR before NUL is a lone CR", "a\r\0\nb"s, "a\r\n"},
    {"break before NUL", "a\n\0"s, "a\r\n"},
    {"control characters pass", "\x01\t\x1A\x7F\x0B\x0C", "\x01\t\x1A\x7F\x0B\x0C"},
    {"high bytes pass", "\xC0\xFF\x98\xA8\n\xB8", "\xC0\xFF\x98\xA8\r\n\xB8"},
};

TEST(DocumentFormatTest, ReadsFileBytesAsText)
{
    for (const ReadCase &c : readCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::DocumentTextFromFile(c.file), c.text);
    }
}

TEST(DocumentFormatTest, TextWrittenAndReadBackIsTheSame)
{
    // The expected texts already have CR LF breaks and no NUL, so reading them back must change
    // nothing.
    for (const ReadCase &c : readCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::DocumentTextFromFile(app::DocumentFileFromText(c.text)), c.text);
    }
}

TEST(DocumentFormatTest, WritesTheTextByteForByte)
{
    // Lone breaks and a NUL stay as they are here: only reading puts them in order.
    const std::string texts[] = {
        "", "a", "a\r\n", "a\r\nb", "a\nb\rc", "\0x\r\n"s, "\xC0\xFF\x01",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(app::DocumentFileFromText(text), text);
    }
}

} // namespace
