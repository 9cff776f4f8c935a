// The browser tab as the editor gets it: the browser library loaded after
// the window is on screen, the start page requested at start-up, the editor
// taking typing before that page has loaded, and the editor working on when
// the browser cannot start.

#include "LocalHttpServer.h"

#include "app/BrowserHost.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int LoadTimeout = 30000;

// A stand-in for the main window: an editor tab in front, the browser tab behind.
struct Window {
    QTabWidget tabs;
    QLineEdit *editor = new QLineEdit;
    QWidget *sheet = new QWidget;

    Window()
    {
        tabs.addTab(editor, QStringLiteral("Редактор"));
        tabs.addTab(sheet, QStringLiteral("Браузер"));
        tabs.resize(825, 500);
    }
};

// Whether a library of that path is mapped into this process.
bool isLoaded(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(path));
}

// Counts the times a window's native surface is about to be destroyed.
class SurfaceWatch : public QObject
{
public:
    int destroyed = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
                   == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            ++destroyed;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class BrowserHostTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void libraryIsBesideTheEditor();
    void sandboxRefusal_data();
    void sandboxRefusal();
    void browserThatCannotStartLeavesANoteAndTheEditorWorking_data();
    void browserThatCannotStartLeavesANoteAndTheEditorWorking();
    void hostNotWantedLoadsNothingUntilWanted();
    void startPageIsRequestedAtStartUpWithoutWaiting();
    void menuShortcutsReachThePaneBuiltLater();
    void windowIsNotRecreatedWhenThePaneIsBuilt();

private:
    LocalHttpServer m_server;
};

void BrowserHostTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.start());
    m_server.addPage(QStringLiteral("/start.html"),
                     "<html><head><title>Start</title></head><body>" + QByteArray(4096, 'x') + "</body></html>");
    m_server.hold(QStringLiteral("/start.html"));
}

void BrowserHostTest::cleanup()
{
    app::BrowserHost::setModulePath(QString());
    app::BrowserHost::setEngineCheck(nullptr);
}

void BrowserHostTest::libraryIsBesideTheEditor()
{
    const QString beside = QStringLiteral(LARKSPIRE_EDITOR_DIR "/")
                         + QFileInfo(app::BrowserHost::defaultModulePath()).fileName();
    QVERIFY2(QFileInfo::exists(beside), qPrintable(beside));
}

void BrowserHostTest::sandboxRefusal_data()
{
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("sandboxDisabled");
    QTest::addColumn<QByteArray>("chromiumFlags");
    QTest::addColumn<bool>("refused");

    QTest::newRow("ordinary user") << false << false << QByteArray() << false;
    QTest::newRow("root") << true << false << QByteArray() << true;
    QTest::newRow("root, sandbox switched off") << true << true << QByteArray() << false;
    QTest::newRow("root, --no-sandbox alone") << true << false << QByteArray("--no-sandbox") << false;
    QTest::newRow("root, --no-sandbox among others")
        << true << false << QByteArray("--disable-gpu  --no-sandbox\t--lang=ru") << false;
    QTest::newRow("root, other flags only") << true << false << QByteArray("--disable-gpu --lang=ru") << true;
    QTest::newRow("root, a longer flag that merely starts alike")
        << true << false << QByteArray("--no-sandbox-and-more") << true;
}

void BrowserHostTest::sandboxRefusal()
{
    QFETCH(bool, root);
    QFETCH(bool, sandboxDisabled);
    QFETCH(QByteArray, chromiumFlags);
    QFETCH(bool, refused);
    QCOMPARE(!app::sandboxRefusal(root, sandboxDisabled, chromiumFlags).isEmpty(), refused);
}

void BrowserHostTest::browserThatCannotStartLeavesANoteAndTheEditorWorking_data()
{
    QTest::addColumn<QString>("modulePath");
    QTest::addColumn<bool>("asRootWithSandbox");
    QTest::addColumn<QString>("reason"); // empty: any

    QTest::newRow("library missing") << QStringLiteral("/nonexistent/liblarkspire-browser.so") << false << QString();
    // The engine would end the process; the library is not even loaded.
    QTest::newRow("root with the sandbox on")
        << QStringLiteral(LARKSPIRE_BROWSER_MODULE) << true << app::sandboxRefusal(true, false, QByteArray());
    QTest::newRow("engine fails to start")
        << QStringLiteral(LARKSPIRE_FAILING_MODULE) << false << QStringLiteral("the engine could not start");
}

void BrowserHostTest::browserThatCannotStartLeavesANoteAndTheEditorWorking()
{
    QFETCH(QString, modulePath);
    QFETCH(bool, asRootWithSandbox);
    QFETCH(QString, reason);
    const bool loadable = QFileInfo::exists(modulePath) && !asRootWithSandbox;
    if (!loadable && isLoaded(modulePath))
        QSKIP("the browser library is already loaded by an earlier test");
    app::BrowserHost::setModulePath(modulePath);
    if (asRootWithSandbox)
        app::BrowserHost::setEngineCheck([] { return app::sandboxRefusal(true, false, QByteArray()); });
    Window window;
    app::BrowserHost host(window.sheet);
    QSignalSpy failed(&host, &app::BrowserHost::loadFailed);
    QSignalSpy ready(&host, &app::BrowserHost::paneReady);
    host.openStartPage();
    window.tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.tabs));
    QVERIFY(failed.wait(LoadTimeout));

    QVERIFY(!host.isPaneReady());
    QVERIFY(ready.isEmpty());
    QCOMPARE(isLoaded(modulePath), loadable);
    QVERIFY(!host.errorString().isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(host.errorString(), reason);
    auto *note = window.sheet->findChild<QLabel *>(QStringLiteral("BrowserUnavailable"));
    QVERIFY(note);
    QCOMPARE(note->text(), QStringLiteral("Браузер недоступен: ") + host.errorString());
    host.openStartPage();

    window.editor->setFocus();
    QTest::keyClicks(window.editor, QStringLiteral("abc"));
    QCOMPARE(window.editor->text(), QStringLiteral("abc"));
}

// Runs before any test loads the library, so that its absence from the
// process shows (the tests of a browser that cannot start load none).
void BrowserHostTest::hostNotWantedLoadsNothingUntilWanted()
{
    const QString module = QStringLiteral(LARKSPIRE_BROWSER_MODULE);
    app::BrowserHost::setModulePath(module);
    app::BrowserHost::setStartPageAddress(m_server.url(QStringLiteral("/start.html")));

    const qsizetype requestsBefore = m_server.requestedPaths().count(QStringLiteral("/start.html"));
    Window window;
    app::BrowserHost host(window.sheet);
    host.setWanted(false);
    host.openStartPage();
    window.tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.tabs));
    QTest::qWait(500);
    QVERIFY(!host.isLoadingStarted());
    QVERIFY(!isLoaded(module));
    QCOMPARE(m_server.requestedPaths().count(QStringLiteral("/start.html")), requestsBefore);

    QSignalSpy ready(&host, &app::BrowserHost::paneReady);
    host.setWanted(true);
    QVERIFY(ready.wait(LoadTimeout));
    QVERIFY(isLoaded(module));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestedPaths().count(QStringLiteral("/start.html")), requestsBefore + 1,
                              LoadTimeout);
    m_server.release(QStringLiteral("/start.html"));
    m_server.hold(QStringLiteral("/start.html"));
}

void BrowserHostTest::startPageIsRequestedAtStartUpWithoutWaiting()
{
    const QString start = m_server.url(QStringLiteral("/start.html"));
    app::BrowserHost::setModulePath(QStringLiteral(LARKSPIRE_BROWSER_MODULE));
    app::BrowserHost::setStartPageAddress(start);

    const qsizetype requestsAtStart = m_server.requestedPaths().count(QStringLiteral("/start.html"));
    Window window;
    app::BrowserHost host(window.sheet);
    QSignalSpy ready(&host, &app::BrowserHost::paneReady);
    host.openStartPage();
    // Nothing is loaded before the window is on screen.
    QVERIFY(!host.isPaneReady());
    QCOMPARE(host.pendingAddress(), start);

    window.tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.tabs));
    QVERIFY(ready.wait(LoadTimeout));
    QVERIFY(host.pendingAddress().isEmpty());
    QWidget *pane = host.paneWidget();
    QVERIFY(pane);
    QVERIFY(window.sheet->isAncestorOf(pane));
    QCOMPARE(window.tabs.currentWidget(), window.editor);

    // The page is requested and half sent; the editor takes typing meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestedPaths().count(QStringLiteral("/start.html")) > requestsAtStart,
                             LoadTimeout);
    auto *address = pane->findChild<QComboBox *>(QStringLiteral("addressBox"));
    QVERIFY(address);
    QTRY_COMPARE(address->currentText(), start);
    window.editor->setFocus();
    QTest::keyClicks(window.editor, QStringLiteral("typed"));
    QCOMPARE(window.editor->text(), QStringLiteral("typed"));

    // A second request goes straight to the pane.
    const qsizetype requestsBefore = m_server.requestedPaths().count(QStringLiteral("/start.html"));
    host.openStartPage();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestedPaths().count(QStringLiteral("/start.html")), requestsBefore + 1,
                              LoadTimeout);
    m_server.release(QStringLiteral("/start.html"));
}

void BrowserHostTest::menuShortcutsReachThePaneBuiltLater()
{
    app::BrowserHost::setModulePath(QStringLiteral(LARKSPIRE_BROWSER_MODULE));
    Window window;
    // A key the address box would otherwise take for itself, on every platform.
    auto *paste = new QAction(&window.tabs);
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    window.tabs.addAction(paste);
    QSignalSpy triggered(paste, &QAction::triggered);
    QApplication::clipboard()->setText(QStringLiteral("/pasted"));
    app::BrowserHost host(window.sheet);
    QSignalSpy ready(&host, &app::BrowserHost::paneReady);
    // Set, as the main window does, before the pane exists.
    host.setMenuShortcuts({paste->shortcut()});
    window.tabs.show();
    window.tabs.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.tabs));
    QVERIFY(ready.wait(LoadTimeout));

    window.tabs.setCurrentWidget(window.sheet);
    auto *address = host.paneWidget()->findChild<QComboBox *>(QStringLiteral("addressBox"));
    QVERIFY(address);
    address->setEditText(QStringLiteral("http://127.0.0.1/kept"));
    address->setFocus();
    QTRY_VERIFY(address->hasFocus());
    QTest::keyClick(address, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(address->currentText(), QStringLiteral("http://127.0.0.1/kept"));
}

// Putting the web view into a window that is on screen must not re-create
// the window's native window: keys typed meanwhile would be lost. Nor may
// the window change to an OpenGL surface, through which every repaint of
// the editor would then be composed. Only a platform that can compose
// through OpenGL could do either; elsewhere the test has nothing to watch
// (CTest runs it under Xvfb as well).
void BrowserHostTest::windowIsNotRecreatedWhenThePaneIsBuilt()
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("wayland"))
        QSKIP("windows of this platform never change to an OpenGL surface");
    const QString start = m_server.url(QStringLiteral("/start.html"));
    app::BrowserHost::setModulePath(QStringLiteral(LARKSPIRE_BROWSER_MODULE));
    app::BrowserHost::setStartPageAddress(start);

    Window window;
    app::BrowserHost host(window.sheet);
    QSignalSpy ready(&host, &app::BrowserHost::paneReady);
    host.openStartPage();
    window.tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.tabs));
    const QPointer<QWindow> handle = window.tabs.windowHandle();
    const WId nativeWindow = handle->winId();
    SurfaceWatch surfaces;
    handle->installEventFilter(&surfaces);

    QVERIFY(ready.wait(LoadTimeout));
    // The view has its page by now, and with it the widget it draws with.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestedPaths().contains(QStringLiteral("/start.html")), LoadTimeout);
    window.tabs.setCurrentWidget(window.sheet);
    QVERIFY(QTest::qWaitForWindowExposed(&window.tabs));

    QCOMPARE(surfaces.destroyed, 0);
    QCOMPARE(window.tabs.windowHandle(), handle.data());
    QCOMPARE(handle->winId(), nativeWindow);
    QCOMPARE(handle->surfaceType(), QSurface::RasterSurface);
    m_server.release(QStringLiteral("/start.html"));
    m_server.hold(QStringLiteral("/start.html"));
}

QTEST_MAIN(BrowserHostTest)
#include "BrowserHostTest.moc"
