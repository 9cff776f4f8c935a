#pragma once

// Qt's own texts in Russian: the standard buttons of message boxes and
// prompts, the file, font and colour dialogs, the line edits' and text
// fields' context menus. Every text of the program is Russian, so these are
// too, whatever language the desktop is set to.

#include <QString>

namespace app {

// Installs Qt's Russian translations from `folder`, by default the folder
// where Qt keeps its translations. Without them (the file is missing or
// unreadable) nothing is installed and Qt's texts stay in English; returns
// whether they were installed. Needs the application object.
bool installQtTranslations(const QString &folder = QString());

} // namespace app
