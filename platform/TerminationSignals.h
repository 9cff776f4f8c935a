#pragma once

// SIGTERM, SIGHUP, SIGINT and SIGQUIT (a logout, a shutdown, a closed
// terminal, Ctrl+C or Ctrl+\ in it) delivered as a Qt signal on the GUI
// thread, so the program can end in its own order.

#include <QObject>

class QSocketNotifier;

namespace platform {

class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // One instance at a time.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
