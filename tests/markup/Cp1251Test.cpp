/*
 * Checks the conversion between Windows-1251 bytes and UTF-16 in both directions: a round trip
 * over the whole byte range, a table of known pairs, and the question mark that replaces what has
 * no byte.
 */
#include "markup/Cp1251.h"

#include "TestText.h"

#include <gtest/gtest.h>

using namespace markup;

TEST(Cp1251, EveryByteRoundTrips)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += char(byte);
    // Byte 0x98 has no character in Windows-1251, yet it too must decode to one unit that encodes
    // back to 0x98.
    const std::u16string text = DecodeCp1251(all);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(EncodeCp1251(text), all);
}

TEST(Cp1251, KnownCharacters)
{
    struct Case {
        unsigned char byte;
        char16_t ch;
    };
    for (const Case &c : {Case{0x41, u'A'}, Case{0xC0, u'А'}, Case{0xFF, u'я'}, Case{0xA8, u'Ё'}, Case{0xB8, u'ё'},
                          Case{0x88, u'€'}, Case{0xB9, u'№'}, Case{0x96, u'–'}, Case{0xA0, u'\u00A0'}, Case{0xA1, u'Ў'},
                          Case{0xBF, u'ї'}, Case{0xB7, u'·'}}) {
        EXPECT_EQ(DecodeCp1251(std::string(1, char(c.byte))), std::u16string(1, c.ch)) << int(c.byte);
        EXPECT_TRUE(IsCp1251Encodable(c.ch));
    }
}

TEST(Cp1251, CharactersWithoutAByteBecomeOneQuestionMarkEach)
{
    // The euro sign is U+20AC, so this asks about U+20AD.
    EXPECT_FALSE(IsCp1251Encodable(u'€' + 1));
    EXPECT_FALSE(IsCp1251Encodable(u'ä'));
    EXPECT_EQ(EncodeCp1251(u"aäb"), "a?b");
    EXPECT_EQ(EncodeCp1251(utf8ToUtf16("x\xF0\x9F\x98\x80y")), "x?y"); // an emoji: one character
    EXPECT_EQ(EncodeCp1251(u"\xD800"), "?");                           // a lone surrogate
    EXPECT_EQ(EncodeCp1251(utf8ToUtf16("Привет")), cp("Привет"));
}
