#include "app/TextSearch.h"

#include <algorithm>

namespace app {

namespace {

Qt::CaseSensitivity sensitivity(SearchOptions options)
{
    return options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

} // namespace

bool isWordCharacter(QChar ch)
{
    return ch.isLetterOrNumber() || ch == QLatin1Char('_');
}

bool standsAsWord(QStringView text, qsizetype start, qsizetype length)
{
    if (length <= 0)
        return false;
    const qsizetype end = start + length;
    if (isWordCharacter(text[start]) && start > 0 && isWordCharacter(text[start - 1]))
        return false;
    if (isWordCharacter(text[end - 1]) && end < text.size() && isWordCharacter(text[end]))
        return false;
    return true;
}

qsizetype findDown(QStringView text, QStringView what, qsizetype from, SearchOptions options)
{
    if (what.isEmpty() || from < 0 || from > text.size())
        return -1;
    const Qt::CaseSensitivity cs = sensitivity(options);
    for (qsizetype at = text.indexOf(what, from, cs); at >= 0; at = text.indexOf(what, at + 1, cs)) {
        if (!options.wholeWord || standsAsWord(text, at, what.size()))
            return at;
    }
    return -1;
}

qsizetype findUp(QStringView text, QStringView what, qsizetype before, SearchOptions options)
{
    if (what.isEmpty() || before > text.size())
        return -1;
    const Qt::CaseSensitivity cs = sensitivity(options);
    // lastIndexOf reads a negative start as counted from the end, so every
    // start is checked before the call.
    qsizetype last = before - what.size();
    while (last >= 0) {
        const qsizetype at = text.lastIndexOf(what, last, cs);
        if (at < 0)
            return -1;
        if (!options.wholeWord || standsAsWord(text, at, what.size()))
            return at;
        last = at - 1;
    }
    return -1;
}

qsizetype findDown(const TextSource &text, QStringView what, qsizetype from, SearchOptions options, qsizetype window)
{
    const qsizetype length = what.size();
    if (length == 0 || from < 0 || from > text.size)
        return -1;
    window = std::max(window, length + 2);
    // Each window carries a character on either side of its candidates, so
    // that whole words are judged as on the whole text; windows overlap by a
    // match's length, so that no match is lost at their seams.
    qsizetype start = from;
    while (start + length <= text.size) {
        const qsizetype pieceStart = std::max<qsizetype>(0, start - 1);
        const qsizetype pieceEnd = std::min(text.size, start + window + length);
        const qsizetype last = pieceEnd - (pieceEnd < text.size ? 1 : 0) - length; // last candidate
        const QString piece = text.read(pieceStart, pieceEnd);
        // A match past `last` is judged again, whole, in the next window.
        const qsizetype at = findDown(piece, what, start - pieceStart, options);
        if (at >= 0 && pieceStart + at <= last)
            return pieceStart + at;
        start = last + 1;
    }
    return -1;
}

qsizetype findUp(const TextSource &text, QStringView what, qsizetype before, SearchOptions options, qsizetype window)
{
    const qsizetype length = what.size();
    if (length == 0 || before > text.size)
        return -1;
    window = std::max(window, length + 2);
    qsizetype end = before; // candidates end at or before this
    while (end - length >= 0) {
        const qsizetype highest = end - length;
        const qsizetype pieceStart = std::max<qsizetype>(0, highest - window);
        const qsizetype pieceEnd = std::min(text.size, end + 1);
        const qsizetype lowest = pieceStart > 0 ? pieceStart + 1 : 0;
        const QString piece = text.read(pieceStart, pieceEnd);
        // A match before `lowest` is judged again, whole, in the next window.
        const qsizetype at = findUp(piece, what, end - pieceStart, options);
        if (at >= 0 && pieceStart + at >= lowest)
            return pieceStart + at;
        end = lowest - 1 + length;
    }
    return -1;
}

bool isSearchText(QStringView selected, QStringView what, bool matchCase)
{
    return !what.isEmpty() && selected.compare(what, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

ReplaceAllResult replaceAllFrom(QStringView text, QStringView what, QStringView with, qsizetype from,
                                SearchOptions options)
{
    ReplaceAllResult result;
    qsizetype at = findDown(text, what, from, options);
    if (at < 0)
        return result;
    // One pass: the unchanged stretches and the replacements are appended in
    // order, so the cost does not grow with the number of matches.
    result.text.reserve(text.size());
    qsizetype copied = 0;
    while (at >= 0) {
        result.text.append(text.mid(copied, at - copied));
        result.text.append(with);
        ++result.count;
        copied = at + what.size();
        at = findDown(text, what, copied, options);
    }
    result.text.append(text.mid(copied));
    return result;
}

} // namespace app
