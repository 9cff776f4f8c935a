#pragma once

// Puts the browser pane into the browser tab. The pane and its web engine
// live in a library of their own that is loaded after the main window is on
// screen: the library is read on a worker thread, and the pane is built on
// the GUI thread once both are done. Navigations asked for before then wait
// for the pane, so the start page is requested at start-up without delaying
// the window.

#include <QObject>
#include <QPointer>
#include <QString>

class QLibrary;
class QThread;
class QWidget;

namespace browser {
class BrowserModule;
class PaneHandle;
} // namespace browser

namespace app {

class BrowserHost : public QObject
{
    Q_OBJECT

public:
    // `sheet` is the browser tab; the pane fills it when the library is loaded.
    explicit BrowserHost(QWidget *sheet, QObject *parent = nullptr);
    ~BrowserHost() override;

    // Sends the browser to StartPageAddress; never waits for the library or
    // for the page.
    void openStartPage();

    // The library next to the executable.
    static QString defaultModulePath();
    // Where hosts created from now on look for the library and which page
    // they open at start-up (tests and benchmarks point them elsewhere).
    static void setModulePath(const QString &path);
    static QString modulePath();
    static void setStartPageAddress(const QString &address);
    static QString startPageAddress();

    bool isPaneReady() const { return m_ready && m_paneWidget; }
    // The pane's widget once it is built, or null.
    QWidget *paneWidget() const;
    // A navigation waiting for the pane, or empty.
    QString pendingAddress() const { return m_pendingAddress; }
    // Why the library could not be loaded, or empty.
    QString errorString() const { return m_error; }

signals:
    void paneReady();
    void loadFailed(const QString &error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchForFirstPaint();
    void startLoading();
    void libraryLoaded(bool ok);
    void buildPane();
    void sendPendingNavigation();
    void fail(const QString &error);

    QPointer<QWidget> m_sheet;
    QString m_modulePath;
    QString m_startPageAddress;
    QString m_pendingAddress;
    QString m_error;
    QLibrary *m_library = nullptr;
    QThread *m_loader = nullptr;
    browser::BrowserModule *m_module = nullptr;
    browser::PaneHandle *m_pane = nullptr;
    QPointer<QWidget> m_paneWidget;
    bool m_loadingStarted = false;
    bool m_ready = false;
};

} // namespace app
