#pragma once

// The search rules of find and replace, on plain strings: no widgets, so
// every rule can be checked as a table.
//
// Letters compare without regard to case unless matchCase is set (Unicode
// simple case folding, which covers Cyrillic). A word character is a letter,
// a digit or "_". With wholeWord set, a match that begins with a word
// character must not follow one, and a match that ends with a word character
// must not be followed by one. An empty search text never matches.

#include <QString>
#include <QStringView>

#include <functional>

namespace app {

struct SearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
};

bool isWordCharacter(QChar ch);

// Whether the `length` characters at `start` are not part of a longer word.
bool standsAsWord(QStringView text, qsizetype start, qsizetype length);

// The first match that starts at or after `from`, or -1.
qsizetype findDown(QStringView text, QStringView what, qsizetype from, SearchOptions options);

// The last match that ends at or before `before`, or -1.
qsizetype findUp(QStringView text, QStringView what, qsizetype before, SearchOptions options);

// A text read a piece at a time: `read(start, end)` gives characters
// [start, end) of a text `size` characters long.
struct TextSource {
    qsizetype size = 0;
    std::function<QString(qsizetype start, qsizetype end)> read;
};

// findDown and findUp over a text read in windows of about `window`
// characters, so that a large text is never copied whole: the same matches as
// on the whole text, found without reading past them.
qsizetype findDown(const TextSource &text, QStringView what, qsizetype from, SearchOptions options,
                   qsizetype window = 1 << 16);
qsizetype findUp(const TextSource &text, QStringView what, qsizetype before, SearchOptions options,
                 qsizetype window = 1 << 16);

// Whether a selected text is the search text itself.
bool isSearchText(QStringView selected, QStringView what, bool matchCase);

struct ReplaceAllResult {
    QString text;        // the whole new text; empty when count is 0
    qsizetype count = 0; // how many matches were replaced
};

// Replaces every match that starts at or after `from`, left to right and
// without overlaps; the text before `from` is kept as it is. Whole-word
// boundaries are judged on the whole text.
ReplaceAllResult replaceAllFrom(QStringView text, QStringView what, QStringView with, qsizetype from,
                                SearchOptions options);

} // namespace app
