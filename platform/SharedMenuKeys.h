#pragma once

// A key that several menu items carry runs the first of them in menu order:
// menus left to right, items top to bottom, each sub-menu searched before
// the next item. Qt would run none of them (it takes the key for an
// ambiguous shortcut). Every item keeps its key, so the menu shows it and
// screen readers are told it.

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QShortcutEvent>

namespace platform {

// Watches the items of `bar` as they are when it is made; owned by the bar.
class FirstItemTakesSharedKeys : public QObject
{
public:
    explicit FirstItemTakesSharedKeys(QMenuBar *bar)
        : QObject(bar)
        , m_bar(bar)
    {
        watch(bar->actions());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut || !static_cast<QShortcutEvent *>(event)->isAmbiguous())
            return QObject::eventFilter(watched, event);
        if (QAction *first = firstWith(m_bar->actions(), static_cast<QShortcutEvent *>(event)->key()))
            first->trigger();
        return true;
    }

private:
    void watch(const QList<QAction *> &items)
    {
        for (QAction *item : items) {
            if (item->menu())
                watch(item->menu()->actions());
            else if (!item->shortcuts().isEmpty())
                item->installEventFilter(this);
        }
    }

    static QAction *firstWith(const QList<QAction *> &items, const QKeySequence &key)
    {
        for (QAction *item : items) {
            if (item->menu()) {
                if (QAction *found = firstWith(item->menu()->actions(), key))
                    return found;
            } else if (item->isEnabled() && item->shortcuts().contains(key)) {
                return item;
            }
        }
        return nullptr;
    }

    QMenuBar *m_bar;
};

} // namespace platform
