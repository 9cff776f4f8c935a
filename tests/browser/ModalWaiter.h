#pragma once

// Acts on a modal dialog that the code under test opens and waits in. Start
// the waiter, then trigger the dialog: the waiter polls from the dialog's own
// event loop, runs `act` once on the modal widget, and closes it by force if
// it is still open after the timeout, so a failing test ends instead of
// hanging.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>

class ModalWaiter : public QObject
{
public:
    explicit ModalWaiter(std::function<void(QWidget *)> act, int timeoutMs = 10000)
        : m_act(std::move(act)), m_timeoutMs(timeoutMs)
    {
        connect(&m_poll, &QTimer::timeout, this, &ModalWaiter::poll);
        m_clock.start();
        m_poll.start(10);
    }

    bool acted() const { return m_acted; }
    bool closedByForce() const { return m_forced; }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!m_acted) {
            if (modal && modal->isVisible()) {
                m_acted = true;
                m_dialog = modal;
                m_clock.restart();
                m_act(modal);
            } else if (m_clock.hasExpired(m_timeoutMs)) {
                m_poll.stop();
            }
            return;
        }
        if (!m_dialog || !m_dialog->isVisible()) {
            m_poll.stop();
        } else if (m_clock.hasExpired(m_timeoutMs)) {
            m_forced = true;
            m_poll.stop();
            if (auto *dialog = qobject_cast<QDialog *>(m_dialog.data()))
                dialog->done(QDialog::Rejected);
            else
                m_dialog->close();
        }
    }

    std::function<void(QWidget *)> m_act;
    int m_timeoutMs;
    QTimer m_poll;
    QElapsedTimer m_clock;
    QPointer<QWidget> m_dialog;
    bool m_acted = false;
    bool m_forced = false;
};
