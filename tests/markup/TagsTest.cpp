/*
 * Pins the exact bytes of each kind of markup tag and the six hex digits of a colour. The tag
 * table compares strings built by the Make functions with literals converted to Windows-1251. The
 * colour tests cover plain values, the automatic colour and system colours, which are looked up
 * through a function the caller passes in.
 */
#include "markup/Tags.h"

#include "TestText.h"

#include <gtest/gtest.h>

using namespace markup;

// The tag already holds document bytes, while expected is UTF-8 until the test converts it. The
// name becomes part of the test name, so it must be unique and free of blanks.
struct TagCase {
    const char *name;
    std::string tag;
    std::string expected;
};

class TagForms : public testing::TestWithParam<TagCase>
{};

TEST_P(TagForms, ComposeExactly)
{
    // Only the expected side goes through cp(): titles in the table were converted before they
    // reached the Make functions, and converting twice would garble them.
    EXPECT_EQ(GetParam().tag, cp(GetParam().expected));
}

// Empty parts keep their delimiters, so a running line without name, direction, number and text is
// "^run::FFFFFF:::000000^^". Values go in unescaped and untrimmed: the title "a^b" gives
// "^jpg1^a^b^". A true last argument adds "o" to the picture type, turning jpg into jpgo.
INSTANTIATE_TEST_SUITE_P(
    Tags, TagForms,
    testing::Values(
        TagCase{"lineBreak", MakeLineBreakTag(), "^br^"}, TagCase{"user", MakeUserTag("guest"), "^u:guest^"},
        TagCase{"userEmpty", MakeUserTag(""), "^u:^"}, TagCase{"section", MakeSectionTag("15"), "^r15^"},
        TagCase{"file", MakeFileTag("204"), "^f204^"}, TagCase{"sectionEmpty", MakeSectionTag(""), "^r^"},
        TagCase{"fileEmpty", MakeFileTag(""), "^f^"},
        TagCase{"link", MakeLinkTag("http://", cp("Главная")), "^url^http://^Главная^"},
        TagCase{"picture", MakePictureTag("jpg", "123", cp("Кот"), false), "^jpg123^Кот^"},
        TagCase{"pictureOriginal", MakePictureTag("jpg", "123", cp("Кот"), true), "^jpgo123^Кот^"},
        TagCase{"sized", MakeSizedPictureTag("png", "7", "64", cp("Лого"), false), "^png7:64^Лого^"},
        TagCase{"sizedOriginal", MakeSizedPictureTag("png", "7", "64", cp("Лого"), true), "^pngo7:64^Лого^"},
        TagCase{"pictureLink", MakePictureLinkTag("http://", "gif", "45", cp("Баннер"), false),
                "^url^http://^gif45^Баннер^"},
        TagCase{"pictureLinkOriginal", MakePictureLinkTag("http://", "gif", "45", cp("Баннер"), true),
                "^url^http://^gifo45^Баннер^"},
        TagCase{"runningLine", MakeRunningLineTag("Scroll", "FFFFFF", "left", "100", "000000", cp("Привет")),
                "^run:Scroll:FFFFFF:left:100:000000^Привет^"},
        TagCase{"pictureEmpty", MakePictureTag("", "", "", false), "^^^"},
        TagCase{"sizedEmpty", MakeSizedPictureTag("", "", "", "", false), "^:^^"},
        TagCase{"pictureLinkEmpty", MakePictureLinkTag("", "", "", "", false), "^url^^^^"},
        TagCase{"runningLineEmpty", MakeRunningLineTag("", "FFFFFF", "", "", "000000", ""), "^run::FFFFFF:::000000^^"},
        TagCase{"caretInTitle", MakePictureTag("jpg", "1", "a^b", false), "^jpg1^a^b^"},
        TagCase{"valuesUntrimmed", MakeUserTag(" a:b "), "^u: a:b ^"}),
    [](const testing::TestParamInfo<TagCase> &info) { return std::string(info.param.name); });

TEST(ColorToHtml, WritesRedGreenBlueAsUpperCaseHex)
{
    EXPECT_EQ(ColorToHtml(Rgb{255, 128, 0}), "FF8000");
    // Values below 16 need a leading zero: 10 becomes 0A.
    EXPECT_EQ(ColorToHtml(Rgb{10, 11, 12}), "0A0B0C");
    EXPECT_EQ(ColorToHtml(Rgb{255, 255, 255}), "FFFFFF");
    EXPECT_EQ(ColorToHtml(Rgb{0, 0, 0}), "000000");
}

TEST(ColorToHtml, AutomaticIsBlack)
{
    EXPECT_EQ(ColorToHtml(AutomaticColor{}), "000000");
    // The resolver would give 010203, so black shows that it has no say in the automatic colour.
    EXPECT_EQ(ColorToHtml(AutomaticColor{}, [](SystemColor) { return Rgb{1, 2, 3}; }), "000000");
}

TEST(ColorToHtml, SystemColorIsResolvedAtConversion)
{
    Rgb current{0x12, 0xAB, 0xEF};
    int asked = -1;
    // Captures by reference, so a later change of current is what the next conversion sees.
    const SystemColorResolver resolve = [&](SystemColor color) {
        asked = color.role;
        return current;
    };
    EXPECT_EQ(ColorToHtml(SystemColor{7}, resolve), "12ABEF");
    EXPECT_EQ(asked, 7);
    // The same role must now give the new colour; a result remembered from the first call would
    // still be 12ABEF.
    current = Rgb{1, 2, 3};
    EXPECT_EQ(ColorToHtml(SystemColor{7}, resolve), "010203");
}
