#pragma once

// The main window's menus, each with its items in menu order. The window
// builds them once (MainWindow.cpp) and owns every menu and action.

#include <QList>

class QAction;
class QMenu;

namespace app {

struct FileMenu {
    QMenu *menu = nullptr;
    QAction *newDocument = nullptr;
    QAction *open = nullptr;
    QAction *save = nullptr;
    QAction *saveAs = nullptr;
    QAction *convert = nullptr;
    QAction *exit = nullptr;
};

struct EditMenu {
    QMenu *menu = nullptr;
    QAction *undo = nullptr;
    QAction *cut = nullptr;
    QAction *copy = nullptr;
    QAction *paste = nullptr;
    QAction *deleteSelection = nullptr;
    QAction *find = nullptr;
    QAction *findNext = nullptr;
    QAction *replace = nullptr;
    QAction *copyWholeText = nullptr;
    QAction *clear = nullptr;
    QAction *selectAll = nullptr;
    QAction *refresh = nullptr;
};

struct InsertMenu {
    QMenu *menu = nullptr;
    QAction *link = nullptr;
    QAction *userLink = nullptr;
    QAction *sectionLink = nullptr;
    QAction *fileLink = nullptr;
    QAction *picture = nullptr;
    QAction *sizedPicture = nullptr;
    QAction *pictureLink = nullptr;
    QAction *runningLine = nullptr;
    QAction *lineBreak = nullptr;
    QAction *color = nullptr;
};

// The check marks of wordWrap, readOnly, browser, statusBar and spelling are
// the settings they stand for.
struct SettingsMenu {
    QMenu *menu = nullptr;
    QAction *font = nullptr;
    QAction *wordWrap = nullptr;
    QAction *readOnly = nullptr;
    QAction *browser = nullptr;
    QAction *statusBar = nullptr;
    QAction *spelling = nullptr;
};

struct HelpMenu {
    QMenu *menu = nullptr;
    QAction *about = nullptr;
};

// The editor's context menu's submenu: the selection made into a tag.
struct UseSelectionMenu {
    QMenu *menu = nullptr;
    QAction *asLink = nullptr;
    QAction *asRunningLine = nullptr;
};

struct EditorContextMenu {
    QMenu *menu = nullptr;
    QAction *cut = nullptr;
    QAction *copy = nullptr;
    QAction *paste = nullptr;
    QAction *find = nullptr;
    QAction *refresh = nullptr;
    UseSelectionMenu useSelection;
    QAction *undo = nullptr;
    // The spelling items at the top, made for the misspelt word the menu was
    // opened on.
    QList<QAction *> spellingItems;
};

// The menu bar's menus from left to right, then the editor's context menu.
struct WindowMenus {
    FileMenu file;
    EditMenu edit;
    InsertMenu insert;
    SettingsMenu settings;
    HelpMenu help;
    EditorContextMenu editorContext;
};

} // namespace app
