/*
 * Keeps a stored window rectangle reachable on the present screens. placeOnScreens returns it
 * unchanged while its title strip lies wholly within the joined screen areas; otherwise
 * chosenScreen picks one screen, and the rectangle is shrunk to fit and moved inside it. The areas
 * arrive as a list, such as freeScreenAreas builds.
 */
#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace app {

namespace {

std::int64_t area(const QRect &rect)
{
    // Widened before multiplying, as two sides near 1 << 24 overflow 32 bits.
    return rect.isEmpty() ? 0 : std::int64_t(rect.width()) * rect.height();
}

// Squared distance from `point` to the nearest point of `rect`.
std::int64_t distanceSquared(const QPoint &point, const QRect &rect)
{
    // Zero within the rectangle's columns: for 0 to 1919, x = 500 gives 0 and x = 2000 gives 81.
    const std::int64_t dx = std::max({std::int64_t(rect.left()) - point.x(), std::int64_t(0),
                                      std::int64_t(point.x()) - rect.right()});
    const std::int64_t dy = std::max({std::int64_t(rect.top()) - point.y(), std::int64_t(0),
                                      std::int64_t(point.y()) - rect.bottom()});
    return dx * dx + dy * dy;
}

QRect chosenScreen(const QRect &stored, const QList<QRect> &screens)
{
    QRect best;
    std::int64_t bestOverlap = 0;
    for (const QRect &screen : screens) {
        const std::int64_t overlap = area(screen.intersected(stored));
        // On equal overlap the screen listed first stays chosen.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = screen;
        }
    }
    if (bestOverlap > 0)
        return best;
    std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
    for (const QRect &screen : screens) {
        const std::int64_t distance = distanceSquared(stored.center(), screen);
        if (distance < nearest) {
            nearest = distance;
            best = screen;
        }
    }
    return best;
}

} // namespace

QRect placeOnScreens(const QRect &stored, const QList<QRect> &screens)
{
    QRegion free;
    for (const QRect &screen : screens)
        free += screen;
    if (free.isEmpty())
        return stored;
    // Any number may stand in the settings file; far beyond every screen,
    // the window is as lost as at this distance, and no edge overflows.
    constexpr int Far = 1 << 24;
    const QRect bounds(QPoint(std::clamp(stored.x(), -Far, Far), std::clamp(stored.y(), -Far, Far)),
                       QSize(std::clamp(stored.width(), 1, Far), std::clamp(stored.height(), 1, Far)));
    const QRect titleBar(bounds.topLeft(), QSize(bounds.width(), std::min(bounds.height(), AssumedTitleBarHeight)));
    // The region joins the screens, so a strip spanning two adjoining ones still counts as
    // covered.
    if (QRegion(titleBar).subtracted(free).isEmpty())
        return stored;

    const QRect screen = chosenScreen(bounds, screens);
    const QSize size = bounds.size().boundedTo(screen.size());
    // The size is already cut to the screen, so the upper limit cannot fall below the lower, as
    // std::clamp requires. On a screen at 0, 1920 wide, a window 535 wide at 1800 moves to 1385.
    const int left = std::clamp(bounds.left(), screen.left(), screen.left() + screen.width() - size.width());
    const int top = std::clamp(bounds.top(), screen.top(), screen.top() + screen.height() - size.height());
    return QRect(QPoint(left, top), size);
}

QList<QRect> freeScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace app
