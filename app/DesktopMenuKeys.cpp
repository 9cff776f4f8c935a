#include "app/DesktopMenuKeys.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>

namespace app {

namespace {

// Esc in a menu of the bar closes it and leaves the bar. Left to Qt, the bar
// would keep the keyboard after the menu closed, with nothing on screen to
// say so, and take the member's next key.
class EscapeLeavesMenuBar : public QObject
{
public:
    explicit EscapeLeavesMenuBar(QMenuBar *bar)
        : QObject(bar)
        , m_bar(bar)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape
            || static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier)
            return false;
        auto *menu = qobject_cast<QMenu *>(watched);
        if (!menu || !m_bar)
            return false;
        menu->close();
        m_bar->setActiveAction(nullptr);
        return true;
    }

private:
    QPointer<QMenuBar> m_bar;
};

} // namespace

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
    auto *escape = new EscapeLeavesMenuBar(window->menuBar());
    for (QAction *action : window->menuBar()->actions()) {
        if (QMenu *menu = action->menu())
            menu->installEventFilter(escape);
    }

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
