/*
 * Checks how a line of Windows-1251 bytes is cut into runs and how each run is classified.
 * SplitRuns takes leading separators and the word after them off the front of the line, and
 * ClassifyWord then names the word's kind. The tables pin single calls, whole lines, the separator
 * set and the keyword list, and a random test checks that repeated calls use up the line without
 * losing a byte.
 */
#include "markup/Lexer.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace markup;

namespace {

// The defaulted comparison lets EXPECT_EQ compare whole vectors of runs.
struct LexRun {
    std::string text;
    RunKind kind;
    friend bool operator==(const LexRun &, const LexRun &) = default;
};

// GoogleTest prints runs through this when a comparison fails; the kind appears as its number.
std::ostream &operator<<(std::ostream &out, const LexRun &run)
{
    return out << "{" << run.text << "," << int(run.kind) << "}";
}

// Walks a line with SplitRuns the way the painter does.
std::vector<LexRun> runsOf(std::string line)
{
    std::vector<LexRun> runs;
    // SplitRuns shortens the line, which is why it is passed by value. For "^br^" the first call
    // gives "^" and "br" and leaves "^"; the second gives "^" and an empty word.
    while (!line.empty()) {
        std::string separators, word;
        SplitRuns(line, separators, word);
        if (!separators.empty())
            runs.push_back({separators, RunKind::Separator});
        if (!word.empty())
            runs.push_back({word, ClassifyWord(word)});
    }
    return runs;
}

constexpr RunKind S = RunKind::Separator;
constexpr RunKind K = RunKind::Keyword;
constexpr RunKind N = RunKind::Number;
constexpr RunKind W = RunKind::Word;

} // namespace

TEST(IsSeparator, ExactlyTheThirtyBytes)
{
    // Values above 127 are Windows-1251 bytes: 168 is Ё, a separator, while ё (184) is not. Tab
    // (9), underscore (95) and the no-break space (160) are absent too, so they stay inside words.
    const std::vector<int> separators = {32, 33, 34, 37, 39, 40, 41, 42,  43,  44,  45,  46,  47,  58,  59,
                                         61, 63, 91, 92, 93, 94, 96, 123, 125, 161, 168, 170, 183, 186, 191};
    for (int byte = 0; byte < 256; ++byte) {
        const bool expected = std::find(separators.begin(), separators.end(), byte) != separators.end();
        EXPECT_EQ(IsSeparator(static_cast<unsigned char>(byte)), expected) << "byte " << byte;
    }
}

TEST(SplitRuns, OneCall)
{
    struct Case {
        std::string line, separators, word, rest;
    };
    const std::vector<Case> cases = {
        {"", "", "", ""},
        {"abc", "", "abc", ""},
        {"   ", "   ", "", ""},
        {"^br^", "^", "br", "^"},
        {"^", "^", "", ""},
        {cp("Ёлка"), cp("Ё"), cp("лка"), ""},
        {cp("ёлка"), "", cp("ёлка"), ""},
    };
    for (const Case &c : cases) {
        // The stale contents prove that both outputs are overwritten, not appended to, even when
        // the line is empty.
        std::string line = c.line, separators = "stale", word = "stale";
        SplitRuns(line, separators, word);
        EXPECT_EQ(separators, c.separators) << c.line;
        EXPECT_EQ(word, c.word) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
}

TEST(SplitRuns, WalkingALine)
{
    // Neighbouring separators form one run, as "::" shows. A keyword counts only as a whole word,
    // so jpg123 and r15 are plain words, and 000000 is a number while FFFFFF is a word.
    struct Case {
        std::string line;
        std::vector<LexRun> runs;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"^br^", {{"^", S}, {"br", K}, {"^", S}}},
        {"^u:login^", {{"^", S}, {"u", K}, {":", S}, {"login", W}, {"^", S}}},
        {cp("^jpg123^Закат^"), {{"^", S}, {"jpg123", W}, {"^", S}, {cp("Закат"), W}, {"^", S}}},
        {"^r15^f7^", {{"^", S}, {"r15", W}, {"^", S}, {"f7", W}, {"^", S}}},
        {cp("^run:scroll:FFFFFF:left:10:000000^Текст^"),
         {{"^", S}, {"run", K}, {":", S}, {"scroll", K}, {":", S}, {"FFFFFF", W}, {":", S},
          {"left", K}, {":", S}, {"10", N}, {":", S}, {"000000", N}, {"^", S}, {cp("Текст"), W}, {"^", S}}},
        {"br^", {{"br", K}, {"^", S}}},
        {"::", {{"::", S}}},
        {"url: ", {{"url", K}, {": ", S}}},
        {"a_b a#b a&b a\tb", {{"a_b", W}, {" ", S}, {"a#b", W}, {" ", S}, {"a&b", W}, {" ", S}, {"a\tb", W}}},
        {"a-b a.b a'b", {{"a", W}, {"-", S}, {"b", W}, {" ", S}, {"a", W}, {".", S}, {"b", W}, {" ", S},
                         {"a", W}, {"'", S}, {"b", W}}},
        {"-5", {{"-", S}, {"5", N}}},
        {"a\xA0" "b", {{"a\xA0" "b", W}}},
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(runsOf(c.line), c.runs) << c.line;
}

TEST(IsKeyword, WholeWordsWithoutRegardToAsciiCase)
{
    for (std::string_view keyword : KeywordVocabulary)
        EXPECT_TRUE(IsKeyword(keyword)) << keyword;
    for (const char *word : {"BR", "Br", "bR", "URL", "JpgO", "ALTERNATE"})
        EXPECT_TRUE(IsKeyword(word)) << word;
    // Prefixes, longer words and surrounding blanks do not match; a picture name with its number
    // attached is not a keyword either.
    for (const char *word : {"", "brr", "ur", "jpg123", "r15", " br", "br ", "b"})
        EXPECT_FALSE(IsKeyword(word)) << word;
    EXPECT_FALSE(IsKeyword(cp("вк")));
}

TEST(IsAllDigits, Table)
{
    // The empty word passes, since it holds no character that is not a digit.
    for (const char *word : {"0", "123", "000000", ""})
        EXPECT_TRUE(IsAllDigits(word)) << word;
    // 0xB3 is a superscript three in Latin-1, which a digit check that depends on the locale could
    // accept.
    for (const char *word : {"12a", "a1", "-5", "1 2", "\xB3"})
        EXPECT_FALSE(IsAllDigits(word)) << word;
}

TEST(KeywordVocabulary, OrderAndSize)
{
    const std::vector<std::string_view> expected = {"br",    "u",         "r",     "f",     "url", "run",  "scroll",
                                                    "slide", "alternate", "left",  "right", "jpg", "jpeg", "gif",
                                                    "png",   "jpgo",      "jpego", "gifo",  "pngo"};
    EXPECT_EQ(std::vector<std::string_view>(KeywordVocabulary.begin(), KeywordVocabulary.end()), expected);
}

// Any bytes, however long the line, split into runs that rebuild the line.
TEST(SplitRuns, RandomBytesAlwaysFinishAndRebuildTheLine)
{
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        // The first round is a million bytes long; the others run from 0 to 255 * 17 = 4335 bytes.
        const std::size_t length = round == 0 ? 1'000'000 : std::size_t(byte(random)) * 17;
        std::string line(length, '\0');
        for (char &c : line)
            c = char(byte(random));
        std::string rebuilt;
        std::string rest = line;
        int calls = 0;
        while (!rest.empty()) {
            std::string separators, word;
            SplitRuns(rest, separators, word);
            // A call that takes nothing would keep this loop going forever, so the test stops here
            // at once.
            ASSERT_FALSE(separators.empty() && word.empty());
            rebuilt += separators + word;
            ++calls;
        }
        EXPECT_EQ(rebuilt, line);
        // With at least one byte used per call, there can be no more calls than bytes.
        EXPECT_LE(calls, int(line.size()));
    }
}
