#pragma once

// Support for driving the dialogs: finding their controls, and acting on a
// modal dialog or a pop-up while the code under test is blocked in its event
// loop (exec()), without sleeping and without hanging.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <type_traits>

// The named child of `parent`, or null; tests QVERIFY the result.
template <typename T>
T *child(const QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// Types `text` into `widget` key by key; unlike QTest::keyClicks it also
// types characters outside Latin-1.
inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(widget, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// What became of the window that withModal() or withPopup() waited for.
struct ModalOutcome {
    bool shown = false;         // it appeared and the action ran on it
    bool closedByForce = false; // it was still open at the timeout and was closed
    // Shown, and closed by the action rather than by the timeout.
    explicit operator bool() const { return shown && !closedByForce; }
};

namespace detail {

// Polls from the running event loop for a window that `find` returns and
// runs `act` on it once it is visible; with `eachWindow`, on every such
// window in turn. A window still shown `timeoutMs` after it appeared is
// closed; so is any other modal window or pop-up that stays up that long
// while the trigger runs, so that a caller blocked in it returns.
class WindowWaiter : public QObject
{
public:
    using Finder = std::function<QWidget *()>;
    using Action = std::function<void(QWidget *)>;

    WindowWaiter(Finder find, Action act, int timeoutMs, bool eachWindow = false)
        : m_find(std::move(find))
        , m_act(std::move(act))
        , m_timeoutMs(timeoutMs)
        , m_eachWindow(eachWindow)
    {
        m_clock.start();
        connect(&m_poll, &QTimer::timeout, this, &WindowWaiter::poll);
        m_poll.start(5);
    }

    void setTriggerRunning(bool running) { m_triggerRunning = running; }
    int actedOn() const { return m_actedOn; }
    bool closedByForce() const { return m_forced; }
    bool finished() const { return !m_poll.isActive(); }
    void stop() { m_poll.stop(); }

private:
    static void closeByForce(QWidget *widget)
    {
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->done(QDialog::Rejected);
        else
            widget->close();
    }

    void poll()
    {
        if (m_watching) {
            if (!m_widget || !m_widget->isVisible()) {
                // Closed (or destroyed) by the action.
                m_watching = false;
                m_clock.restart();
            } else if (m_clock.hasExpired(m_timeoutMs)) {
                m_forced = true;
                closeByForce(m_widget);
            }
            return;
        }
        if (m_eachWindow || m_actedOn == 0) {
            if (QWidget *widget = m_find(); widget && widget->isVisible()) {
                m_widget = widget;
                m_watching = true;
                ++m_actedOn;
                m_clock.restart();
                m_act(widget);
                return;
            }
        }
        if (!m_triggerRunning && !m_eachWindow && (m_actedOn > 0 || m_clock.hasExpired(m_timeoutMs))) {
            m_poll.stop();
        } else if (m_triggerRunning && m_clock.hasExpired(m_timeoutMs)) {
            // Some other window holds the trigger.
            QWidget *other = QApplication::activePopupWidget();
            if (!other)
                other = QApplication::activeModalWidget();
            if (other && other->isVisible()) {
                m_forced = true;
                closeByForce(other);
                m_clock.restart();
            }
        }
    }

    Finder m_find;
    Action m_act;
    int m_timeoutMs;
    bool m_eachWindow;
    QTimer m_poll;
    QElapsedTimer m_clock;
    QPointer<QWidget> m_widget;
    bool m_watching = false;
    bool m_triggerRunning = false;
    int m_actedOn = 0;
    bool m_forced = false;
};

template <typename T>
QWidget *activeModal()
{
    return qobject_cast<T *>(QApplication::activeModalWidget());
}

inline ModalOutcome waitOut(WindowWaiter &waiter, const std::function<void()> &trigger, int timeoutMs)
{
    waiter.setTriggerRunning(true);
    trigger();
    waiter.setTriggerRunning(false);
    // A window opened later from the event loop is waited for as well.
    if (!QTest::qWaitFor([&] { return waiter.finished(); }, 2 * timeoutMs + 1000))
        waiter.stop();
    return {waiter.actedOn() > 0, waiter.closedByForce()};
}

} // namespace detail

// Runs `trigger`, which opens a modal dialog of type T (any modal window for
// QWidget) and usually blocks in it, and runs `act` on the dialog once it is
// shown. Does not hang: a dialog that is still open `timeoutMs` after it
// appeared is closed. With no action it only watches whether one appears.
template <typename T = QWidget>
ModalOutcome withModal(const std::function<void()> &trigger,
                       const std::function<void(std::type_identity_t<T> *)> &act = {}, int timeoutMs = 5000)
{
    detail::WindowWaiter waiter(
        &detail::activeModal<T>,
        [&](QWidget *widget) {
            if (act)
                act(static_cast<T *>(widget));
        },
        timeoutMs);
    return detail::waitOut(waiter, trigger, timeoutMs);
}

// The same for the pop-up (a menu or a drop-down panel) that `trigger` opens.
inline ModalOutcome withPopup(const std::function<void()> &trigger, const std::function<void(QWidget *)> &act,
                              int timeoutMs = 5000)
{
    detail::WindowWaiter waiter(&QApplication::activePopupWidget, act, timeoutMs);
    return detail::waitOut(waiter, trigger, timeoutMs);
}

// Runs `act` on every modal dialog of type T that `trigger` opens, one after
// another; any other modal window is closed after `timeoutMs`. `shown` says
// whether there was one; `closedByForce`, whether a window had to be closed.
template <typename T>
ModalOutcome withEachModal(const std::function<void()> &trigger,
                           const std::function<void(std::type_identity_t<T> *)> &act, int timeoutMs = 5000)
{
    detail::WindowWaiter waiter(
        &detail::activeModal<T>, [&](QWidget *widget) { act(static_cast<T *>(widget)); }, timeoutMs, true);
    waiter.setTriggerRunning(true);
    trigger();
    waiter.stop();
    return {waiter.actedOn() > 0, waiter.closedByForce()};
}
