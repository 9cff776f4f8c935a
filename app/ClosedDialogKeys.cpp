#include "app/ClosedDialogKeys.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <vector>

namespace app {

namespace {

class KeysAfterClosing : public QObject
{
public:
    KeysAfterClosing(QDialog *dialog, QWidget *owner)
        : QObject(qApp)
        , m_dialog(dialog)
        , m_owner(owner)
    {
        // One dialog at a time: the one before hands on what it holds and goes.
        if (s_current) {
            s_current->m_holding = false;
            s_current->handOn();
            delete s_current.data();
        }
        s_current = this;
        qApp->installEventFilter(this);
        connect(&m_tick, &QTimer::timeout, this, [this] { tick(); });
        connect(&m_release, &QTimer::timeout, this, [this] { releaseOnceReturned(); });
        connect(dialog, &QDialog::finished, this, [this] { closed(); });
    }

    ~KeysAfterClosing() override { delete m_dialog.data(); }

    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!m_closed || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            || !receiver->isWindowType() || receiver == m_replaying)
            return false;
        auto *window = static_cast<QWindow *>(receiver);
        if (!m_holding && window->isVisible())
            return false;
        // A box the command shows (an error) takes its keys at once.
        if (window->isVisible() && window == QGuiApplication::modalWindow())
            return false;
        m_quietTicks = 0;
        m_held.emplace_back(event->clone());
        if (!m_holding)
            handOn();
        return true;
    }

private:
    void closed()
    {
        m_closed = true;
        m_holding = true;
        // A pop-up of the dialog (its name completion) outlives it for a
        // moment, and while it is open it takes every key of the program.
        for (int open = 0; open < MaxPopups && QApplication::activePopupWidget(); ++open)
            QApplication::activePopupWidget()->close();
        m_release.start(ReleaseMs);
        m_tick.start(TickMs);
    }

    // The held keys go on once the dialog's exec() has returned and the
    // command after it has done its work, including any box it showed.
    void releaseOnceReturned()
    {
        if (QThread::currentThread()->loopLevel() > m_loopLevel)
            return;
        m_release.stop();
        m_holding = false;
        handOn();
    }

    void handOn()
    {
        QWindow *target = QGuiApplication::focusWindow();
        if ((!target || !target->isVisible()) && m_owner)
            target = m_owner->window()->windowHandle();
        std::vector<std::unique_ptr<QEvent>> held;
        held.swap(m_held);
        if (!target || !target->isVisible())
            return;
        m_replaying = target;
        for (const std::unique_ptr<QEvent> &key : held)
            QCoreApplication::sendEvent(target, key.get());
        m_replaying = nullptr;
    }

    void tick()
    {
        const bool ownerActive = m_owner && QGuiApplication::focusWindow() == m_owner->window()->windowHandle();
        ++m_quietTicks;
        ++m_ticks;
        if (!m_holding && ((ownerActive && m_quietTicks >= QuietTicks) || m_ticks >= MaxTicks))
            deleteLater();
    }

    // Keys for the closed windows stop once the window system has moved the
    // focus; the first tick may come before keys queued meanwhile.
    static constexpr int TickMs = 250;
    static constexpr int ReleaseMs = 10;
    static constexpr int QuietTicks = 2;
    static constexpr int MaxTicks = 40;
    static constexpr int MaxPopups = 4;

    static inline QPointer<KeysAfterClosing> s_current;
    QPointer<QDialog> m_dialog;
    QPointer<QWidget> m_owner;
    // The event loop the dialog was opened from.
    const int m_loopLevel = QThread::currentThread()->loopLevel();
    QTimer m_tick;
    QTimer m_release;
    bool m_closed = false;
    bool m_holding = false;
    QWindow *m_replaying = nullptr;
    std::vector<std::unique_ptr<QEvent>> m_held;
    int m_quietTicks = 0;
    int m_ticks = 0;
};

} // namespace

void passOnKeysAfterClosing(QDialog *dialog, QWidget *owner)
{
    new KeysAfterClosing(dialog, owner);
}

} // namespace app
