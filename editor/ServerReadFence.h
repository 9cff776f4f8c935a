#pragma once

// On X11, Qt sends a window's repainted pixels to the server through shared
// memory, and before it paints an area it sent last time it waits for the
// server to have read it: one round trip at the start of every repaint of the
// same place, such as the row of each typed key. ServerReadFence takes that
// wait while the program is idle, a moment after a widget's repaint, so that
// the next repaint of the same place starts at once.
//
// Waiting early is sound only over pixels the program itself still holds:
// Qt keeps an area it scrolled or moved within the window on the server
// alone. So the fence covers only what the widget painted last, and only
// while nothing has moved since: not the widget in its window, nor the
// window's size, nor the view the caller describes (its scroll position).

#include <QObject>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QTimer>

#include <array>
#include <functional>

class QWidget;

namespace editor {

class ServerReadFence : public QObject
{
    Q_OBJECT

public:
    using ViewState = std::array<double, 4>;

    // `viewState` describes what the widget shows, for instance its scroll
    // position: a change of it means its pixels may have been moved.
    ServerReadFence(QWidget *widget, std::function<ViewState()> viewState);

    // After the widget painted `region`, in its own coordinates.
    void painted(const QRegion &region);

private:
    struct Placement {
        QPoint origin; // the widget's place in its window
        QSize windowSize;
        ViewState view{};
        friend bool operator==(const Placement &, const Placement &) = default;
    };
    Placement placement() const;
    void settle();

    QWidget *m_widget;
    std::function<ViewState()> m_viewState;
    bool m_enabled;
    QTimer m_timer;
    QRegion m_region; // in the window's coordinates
    Placement m_paintedAt;
};

} // namespace editor
