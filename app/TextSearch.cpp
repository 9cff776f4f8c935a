#include "app/TextSearch.h"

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
