#pragma once

// Menu shortcuts that win over a focused text control, as menu keys do on
// the desktop: the control leaves the key unclaimed, so the window's
// shortcut runs the menu item instead of the control editing its text.

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>

namespace platform {

// For a control's event(): true when `event` asks whether the control claims
// one of `menuKeys`; the event is then left unclaimed and needs no more handling.
inline bool declineMenuShortcut(QEvent *event, const QList<QKeySequence> &menuKeys)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!menuKeys.contains(QKeySequence(key->keyCombination())))
        return false;
    event->ignore();
    return true;
}

} // namespace platform
