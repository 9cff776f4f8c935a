#pragma once

// Which words of a paragraph the spelling check looks at. Pure: the tags are
// found with the lexer's runs and the tag forms, the words with Unicode word
// boundaries.

#include <QStringView>

#include <vector>

namespace editor {

enum class SpellLanguage { Russian, English };

// Characters [start, end) of a paragraph.
struct TextSpan {
    int start = 0;
    int end = 0;
    friend bool operator==(const TextSpan &, const TextSpan &) = default;
};

struct SpellWord {
    int start = 0;
    int length = 0;
    SpellLanguage language = SpellLanguage::Russian;
    friend bool operator==(const SpellWord &, const SpellWord &) = default;
};

// The parts of a paragraph that belong to tags: each tag from its opening
// caret to the caret that closes its head (keyword, address, login, picture,
// running-line fields). The text of a link, a picture's title and a running
// line's text are the member's prose and stay outside.
std::vector<TextSpan> TagSpans(QStringView paragraph);

// The words to check that overlap characters [from, to) of the paragraph,
// given its TagSpans(): words of two letters or more, outside tags, without
// digits, not part of an address or a mail address. A word with a Cyrillic
// letter goes to the Russian dictionary, any other to the English one.
std::vector<SpellWord> WordsToCheck(QStringView paragraph, const std::vector<TextSpan> &tags, int from, int to);

} // namespace editor
