/*
 * Puts checks in front of the protected virtual calls an engine implements: blank addresses are
 * dropped, and a move with no page to go to throws before the engine is asked to move.
 */
#include "browser/BrowserEngine.h"

namespace browser {

// The platform's text for an unspecified failure (E_FAIL).
NavigationError::NavigationError()
    : std::runtime_error("Неопознанная ошибка")
{
}

bool isBlankAddress(const QString &address)
{
    // Anything above U+0020 counts as text, even a no-break space; an empty string skips the loop
    // and is blank.
    for (QChar ch : address) {
        if (ch.unicode() > u' ')
            return false;
    }
    return true;
}

bool mayOpenFromNewWindowRequest(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme.compare(QLatin1String("data"), Qt::CaseInsensitive) != 0
        && scheme.compare(QLatin1String("javascript"), Qt::CaseInsensitive) != 0;
}

void BrowserEngine::navigate(const QString &address)
{
    if (!isBlankAddress(address))
        loadAddress(address);
}

void BrowserEngine::goBack()
{
    if (!canGoBack())
        throw NavigationError();
    historyBack();
}

void BrowserEngine::goForward()
{
    if (!canGoForward())
        throw NavigationError();
    historyForward();
}

} // namespace browser
