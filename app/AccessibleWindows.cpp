/*
 * Gives the application an accessible root that lists only windows with a native handle. The
 * installed factory answers for the application object alone, and the root it returns builds the
 * window list afresh for every count, index or child request. An index therefore holds only until
 * a window appears or goes.
 */
#include "app/AccessibleWindows.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>
#include <QWindow>

namespace app {

namespace {

class ShownWindowsRoot : public QAccessibleApplication
{
public:
    int childCount() const override { return int(windows().size()); }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A window left out of the list gives -1, the same as a null child.
        return child ? int(windows().indexOf(child->object())) : -1;
    }

    QAccessibleInterface *child(int index) const override
    {
        const QObjectList list = windows();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
    }

private:
    // As Qt's own root lists them (pop-ups and desktop windows are parts of
    // other windows), less the windows with nothing on any screen.
    static QObjectList windows()
    {
        QObjectList list;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (!window->handle() || window->type() == Qt::Popup || window->type() == Qt::Desktop)
                continue;
            // The list holds the objects behind the accessible roots, not the QWindows, because
            // indexOfChild() compares against child->object().
            if (QAccessibleInterface *root = window->accessibleRoot(); root && root->object())
                list.append(root->object());
        }
        return list;
    }
};

QAccessibleInterface *rootFor(const QString &, QObject *object)
{
    if (object && object == QCoreApplication::instance())
        return new ShownWindowsRoot;
    return nullptr;
}

} // namespace

void installAccessibleWindows()
{
    QAccessible::installFactory(rootFor);
}

} // namespace app
