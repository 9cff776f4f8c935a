#pragma once

// The web engine speaks Russian, as the rest of the program does, whatever
// the desktop's language: its own pages (a page that cannot be reached, say)
// come from its Russian resources, and pages are asked for in Russian first.

#include <QByteArray>
#include <QString>

namespace browser {

// The engine's resources are chosen by this language.
inline constexpr char EngineLanguage[] = "ru";
// The languages that requests ask pages for, best first.
inline const QString AcceptLanguages = QStringLiteral("ru-RU,ru");

// The engine's command-line flags `flags` (as the member may have set them)
// with the language flag last, so that it overrides any other. Unless
// `verbose`, or the member's flags choose the engine's log themselves, the
// engine logs only what ends it: its own notices stay off the terminal.
QByteArray withEngineFlags(const QByteArray &flags, bool verbose);

// Sets these flags in the process's engine flags (verbose as LARKSPIRE_VERBOSE
// asks); they take effect only when set before the engine's first profile or
// page.
void setEngineFlags();

} // namespace browser
