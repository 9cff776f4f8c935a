#include "editor/SpellRanges.h"

#include "markup/Lexer.h"
#include "platform/Cp1251Text.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace editor {

namespace {

enum class Head { None, Simple, Link, Picture, RunningLine };

// No tag's head is longer; a longer stretch after a caret is prose.
constexpr int LongestHead = 256;
// How far a word is followed to the blanks around it, to see an address whole.
constexpr int LongestToken = 256;

std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}

// What the text between a caret and the next one (or the line's end) opens:
// the head of one of the tag forms, or nothing.
Head headOf(QStringView segment)
{
    if (segment.size() > LongestHead)
        return Head::None;
    const std::string bytes = platform::toCp1251(segment.toString());
    std::string_view rest(bytes);
    std::string_view separators;
    std::string_view word;
    markup::SplitRuns(rest, separators, word);
    if (!separators.empty() || word.empty())
        return Head::None;
    const std::string lower = lowerAscii(word);
    const bool colonFollows = !rest.empty() && rest.front() == ':';
    if (lower == "br" || lower == "r" || lower == "f")
        return rest.empty() ? Head::Simple : Head::None;
    if (lower == "u")
        return colonFollows ? Head::Simple : Head::None;
    if (lower == "url")
        return rest.empty() ? Head::Link : Head::None;
    if (lower == "run")
        return colonFollows ? Head::RunningLine : Head::None;
    // Section and file links: "r" or "f" and the id at once.
    if ((lower.front() == 'r' || lower.front() == 'f') && markup::IsAllDigits(std::string_view(lower).substr(1)))
        return rest.empty() ? Head::Simple : Head::None;
    // Pictures: the format, "o" for the original size, the id, and a width
    // after a colon.
    for (std::string_view format : {"jpeg", "jpg", "gif", "png"}) {
        if (!lower.starts_with(format))
            continue;
        std::string_view id = std::string_view(lower).substr(format.size());
        if (id.starts_with('o'))
            id.remove_prefix(1);
        if (markup::IsAllDigits(id) && (rest.empty() || colonFollows))
            return Head::Picture;
    }
    return Head::None;
}

// Addresses are told by the blank-delimited token around a word; a caret
// ends a token too, as it ends a tag's field.
bool endsToken(QChar ch)
{
    return ch.isSpace() || ch == u'^';
}

bool isAddress(QStringView token)
{
    if (token.contains(u"://") || token.contains(u'@'))
        return true;
    // A domain: a dot with a letter or digit before it and a letter after.
    for (qsizetype i = 1; i + 1 < token.size(); ++i) {
        if (token[i] == u'.' && token[i - 1].isLetterOrNumber() && token[i + 1].isLetter())
            return true;
    }
    return false;
}

// What the colour command puts into the text, without carets: "FF8000".
bool isColorString(QStringView word)
{
    return word.size() == 6 && std::all_of(word.begin(), word.end(), [](QChar ch) { return ch >= u'A' && ch <= u'F'; });
}

} // namespace

std::vector<TextSpan> TagSpans(QStringView paragraph)
{
    std::vector<TextSpan> spans;
    const int n = int(paragraph.size());
    const auto nextCaret = [&](int from) {
        const qsizetype k = from < n ? paragraph.indexOf(u'^', from) : -1;
        return k < 0 ? n : int(k);
    };
    const auto segment = [&](int from, int to) { return paragraph.mid(from, to - from); };
    // Past a stretch of prose (a link's text, a title) and its closing caret.
    const auto afterText = [&](int from) { return from >= n ? n : nextCaret(from) + 1; };

    for (int i = 0; i < n;) {
        const int open = nextCaret(i);
        if (open >= n)
            break;
        const int close = nextCaret(open + 1);
        const int headEnd = std::min(n, close + 1);
        switch (headOf(segment(open + 1, close))) {
        case Head::None:
            i = open + 1;
            break;
        case Head::Simple:
            spans.push_back({open, headEnd});
            i = headEnd;
            break;
        case Head::Picture:
        case Head::RunningLine:
            spans.push_back({open, headEnd});
            i = afterText(headEnd);
            break;
        case Head::Link: {
            // The address, then either the link's text or a picture's head
            // and its title.
            int end = std::min(n, nextCaret(headEnd) + 1);
            if (end < n) {
                const int pictureEnd = nextCaret(end);
                if (headOf(segment(end, pictureEnd)) == Head::Picture)
                    end = std::min(n, pictureEnd + 1);
            }
            spans.push_back({open, end});
            i = afterText(end);
            break;
        }
        }
    }
    return spans;
}

std::vector<SpellWord> WordsToCheck(QStringView paragraph, const std::vector<TextSpan> &tags, int from, int to)
{
    std::vector<SpellWord> words;
    const int n = int(paragraph.size());
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    // Whole words and tokens: the window is widened to the blanks around it.
    int first = from;
    while (first > 0 && from - first < LongestToken && !paragraph[first - 1].isSpace())
        --first;
    int last = to;
    while (last < n && last - to < LongestToken && !paragraph[last].isSpace())
        ++last;
    if (first >= last)
        return words;

    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, paragraph.data() + first, last - first);
    for (int start = 0, end = int(finder.toNextBoundary()); end >= 0; start = end, end = int(finder.toNextBoundary())) {
        const int wordStart = first + start;
        const int wordEnd = first + end;
        if (wordEnd <= from || wordStart >= to)
            continue;
        int letters = 0;
        bool cyrillic = false;
        bool plain = true;
        for (int k = wordStart; k < wordEnd && plain; ++k) {
            const QChar ch = paragraph[k];
            if (ch.isLetter()) {
                ++letters;
                cyrillic = cyrillic || ch.script() == QChar::Script_Cyrillic;
            } else if (ch != u'\'' && ch != u'\u2019') {
                plain = false; // digits, "_", "." inside a word
            }
        }
        if (!plain || letters < 2 || isColorString(paragraph.mid(wordStart, wordEnd - wordStart)))
            continue;
        const auto tag = std::upper_bound(tags.begin(), tags.end(), wordStart,
                                          [](int position, const TextSpan &span) { return position < span.end; });
        if (tag != tags.end() && tag->start < wordEnd)
            continue;
        int tokenStart = wordStart;
        while (tokenStart > 0 && wordStart - tokenStart < LongestToken && !endsToken(paragraph[tokenStart - 1]))
            --tokenStart;
        int tokenEnd = wordEnd;
        while (tokenEnd < n && tokenEnd - wordEnd < LongestToken && !endsToken(paragraph[tokenEnd]))
            ++tokenEnd;
        if (isAddress(paragraph.mid(tokenStart, tokenEnd - tokenStart)))
            continue;
        words.push_back({wordStart, wordEnd - wordStart, cyrillic ? SpellLanguage::Russian : SpellLanguage::English});
    }
    return words;
}

} // namespace editor
