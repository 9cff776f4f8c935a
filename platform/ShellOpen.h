#pragma once

// The desktop's "open" of an address: a web page in the member's browser, a
// "mailto:" link in the member's mail program. The address goes through a
// replaceable opener so that tests can stand in for the desktop.

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace platform {

// Hands a URL to the desktop; true when the desktop took it.
using UrlOpener = std::function<bool(const QUrl &)>;

// The URL handed to the desktop for an address. Text that a URL may not hold
// as it is (spaces, Cyrillic letters) is percent-encoded as UTF-8, which is
// what Linux mail programs and browsers decode; escapes already in the
// address, such as "%0d", are kept.
QUrl shellUrl(const QString &address);

// Opens the address with the desktop's default action and returns at once.
// The verb of the Windows call ("open" or none) makes no difference here.
// The desktop's opener is xdg-open, given the encoded URL as its one
// argument (no shell comes between). `done`, when given, is called once from
// the event loop, while `context` (when given) still exists: true when the
// opener handed the address over, false when it could not be started or
// ended with a status other than 0, as xdg-open does when no program is set
// up for the address. The program goes on meanwhile; the opener may take as
// long as the program it starts runs.
void ShellOpen(const QString &address, QObject *context = nullptr, std::function<void(bool opened)> done = {});

// Installs `opener` in place of the desktop and returns the one it replaces;
// an empty opener restores the desktop's opener.
UrlOpener setUrlOpener(UrlOpener opener);

// Installs an opener for the lifetime of the object.
class ScopedUrlOpener
{
public:
    explicit ScopedUrlOpener(UrlOpener opener)
        : m_previous(setUrlOpener(std::move(opener)))
    {
    }
    ~ScopedUrlOpener() { setUrlOpener(std::move(m_previous)); }
    ScopedUrlOpener(const ScopedUrlOpener &) = delete;
    ScopedUrlOpener &operator=(const ScopedUrlOpener &) = delete;

private:
    UrlOpener m_previous;
};

} // namespace platform
