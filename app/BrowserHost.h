#pragma once

// Puts the browser pane into the browser tab. The pane and its web engine
// live in a library of their own that is loaded after the main window is on
// screen: the library is read on a worker thread, and the pane is built on
// the GUI thread once both are done. Navigations asked for before then wait
// for the pane, so the start page is requested at start-up without delaying
// the window. While the browser is not wanted (switched off) nothing of it
// is loaded; it loads when it is first wanted. When the browser cannot
// start, the tab says why and the editor works on.

#include <QByteArray>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLibrary;
class QThread;
class QWidget;

namespace browser {
class BrowserModule;
class PaneHandle;
} // namespace browser

namespace app {

// Why the web engine would not start, or empty when it can. Run as root with
// its sandbox on, the engine ends the whole process at start-up; the member
// switches the sandbox off with QTWEBENGINE_DISABLE_SANDBOX (set, whatever
// its value) or --no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS. The program
// never does so itself.
QString sandboxRefusal(bool root, bool sandboxDisabled, const QByteArray &chromiumFlags);

// sandboxRefusal() for this process: its effective user and environment.
QString processSandboxRefusal();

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

    // The library next to the executable, or in an installed tree's private folder.
    static QString defaultModulePath();
    // Where hosts created from now on look for the library and which page
    // they open at start-up (tests and benchmarks point them elsewhere).
    static void setModulePath(const QString &path);
    static QString modulePath();
    static void setStartPageAddress(const QString &address);
    static QString startPageAddress();
    // What hosts created from now on ask, before loading the engine, for a
    // reason it cannot start (processSandboxRefusal unless set; null restores it).
    using EngineCheck = std::function<QString()>;
    static void setEngineCheck(EngineCheck check);

    // Whether the browser is to be loaded: a host that is not wanted loads
    // nothing; once wanted (from the start, or later) it loads after the
    // window's first paint. Loaded, it stays.
    void setWanted(bool wanted);
    bool isLoadingStarted() const { return m_loadingStarted; }

    // Keys of the main window's menus, handed on to the pane when it is built.
    void setMenuShortcuts(const QList<QKeySequence> &keys);

    bool isPaneReady() const { return m_ready && m_paneWidget; }
    // The pane's widget once it is built, or null.
    QWidget *paneWidget() const;
    // A navigation waiting for the pane, or empty.
    QString pendingAddress() const { return m_pendingAddress; }
    // Why the browser could not be started, or empty.
    QString errorString() const { return m_error; }

signals:
    void paneReady();
    void loadFailed(const QString &error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchForFirstPaint();
    void windowPainted();
    void startLoading();
    void libraryLoaded(bool ok);
    void buildPane();
    void sendPendingNavigation();
    void fail(const QString &error);

    QPointer<QWidget> m_sheet;
    QString m_modulePath;
    QString m_startPageAddress;
    EngineCheck m_engineCheck;
    QList<QKeySequence> m_menuShortcuts;
    QString m_pendingAddress;
    QString m_error;
    QLibrary *m_library = nullptr;
    QThread *m_loader = nullptr;
    browser::BrowserModule *m_module = nullptr;
    browser::PaneHandle *m_pane = nullptr;
    QPointer<QWidget> m_paneWidget;
    bool m_wanted = true;
    bool m_windowPainted = false;
    bool m_loadingStarted = false;
    bool m_ready = false;
};

} // namespace app
