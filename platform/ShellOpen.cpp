/*
 * Opens an address through the installed opener, or through QDesktopServices when none is set.
 * setUrlOpener swaps that one shared opener and returns the old one, which ScopedUrlOpener puts
 * back when it is destroyed.
 */
#include "platform/ShellOpen.h"

#include <QDesktopServices>

namespace platform {

namespace {

UrlOpener &installedOpener()
{
    static UrlOpener opener;
    return opener;
}

} // namespace

QUrl shellUrl(const QString &address)
{
    return QUrl(address, QUrl::TolerantMode);
}

bool ShellOpen(const QString &address)
{
    const QUrl url = shellUrl(address);
    if (const UrlOpener &opener = installedOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    UrlOpener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}

} // namespace platform
