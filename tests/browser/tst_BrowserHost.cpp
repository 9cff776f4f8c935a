// The browser tab as the editor gets it: the browser library loaded after
// the window is on screen, the start page requested at start-up, and the
// editor taking typing before that page has loaded.

#include "LocalHttpServer.h"

#include "app/BrowserHost.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// In milliseconds. The waits that use it end as soon as their condition holds, so the full half
// minute passes only when a test is about to fail.
constexpr int LoadTimeout = 30000;

// A stand-in for the main window: an editor tab in front, the browser tab behind.
struct Window {
    // Held by value, while the two pages are heap objects: addTab() makes the tab widget their
    // parent, so its destructor deletes them and nothing here needs a delete.
    QTabWidget tabs;
    QLineEdit *editor = new QLineEdit;
    QWidget *sheet = new QWidget;

    Window()
    {
        // The first tab added to an empty QTabWidget becomes the current one, so this order puts
        // the editor in front and leaves the sheet hidden.
        tabs.addTab(editor, QStringLiteral("Редактор"));
        tabs.addTab(sheet, QStringLiteral("Браузер"));
        tabs.resize(825, 500);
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
    void missingLibraryLeavesANoteAndTheEditorWorking();
    void startPageIsRequestedAtStartUpWithoutWaiting();

private:
    LocalHttpServer m_server;
};

void BrowserHostTest::initTestCase()
{
    // Sends QStandardPaths to test folders, so that a run does not touch the user's own settings
    // or data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.start());
    m_server.addPage(QStringLiteral("/start.html"),
                     "<html><head><title>Start</title></head><body>" + QByteArray(4096, 'x') + "</body></html>");
    // Stays held until release() at the end of the last test, so the typing there happens while
    // the page is still unfinished.
    m_server.hold(QStringLiteral("/start.html"));
}

// Qt Test calls this after each test function, even a failed one. The module path is static and
// would otherwise carry the nonexistent library into the next test.
void BrowserHostTest::cleanup()
{
    app::BrowserHost::setModulePath(QString());
}

void BrowserHostTest::libraryIsBesideTheEditor()
{
    // Only the file name comes from the default path; the folder is the build's editor directory,
    // a string literal joined to "/" by the preprocessor's text.
    const QString beside = QStringLiteral(LARKSPIRE_EDITOR_DIR "/") + QFileInfo(app::BrowserHost::defaultModulePath()).fileName();
    QVERIFY2(QFileInfo::exists(beside), qPrintable(beside));
}

void BrowserHostTest::missingLibraryLeavesANoteAndTheEditorWorking()
{
    app::BrowserHost::setModulePath(QStringLiteral("/nonexistent/liblarkspire-browser.so"));
    Window window;
    app::BrowserHost host(window.sheet);
    QSignalSpy failed(&host, &app::BrowserHost::loadFailed);
    host.openStartPage();
    window.tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.tabs));
    QVERIFY(failed.wait(LoadTimeout));

    QVERIFY(!host.isPaneReady());
    QVERIFY(!host.errorString().isEmpty());
    auto *note = window.sheet->findChild<QLabel *>(QStringLiteral("BrowserUnavailable"));
    QVERIFY(note);
    QVERIFY(note->text().contains(host.errorString()));
    // Asking again after the failure has to be harmless: the editor must still take the keys sent
    // below.
    host.openStartPage();

    window.editor->setFocus();
    QTest::keyClicks(window.editor, QStringLiteral("abc"));
    QCOMPARE(window.editor->text(), QStringLiteral("abc"));
}

void BrowserHostTest::startPageIsRequestedAtStartUpWithoutWaiting()
{
    const QString start = m_server.url(QStringLiteral("/start.html"));
    app::BrowserHost::setModulePath(QStringLiteral(LARKSPIRE_BROWSER_MODULE));
    app::BrowserHost::setStartPageAddress(start);

    Window window;
    app::BrowserHost host(window.sheet);
    QSignalSpy ready(&host, &app::BrowserHost::paneReady);
    host.openStartPage();
    // Nothing is loaded before the window is on screen.
    QVERIFY(!host.isPaneReady());
    // The address waits in the host until the pane exists; once paneReady has come, it must have
    // been handed over and be empty.
    QCOMPARE(host.pendingAddress(), start);

    window.tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.tabs));
    QVERIFY(ready.wait(LoadTimeout));
    QVERIFY(host.pendingAddress().isEmpty());
    QWidget *pane = host.paneWidget();
    QVERIFY(pane);
    QVERIFY(window.sheet->isAncestorOf(pane));
    // The browser loads behind the editor and must not bring its own tab forward.
    QCOMPARE(window.tabs.currentWidget(), window.editor);

    // The page is requested and half sent; the editor takes typing meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestedPaths().contains(QStringLiteral("/start.html")), LoadTimeout);
    auto *address = pane->findChild<QComboBox *>(QStringLiteral("IEAddress1"));
    QVERIFY(address);
    QTRY_COMPARE(address->currentText(), start);
    window.editor->setFocus();
    QTest::keyClicks(window.editor, QStringLiteral("typed"));
    QCOMPARE(window.editor->text(), QStringLiteral("typed"));

    // A second request goes straight to the pane.
    const qsizetype requestsBefore = m_server.requestedPaths().count(QStringLiteral("/start.html"));
    // The server's list keeps repeated paths, so the count shows a new request: one before this
    // call must become two.
    host.openStartPage();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestedPaths().count(QStringLiteral("/start.html")), requestsBefore + 1, LoadTimeout);
    m_server.release(QStringLiteral("/start.html"));
}

QTEST_MAIN(BrowserHostTest)
#include "tst_BrowserHost.moc"
