/*
 * Cuts a line into alternating separator and word runs by a byte lookup table, then sorts words
 * into keywords, numbers and the rest. A caller repeats SplitRuns until the line is empty, passing
 * each word to ClassifyWord. Nothing is kept between calls; the line itself, shortened each time,
 * carries the position.
 */
#include "markup/Lexer.h"

#include <algorithm>

namespace markup {

namespace {

constexpr std::array<bool, 256> makeSeparatorTable()
{
    std::array<bool, 256> table{};
    for (unsigned char byte : {32, 33, 34, 37, 39, 40, 41, 42,  43,  44,  45,  46,  47,  58,  59,
                               61, 63, 91, 92, 93, 94, 96, 123, 125, 161, 168, 170, 183, 186, 191})
        table[byte] = true;
    return table;
}

constexpr std::array<bool, 256> separatorTable = makeSeparatorTable();

std::size_t spanWhile(std::string_view text, std::size_t from, bool separators)
{
    // The cast matters where char is signed: bytes from 0x80 up would otherwise become negative
    // indexes.
    while (from < text.size() && separatorTable[static_cast<unsigned char>(text[from])] == separators)
        ++from;
    return from;
}

} // namespace

bool IsSeparator(unsigned char byte)
{
    return separatorTable[byte];
}

// "^url^abc" gives separators "^" and word "url", leaving "^abc". Either run may be empty, but a
// non-empty line always gets shorter.
void SplitRuns(std::string_view &line, std::string_view &separators, std::string_view &word)
{
    const std::size_t separatorEnd = spanWhile(line, 0, true);
    const std::size_t wordEnd = spanWhile(line, separatorEnd, false);
    separators = line.substr(0, separatorEnd);
    word = line.substr(separatorEnd, wordEnd - separatorEnd);
    line.remove_prefix(wordEnd);
}

void SplitRuns(std::string &line, std::string &separators, std::string &word)
{
    std::string_view rest = line;
    std::string_view separatorRun;
    std::string_view wordRun;
    SplitRuns(rest, separatorRun, wordRun);
    separators.assign(separatorRun);
    word.assign(wordRun);
    // Erasing comes last because both runs are views into `line`.
    line.erase(0, line.size() - rest.size());
}

bool IsKeyword(std::string_view word)
{
    if (word.empty())
        return false;
    return std::any_of(KeywordVocabulary.begin(), KeywordVocabulary.end(), [word](std::string_view keyword) {
        return keyword.size() == word.size()
            && std::equal(word.begin(), word.end(), keyword.begin(), [](char a, char k) {
                   // Folds only ASCII capitals, since the vocabulary is lower-case ASCII.
                   const char folded = (a >= 'A' && a <= 'Z') ? char(a - 'A' + 'a') : a;
                   return folded == k;
               });
    });
}

// True for an empty word as well, so ClassifyWord calls that a Number.
bool IsAllDigits(std::string_view word)
{
    return std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

RunKind ClassifyWord(std::string_view word)
{
    if (IsKeyword(word))
        return RunKind::Keyword;
    if (IsAllDigits(word))
        return RunKind::Number;
    return RunKind::Word;
}

} // namespace markup
