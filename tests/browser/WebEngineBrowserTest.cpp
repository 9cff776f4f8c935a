// The browser pane over the real web engine, against pages served on
// 127.0.0.1 by the test itself.

#include "LocalHttpServer.h"
#include "support/DialogTestSupport.h"

#include "browser/AddressBox.h"
#include "browser/BrowserPane.h"
#include "browser/TypedAddressHistory.h"
#include "browser/WebEngineBrowser.h"

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {

// Milliseconds, so 30 seconds. It is a ceiling and not a delay: the waits that take it end as soon
// as their condition holds, so a large value costs time only when a test fails.
constexpr int LoadTimeout = 30000;

// Text of the status strip's second section, since header sections count from 0. It is read from
// the model and not from the painted strip, so it does not depend on a repaint.
QString section1(const browser::BrowserPane &pane)
{
    return pane.statusStrip->model()->headerData(1, Qt::Horizontal).toString();
}

} // namespace

// Each test function, and each data row, gets a new window, pane and engine from init() and loses
// them in cleanup(), so page, session history and title start afresh. The server with its pages
// and the typed-address history live as long as the fixture. Tests drive the pane by real mouse
// clicks or navigate(), then compare the engine's state, the address box, the status strip and the
// server's record of requests.
class WebEngineBrowserTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void goLoadsTheAddressWithoutListingIt();
    void goResolvesAnAddressWithoutScheme();
    void goWithBlankAddressLoadsNothing();
    void clickedLinkShowsInBoxAndSection1();
    void frameShowsInBoxAndSection1();
    void linkForNewWindowOpensHere();
    void newWindowRequestForDataAddressIsRefused();
    void linkWithinThePageShowsInBoxAndSection1();
    void backAndForwardThroughHistory();
    void backOrForwardWithNoPageShowsErrorBox_data();
    void backOrForwardWithNoPageShowsErrorBox();
    void progressIsSeenAndEndsAtOne();
    void userAgentNamesTheBrowser();
    void engineSpeaksRussian();
    void scriptErrorsAreNotShown();

private:
    // Sends the pane's Go with `address` in the box and waits for the load.
    bool go(const QString &address);
    // Runs `start`, then waits for the engine's next loadFinished. The result only says that the
    // signal came in time; its success flag is not looked at, so a failed load also gives true.
    bool waitForLoad(const std::function<void()> &start);
    void clickLink(QPoint at = QPoint(50, 50));

    LocalHttpServer m_server;
    // One history is handed to every pane in turn, so an entry added by one test would be seen by
    // the later ones. Being declared before m_window, it also outlives the pane that points to it.
    browser::TypedAddressHistory m_history;
    std::unique_ptr<QWidget> m_window;
    // A child of m_window, which deletes it. The pointer is good only between init() and
    // cleanup().
    browser::BrowserPane *m_pane = nullptr;
    browser::WebEngineBrowser *m_engine = nullptr;
};

void WebEngineBrowserTest::initTestCase()
{
    // A failure here stops the run before any test function, as no test can do without the server.
    QVERIFY(m_server.start());
    // The title turns to "ready" once the page has been drawn and takes clicks.
    m_server.addPage(QStringLiteral("/links.html"),
                     "<html><head><title>Ссылки</title></head><body>"
                     "<script>requestAnimationFrame(() => requestAnimationFrame(() => "
                     "document.title = 'ready'))</script>"
                     "<a id='next' href='/target.html' style='display:block;width:300px;height:200px'>next</a>"
                     "</body></html>");
    // The link fills a 300 by 200 block at the top of the page, so the default click at (50, 50)
    // lands on it whatever font is used. /links.html has the same layout without the target
    // attribute.
    m_server.addPage(QStringLiteral("/new-window.html"),
                     "<html><head><title>Окно</title></head><body>"
                     "<script>requestAnimationFrame(() => requestAnimationFrame(() => "
                     "document.title = 'ready'))</script>"
                     "<a href='/target.html' target='_blank' style='display:block;width:300px;height:200px'>new</a>"
                     "</body></html>");
    // Two links that ask for a new window, one above the other: a data:
    // address first, then an ordinary page whose load shows that the first
    // request has been dealt with.
    m_server.addPage(QStringLiteral("/window-data.html"),
                     "<html><head><title>Окна</title></head><body style='margin:0'>"
                     "<script>requestAnimationFrame(() => requestAnimationFrame(() => "
                     "document.title = 'ready'))</script>"
                     "<a href='data:text/html,<title>data page</title>data page' target='_blank' "
                     "style='display:block;width:300px;height:100px'>data</a>"
                     "<a href='/target.html' target='_blank' style='display:block;width:300px;height:100px'>target</a>"
                     "</body></html>");
    // The 3000 pixel block puts the second section far below the 500 pixel window, so following
    // the link has to scroll.
    m_server.addPage(QStringLiteral("/sections.html"),
                     "<html><head><title>Разделы</title></head><body style='margin:0'>"
                     "<script>requestAnimationFrame(() => requestAnimationFrame(() => "
                     "document.title = 'ready'))</script>"
                     "<a href='#sec2' style='display:block;width:300px;height:200px'>to section 2</a>"
                     "<div style='height:3000px'>section 1</div><h2 id='sec2'>section 2</h2></body></html>");
    m_server.addPage(QStringLiteral("/target.html"),
                     "<html><head><title>Цель</title></head><body>target</body></html>");
    // The outer page and its frame have different addresses, which lets a test tell whose address
    // the pane is showing.
    m_server.addPage(QStringLiteral("/frame.html"),
                     "<html><body><p>outer</p><iframe src='/inner.html'></iframe></body></html>");
    m_server.addPage(QStringLiteral("/inner.html"), "<html><body>inner</body></html>");
    m_server.addPage(QStringLiteral("/slow.html"),
                     "<html><body><p>" + QByteArray(64 * 1024, 'x') + "</p></body></html>");
    // Held from the start, so that a load of this page stays unfinished until the test calls
    // release().
    m_server.hold(QStringLiteral("/slow.html"));
    // Two separate script elements: an uncaught error ends only the script it occurs in, so the
    // second can still set the title.
    m_server.addPage(QStringLiteral("/error.html"), "<html><body><script>undefinedFunction();</script>"
                                                    "<script>document.title = 'went on';</script></body></html>");
}

void WebEngineBrowserTest::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(825, 500);
    m_engine = new browser::WebEngineBrowser;
    // The window becomes the pane's parent here, and that is what frees the pane in cleanup().
    m_pane = new browser::BrowserPane(m_engine, &m_history, m_window.get());
    // The window has no layout, so the pane must be given its size by hand.
    m_pane->resize(m_window->size());
    m_window->show();
    // Clicks need a window that is really on screen; without this wait the first one could come
    // too early.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void WebEngineBrowserTest::cleanup()
{
    m_window.reset();
}

bool WebEngineBrowserTest::waitForLoad(const std::function<void()> &start)
{
    // The spy is connected before `start` runs, so nothing emitted from then on is missed. wait()
    // counts only signals that arrive after it is called, so `start` should set the load off and
    // not wait for its end.
    QSignalSpy finished(m_engine, &browser::BrowserEngine::loadFinished);
    start();
    return finished.wait(LoadTimeout);
}

bool WebEngineBrowserTest::go(const QString &address)
{
    // Sets the text without pressing Enter, so the address counts as shown in the box and not as
    // entered there.
    m_pane->addressBox->setEditText(address);
    return waitForLoad([this] { QTest::mouseClick(m_pane->goButton, Qt::LeftButton); });
}

// A click of the member's: the engine skips entries that a page added without
// a user gesture when going back, so a script's click() would not do.
void WebEngineBrowserTest::clickLink(QPoint at)
{
    // Works only on pages whose script sets the title to "ready"; on others it fails after the
    // timeout. A second click on the same page passes at once.
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->title(), QStringLiteral("ready"), LoadTimeout);
    // The web view does not take mouse input itself. Its focus proxy is the inner widget that
    // passes events to the page, so a click sent to the view would not reach the link.
    QWidget *surface = m_engine->webView()->focusProxy();
    QVERIFY(surface);
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
}

void WebEngineBrowserTest::goLoadsTheAddressWithoutListingIt()
{
    const QString address = m_server.url(QStringLiteral("/target.html"));
    QVERIFY(go(address));
    QCOMPARE(m_engine->url().toString(), address);
    QVERIFY(m_server.requestedPaths().contains(QStringLiteral("/target.html")));
    QCOMPARE(m_pane->addressBox->currentText(), address);
    // Only addresses entered in the box join its list.
    QCOMPARE(m_pane->addressBox->findText(address), -1);
    QVERIFY(m_history.addresses().isEmpty());
    // The title reaches the pane separately from the end of the load, hence the retry.
    QTRY_COMPARE(m_pane->addressBox->toolTip(), QStringLiteral("Цель"));
}

void WebEngineBrowserTest::goResolvesAnAddressWithoutScheme()
{
    const QString address = m_server.url(QStringLiteral("/target.html"));
    QVERIFY(go(address.mid(QStringLiteral("http://").size())));
    QCOMPARE(m_engine->url().toString(), address);
}

void WebEngineBrowserTest::goWithBlankAddressLoadsNothing()
{
    // Watches both the blank Go and the real one. Nothing can be awaited for a navigation that
    // should not happen, so the real one serves as the marker: had the blank one been announced,
    // it would stand first in the list.
    QSignalSpy announced(m_engine, &browser::BrowserEngine::beforeNavigate);
    m_pane->addressBox->setEditText(QStringLiteral("   "));
    QTest::mouseClick(m_pane->goButton, Qt::LeftButton);
    // The next navigation announced is the one that follows, not the blank one.
    const QString address = m_server.url(QStringLiteral("/target.html"));
    QVERIFY(go(address));
    // first() on an empty list is undefined, so this check has to come before it.
    QVERIFY(!announced.isEmpty());
    QCOMPARE(announced.first().first().toUrl().toString(), address);
}

void WebEngineBrowserTest::clickedLinkShowsInBoxAndSection1()
{
    QVERIFY(go(m_server.url(QStringLiteral("/links.html"))));
    // Created after the first page is in, so the first entry belongs to the click and not to go().
    QSignalSpy announced(m_engine, &browser::BrowserEngine::beforeNavigate);
    QVERIFY(waitForLoad([this] { clickLink(); }));
    const QString target = m_server.url(QStringLiteral("/target.html"));
    QVERIFY(!announced.isEmpty());
    QCOMPARE(announced.first().first().toUrl().toString(), target);
    QCOMPARE(m_pane->addressBox->currentText(), target);
    QCOMPARE(section1(*m_pane), target);
}

void WebEngineBrowserTest::frameShowsInBoxAndSection1()
{
    QSignalSpy announced(m_engine, &browser::BrowserEngine::beforeNavigate);
    QVERIFY(waitForLoad([this] { m_pane->navigate(m_server.url(QStringLiteral("/frame.html"))); }));
    // The outer page's loadFinished alone does not show that the frame's address has been
    // reported, so the request and the section text are both polled.
    QTRY_VERIFY(m_server.requestedPaths().contains(QStringLiteral("/inner.html")));
    const QString inner = m_server.url(QStringLiteral("/inner.html"));
    QTRY_COMPARE(section1(*m_pane), inner);
    QCOMPARE(m_pane->addressBox->currentText(), inner);
    // The page itself is announced before its frame, though the frame's address is the one left in
    // the box.
    QCOMPARE(announced.first().first().toUrl().toString(), m_server.url(QStringLiteral("/frame.html")));
}

void WebEngineBrowserTest::linkForNewWindowOpensHere()
{
    QVERIFY(go(m_server.url(QStringLiteral("/new-window.html"))));
    // The spy listens to this pane's engine, so a page opened anywhere else would end in a timeout
    // here.
    QVERIFY(waitForLoad([this] { clickLink(); }));
    QCOMPARE(m_engine->url().toString(), m_server.url(QStringLiteral("/target.html")));
    // Hidden top-level widgets are allowed, as Qt may keep some of its own; only a second visible
    // window fails.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(window == m_window.get() || !window->isVisible());
}

void WebEngineBrowserTest::newWindowRequestForDataAddressIsRefused()
{
    QVERIFY(go(m_server.url(QStringLiteral("/window-data.html"))));
    // Set up before the first click, so it covers both requests for a new window.
    QSignalSpy announced(m_engine, &browser::BrowserEngine::beforeNavigate);
    clickLink(QPoint(50, 50));
    // With no body margin the links fill y 0 to 100 and 100 to 200, so y = 50 hits the data link
    // and y = 150 the ordinary one.
    QVERIFY(waitForLoad([this] { clickLink(QPoint(50, 150)); }));

    QCOMPARE(m_engine->url().toString(), m_server.url(QStringLiteral("/target.html")));
    QTRY_COMPARE(m_engine->title(), QStringLiteral("Цель"));
    for (const QList<QVariant> &navigation : announced)
        QVERIFY2(navigation.first().toUrl().scheme() != QLatin1String("data"),
                 qPrintable(navigation.first().toUrl().toString()));
    // The session history is checked as well, since it would show a data page that was visited
    // without being announced.
    const QList<QWebEngineHistoryItem> visited = m_engine->webView()->history()->items();
    for (const QWebEngineHistoryItem &item : visited)
        QVERIFY2(item.url().scheme() != QLatin1String("data"), qPrintable(item.url().toString()));
}

void WebEngineBrowserTest::linkWithinThePageShowsInBoxAndSection1()
{
    const QString address = m_server.url(QStringLiteral("/sections.html"));
    QVERIFY(go(address));
    // Counted after the load, so any further request for the page can only come from the click.
    const qsizetype requests = m_server.requestedPaths().count(QStringLiteral("/sections.html"));
    // No loadFinished is awaited for a jump within the page; the status strip is polled for the
    // new address instead.
    clickLink();
    const QString section2 = address + QStringLiteral("#sec2");
    QTRY_COMPARE_WITH_TIMEOUT(section1(*m_pane), section2, LoadTimeout);
    QCOMPARE(m_pane->addressBox->currentText(), section2);
    QCOMPARE(m_engine->url().toString(), section2);
    // The page scrolled; it was not loaded again.
    QCOMPARE(m_server.requestedPaths().count(QStringLiteral("/sections.html")), requests);
}

void WebEngineBrowserTest::backAndForwardThroughHistory()
{
    const QString links = m_server.url(QStringLiteral("/links.html"));
    const QString target = m_server.url(QStringLiteral("/target.html"));
    QVERIFY(go(links));
    // This has to be the real click of clickLink(), otherwise Back could skip the first page.
    QVERIFY(waitForLoad([this] { clickLink(); }));
    QCOMPARE(m_engine->url().toString(), target);

    QVERIFY(waitForLoad([this] { QTest::mouseClick(m_pane->backButton, Qt::LeftButton); }));
    QCOMPARE(m_engine->url().toString(), links);
    QCOMPARE(m_pane->addressBox->currentText(), links);
    QCOMPARE(section1(*m_pane), links);

    // Hiding the tab keeps the page and the history.
    m_window->hide();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_engine->url().toString(), links);
    // The address alone would also match a page loaded anew; a surviving forward entry shows that
    // the history was kept.
    QVERIFY(m_engine->canGoForward());

    QVERIFY(waitForLoad([this] { QTest::mouseClick(m_pane->forwardButton, Qt::LeftButton); }));
    QCOMPARE(m_engine->url().toString(), target);
    QCOMPARE(m_pane->addressBox->currentText(), target);
    QVERIFY(m_engine->canGoBack());
}

void WebEngineBrowserTest::backOrForwardWithNoPageShowsErrorBox_data()
{
    // The strings are object names, by which the test finds the buttons inside the pane.
    QTest::addColumn<QString>("button");

    QTest::newRow("Back") << "backButton";
    QTest::newRow("Forward") << "forwardButton";
}

void WebEngineBrowserTest::backOrForwardWithNoPageShowsErrorBox()
{
    QFETCH(QString, button);
    const QString address = m_server.url(QStringLiteral("/target.html"));
    // One loaded page gives a history of one entry, so there is nothing to go to in either
    // direction.
    QVERIFY(go(address));

    QString text;
    const auto click = [&] { QTest::mouseClick(m_pane->findChild<QToolButton *>(button), Qt::LeftButton); };
    // The handler works on the box while it is open: it copies the text, then presses OK. The text
    // must be copied first, as the box may be gone after the click. A failed QVERIFY inside leaves
    // only the handler, and the checks below still run.
    const ModalOutcome outcome = withModal(click, [&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    QVERIFY(outcome.shown);
    // Shows that the box went away through its own OK button.
    QVERIFY(!outcome.closedByForce);
    QCOMPARE(text, QStringLiteral("Неопознанная ошибка."));
    // The refused command must leave the page and its history as they were.
    QCOMPARE(m_engine->url().toString(), address);
    QVERIFY(!m_engine->canGoBack());
    QVERIFY(!m_engine->canGoForward());
}

void WebEngineBrowserTest::progressIsSeenAndEndsAtOne()
{
    QSignalSpy finished(m_engine, &browser::BrowserEngine::loadFinished);
    QSignalSpy readTexts(m_pane, &browser::BrowserPane::readTextChanged);
    m_pane->navigate(m_server.url(QStringLiteral("/slow.html")));
    // The page is in, one picture is held back: the download is under way.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestedPaths().contains(QStringLiteral("/slow.html")), LoadTimeout);
    // 1 is the bar's value at rest and 100 its full length, so neither proves progress: 1 and 100
    // fail, 40 passes.
    QTRY_VERIFY_WITH_TIMEOUT(m_pane->progressBar->value() > 1 && m_pane->progressBar->value() < 100, LoadTimeout);
    // Checked before release(), to show that the values above were seen during the load and not
    // after it.
    QVERIFY(finished.isEmpty());
    QVERIFY(!readTexts.isEmpty());
    QVERIFY(m_pane->readText().startsWith(QStringLiteral("Прочитано ")));

    m_server.release(QStringLiteral("/slow.html"));
    QVERIFY(finished.wait(LoadTimeout));
    // After the load the bar goes back to its resting value of 1, not to 0 or 100.
    QCOMPARE(m_pane->progressBar->value(), 1);
    // Restores the state set in initTestCase(), which runs only once.
    m_server.hold(QStringLiteral("/slow.html"));
}

void WebEngineBrowserTest::userAgentNamesTheBrowser()
{
    QVERIFY(go(m_server.url(QStringLiteral("/target.html"))));
    const auto requests = m_server.requests();
    QVERIFY(!requests.isEmpty());
    const QString userAgent = QString::fromLatin1(requests.last().userAgent);
    // "[^)]*" cannot pass a closing bracket, so the browser's name must be the last item of the
    // first bracketed part, with a space after it. The same name further along the string would
    // not match.
    static const QRegularExpression platformPart(QStringLiteral("^Mozilla/5\\.0 \\([^)]*; Quorvex Browser\\) "));
    QVERIFY2(platformPart.match(userAgent).hasMatch(), qPrintable(userAgent));
}

// The engine's own page for an address that cannot be reached, and the
// languages asked of the sites, are Russian whatever the desktop's language.
void WebEngineBrowserTest::engineSpeaksRussian()
{
    QVERIFY(go(m_server.url(QStringLiteral("/target.html"))));
    const QByteArray acceptLanguage = m_server.requests().last().acceptLanguage;
    // Russian must be the first choice: "ru-RU,ru;q=0.9" passes, "en-US,ru;q=0.9" does not. The
    // header is printed on failure.
    QVERIFY2(acceptLanguage.startsWith("ru"), acceptLanguage.constData());

    // A port that was just free refuses the connection.
    QTcpServer closed;
    // Port 0 lets the system pick a free port; closing the socket then leaves nobody listening on
    // it.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    // waitForLoad() is not used here because the signal's success flag is needed, and it must be
    // false.
    QSignalSpy finished(m_engine, &browser::BrowserEngine::loadFinished);
    m_pane->navigate(unreachable);
    QVERIFY(finished.wait(LoadTimeout));
    QCOMPARE(finished.first().first().toBool(), false);

    // The page's text arrives later, maybe after this function has returned.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]{4,}"));
    // Shared with the callbacks, so the string stays alive for one that runs after the test has
    // ended. A captured reference to a local would dangle.
    const auto shown = std::make_shared<QString>();
    const auto readText = [this, shown] {
        m_engine->webView()->page()->toPlainText([shown](const QString &text) { *shown = text; });
    };
    readText();
    // When the text so far has no run of four Cyrillic letters, the comma expression asks for it
    // again and yields false, so polling goes on. Each round thus tests the answer to an earlier
    // request.
    QTRY_VERIFY_WITH_TIMEOUT(cyrillic.match(*shown).hasMatch() || (readText(), false), LoadTimeout);
}

void WebEngineBrowserTest::scriptErrorsAreNotShown()
{
    QVERIFY(waitForLoad([this] { m_pane->navigate(m_server.url(QStringLiteral("/error.html"))); }));
    // The script after the failing one ran, and no window came up.
    QTRY_COMPARE(m_engine->title(), QStringLiteral("went on"));
    // Checked after the title has changed, when the failing script has already run.
    QVERIFY(!QApplication::activeModalWidget());
}

// Written out in place of QTEST_MAIN because the attribute has to be set before the application
// object exists; set later, it has no effect.
int main(int argc, char **argv)
{
    // The web engine, linked in here, wants the shared OpenGL context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkspire Page Editor"));
    WebEngineBrowserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WebEngineBrowserTest.moc"
