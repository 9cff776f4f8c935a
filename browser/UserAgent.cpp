/*
 * Inserts the token by plain text search, treating a filled group, an empty one and a missing one
 * differently.
 */
#include "browser/UserAgent.h"

namespace browser {

QString withPlatformToken(const QString &userAgent, const QString &token)
{
    const qsizetype open = userAgent.indexOf(QLatin1Char('('));
    // A group that is never closed counts as missing.
    const qsizetype close = open < 0 ? -1 : userAgent.indexOf(QLatin1Char(')'), open);
    if (close < 0) {
        const qsizetype productEnd = userAgent.indexOf(QLatin1Char(' '));
        const QString group = QStringLiteral(" (") + token + QLatin1Char(')');
        if (productEnd < 0)
            return userAgent + group;
        return userAgent.left(productEnd) + group + userAgent.mid(productEnd);
    }
    // No separator here: "A/1 ()" with token T becomes "A/1 (T)", not "A/1 (; T)".
    if (userAgent.mid(open + 1, close - open - 1).trimmed().isEmpty())
        return userAgent.left(open + 1) + token + userAgent.mid(close);
    return userAgent.left(close) + QStringLiteral("; ") + token + userAgent.mid(close);
}

} // namespace browser
