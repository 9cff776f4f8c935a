#include "editor/ServerReadFence.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QWidget>

namespace editor {

namespace {
// Long enough for the server to have read the pixels, so the wait is short;
// short enough to come before a typist's next key.
constexpr int SettleDelayMs = 4;
} // namespace

ServerReadFence::ServerReadFence(QWidget *widget, std::function<ViewState()> viewState)
    : QObject(widget)
    , m_widget(widget)
    , m_viewState(std::move(viewState))
    // Other platforms' backing stores do other work in a paint of their own,
    // such as clearing a translucent area.
    , m_enabled(QGuiApplication::platformName() == QLatin1String("xcb"))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(SettleDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &ServerReadFence::settle);
}

ServerReadFence::Placement ServerReadFence::placement() const
{
    const QWidget *window = m_widget->window();
    return {m_widget->mapTo(window, QPoint()), window->size(), m_viewState()};
}

void ServerReadFence::painted(const QRegion &region)
{
    if (!m_enabled || region.isEmpty())
        return;
    m_paintedAt = placement();
    m_region = region.translated(m_paintedAt.origin);
    m_timer.start();
}

void ServerReadFence::settle()
{
    QWidget *window = m_widget->window();
    QBackingStore *store = window->backingStore();
    if (!store || !m_widget->isVisible() || window->testAttribute(Qt::WA_TranslucentBackground)
        || placement() != m_paintedAt)
        return;
    // An empty paint of what was painted last: Qt's X11 backing store waits
    // for the server here, as it would at the next real paint of it, and
    // leaves the pixels as they are.
    store->beginPaint(m_region);
    store->endPaint();
}

} // namespace editor
