#pragma once

// The desktop's keys for menus that belong to no menu item: F10 opens the
// menu bar's first menu, for moving through the menus from the keyboard;
// Shift+F10 opens the editor's pop-up menu at the caret, as the keyboard's
// menu key does.

class QMainWindow;
class QWidget;

namespace app {

// F10 anywhere in `window` (the editor, the browser tab); Shift+F10 while
// the focus is on `editorPage`, the tab that holds `editor`.
void addDesktopMenuKeys(QMainWindow *window, QWidget *editorPage, QWidget *editor);

} // namespace app
