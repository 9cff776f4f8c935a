#pragma once

// Where a window with stored bounds is placed on the screens at hand.

#include <QList>
#include <QRect>

namespace app {

// The height taken for a window's title bar before the window manager has
// framed the window.
inline constexpr int AssumedTitleBarHeight = 30;

// The outer bounds for a window stored at `stored`, given the free areas of
// the screens (`screens`, in the same coordinates). Bounds whose title bar
// (the top AssumedTitleBarHeight pixels, full width) lies wholly on the
// screens are kept as stored. Otherwise the window moves onto the screen it
// overlaps most (without overlap, the nearest one), as little as it must to
// lie inside it, and is cut to that screen's size where it is larger.
QRect placeOnScreens(const QRect &stored, const QList<QRect> &screens);

// The free areas (without panels and docks) of the screens now connected.
QList<QRect> freeScreenAreas();

} // namespace app
