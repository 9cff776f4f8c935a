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

class WindowWaiter : public QObject
{
public:
    using Finder = std::function<QWidget *()>;
    using Action = std::function<void(QWidget *)>;

    // Polls from the running event loop until `find` returns a widget, then
    // runs `act` on it once. If the widget has not appeared, or is still
    // shown `timeoutMs` after it appeared, the waiter closes it so that the
    // blocked caller returns; the test then sees acted() or closedByForce().
    WindowWaiter(Finder find, Action act, int timeoutMs = 5000)
        : m_find(std::move(find)), m_act(std::move(act)), m_timeoutMs(timeoutMs)
    {
        m_clock.start();
        connect(&m_poll, &QTimer::timeout, this, &WindowWaiter::poll);
        m_poll.start(5);
    }

    // Finders for the usual cases.
    static Finder modal()
    {
        return [] { return QApplication::activeModalWidget(); };
    }
    // The modal widget of type T (such as QColorDialog), not any modal widget.
    template <typename T>
    static Finder modalOf()
    {
        return [] { return static_cast<QWidget *>(qobject_cast<T *>(QApplication::activeModalWidget())); };
    }
    static Finder popup()
    {
        return [] { return QApplication::activePopupWidget(); };
    }

    bool acted() const { return m_acted; }
    bool closedByForce() const { return m_forced; }

private:
    void poll()
    {
        if (!m_acted) {
            if (QWidget *widget = m_find(); widget && widget->isVisible()) {
                m_widget = widget;
                m_acted = true;
                m_clock.restart();
                m_act(widget);
            } else if (m_clock.hasExpired(m_timeoutMs)) {
                m_poll.stop();
            }
            return;
        }
        if (!m_widget || !m_widget->isVisible()) {
            m_poll.stop();
        } else if (m_clock.hasExpired(m_timeoutMs)) {
            m_forced = true;
            m_poll.stop();
            if (auto *dialog = qobject_cast<QDialog *>(m_widget.data()))
                dialog->done(QDialog::Rejected);
            else
                m_widget->close();
        }
    }

    Finder m_find;
    Action m_act;
    int m_timeoutMs;
    QTimer m_poll;
    QElapsedTimer m_clock;
    QPointer<QWidget> m_widget;
    bool m_acted = false;
    bool m_forced = false;
};
