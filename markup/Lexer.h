#pragma once

// Splits a line of page text (Windows-1251 bytes) into separator and word
// runs and classifies words for the colouring editor.

#include <array>
#include <string>
#include <string_view>

namespace markup {

// The tag words, in the order the keyword list shows them.
inline constexpr std::array<std::string_view, 19> KeywordVocabulary = {
    "br",    "u",   "r",    "f",   "url", "run",  "scroll", "slide", "alternate", "left",
    "right", "jpg", "jpeg", "gif", "png", "jpgo", "jpego",  "gifo",  "pngo",
};

bool IsSeparator(unsigned char byte);

// Takes the leading separator run and the word run after it off the front of
// `line`; both outputs are set on every call.
void SplitRuns(std::string &line, std::string &separators, std::string &word);

// Same split on a view, for callers that walk a line without copying it.
void SplitRuns(std::string_view &line, std::string_view &separators, std::string_view &word);

bool IsKeyword(std::string_view word);
bool IsAllDigits(std::string_view word);

enum class RunKind { Separator, Keyword, Number, Word };

// Separator runs are Separator; word runs are Keyword, Number or Word.
RunKind ClassifyWord(std::string_view word);

} // namespace markup
