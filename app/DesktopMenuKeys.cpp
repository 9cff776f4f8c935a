#include "app/DesktopMenuKeys.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>

namespace app {

void addDesktopMenuKeys(QMainWindow *window, QWidget *editorPage, QWidget *editor)
{
    auto *menuBarKey = new QShortcut(QKeySequence(Qt::Key_F10), window);
    menuBarKey->setObjectName(QStringLiteral("menuBarKey"));
    menuBarKey->setContext(Qt::WindowShortcut);
    QObject::connect(menuBarKey, &QShortcut::activated, window, [window] {
        QMenuBar *bar = window->menuBar();
        if (!bar->isVisible() || bar->actions().isEmpty())
            return;
        bar->setActiveAction(bar->actions().constFirst());
    });

    // Not on the browser tab, where the page has a pop-up menu of its own.
    auto *popupKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), editorPage);
    popupKey->setObjectName(QStringLiteral("popupMenuKey"));
    popupKey->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(popupKey, &QShortcut::activated, editor, [editor] {
        // What the menu key sends: a keyboard request at the caret.
        editor->setFocus();
        const QPoint caret = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, caret, editor->mapToGlobal(caret));
        QCoreApplication::sendEvent(editor, &request);
    });
}

} // namespace app
