#pragma once

// Files dropped on the main window open as the Open command opens a chosen
// file; other drops (text, addresses that are not files on this computer)
// go on to the control under the pointer as before.

#include <functional>

class QMimeData;
class QString;
class QWidget;

namespace app {

// The first file on this computer among the dropped addresses; empty when
// there is none. Of several files only the first is opened.
QString droppedFile(const QMimeData *data);

// Takes drops of files on `window` and on `editorViewport`, where the editor
// would insert them as text, and opens the file with `open` once the drop is
// done (the program dragged from waits for the drop to end).
void acceptFileDrops(QWidget *window, QWidget *editorViewport, std::function<void(const QString &)> open);

} // namespace app
