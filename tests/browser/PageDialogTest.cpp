// What a page's alert(), confirm() and prompt() do to the window: the pane,
// over the real web engine, beside an editor, against pages served on
// 127.0.0.1 by the test itself. No box may be modal, the editor keeps the
// keys, and the page's words show in a bar of the pane only while it shows.

#include "LocalHttpServer.h"

#include "browser/BrowserPane.h"
#include "browser/TypedAddressHistory.h"
#include "browser/WebEngineBrowser.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include <memory>

namespace {

constexpr int LoadTimeout = 30000;

// Counts the modal windows that come up and closes each one after a while,
// as a member would, so that a test facing one goes on and fails instead of
// hanging in it.
class ModalWatch : public QObject
{
public:
    ModalWatch()
    {
        connect(&m_poll, &QTimer::timeout, this, &ModalWatch::poll);
        m_poll.start(5);
    }

    int seen = 0;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal != m_current) {
            m_current = modal;
            ++seen;
            m_shownFor.restart();
        } else if (m_shownFor.hasExpired(200)) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }

    QTimer m_poll;
    QPointer<QWidget> m_current;
    QElapsedTimer m_shownFor;
};

// The main window in small: the editor, and beside it the browser tab's
// sheet holding the pane. Hiding the sheet is what switching tabs does.
struct Window {
    QWidget window;
    QPlainTextEdit *editor = new QPlainTextEdit;
    QWidget *sheet = new QWidget;
    QAction *save = new QAction(&window);
    browser::WebEngineBrowser *engine = new browser::WebEngineBrowser;
    browser::BrowserPane *pane;

    explicit Window(browser::TypedAddressHistory *history)
        : pane(new browser::BrowserPane(engine, history))
    {
        auto *row = new QHBoxLayout(&window);
        row->addWidget(editor, 1);
        row->addWidget(sheet, 2);
        auto *sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        sheetLayout->addWidget(pane);
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        window.addAction(save);
        window.resize(1200, 600);
    }

    QWidget *bar() const { return pane->findChild<QWidget *>(QStringLiteral("pageMessageBar")); }
    QString barText() const
    {
        auto *label = pane->findChild<QLabel *>(QStringLiteral("pageMessageText"));
        return label ? label->text() : QString();
    }
    QToolButton *stopButton() const { return pane->findChild<QToolButton *>(QStringLiteral("stopPageMessages")); }
    bool barShown() const { return bar() && bar()->isVisible(); }
    bool stopOffered() const { return stopButton() && stopButton()->isVisible(); }
};

// A page that asks again each time it has its answer, and puts the number of
// its questions and the latest answer in its title.
QByteArray askingPage(const QByteArray &call)
{
    return "<html><head><title>0</title></head><body><script>"
           "let n = 0;"
           "function ask() { ++n; const answer = " + call + "; document.title = n + ' ' + answer; setTimeout(ask, 0); }"
           "ask();"
           "</script></body></html>";
}

} // namespace

class PageDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void askingPageNeitherBlocksNorTakesTheKeys_data();
    void askingPageNeitherBlocksNorTakesTheKeys();
    void stopOfferComesWithTheSecondBoxAndLastsForThePage_data();
    void stopOfferComesWithTheSecondBoxAndLastsForThePage();
    void hiddenPaneShowsOnlyTheLatestMessageWhenShown();
    void pageThatAsksBeforeLeavingIsLeft();

private:
    bool load(const QString &path);
    // Runs the on-demand page's ask(kind, text) and waits for its answer.
    bool ask(const QString &kind, const QString &text);
    // The number of questions an asking page has put, from its title.
    int questions() const { return m_window->engine->title().section(QLatin1Char(' '), 0, 0).toInt(); }

    LocalHttpServer m_server;
    browser::TypedAddressHistory m_history;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<ModalWatch> m_modals;
};

void PageDialogTest::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.addPage(QStringLiteral("/alert.html"), askingPage("alert('Вопрос ' + n)"));
    m_server.addPage(QStringLiteral("/confirm.html"), askingPage("confirm('Вопрос ' + n)"));
    m_server.addPage(QStringLiteral("/prompt.html"), askingPage("prompt('Вопрос ' + n, 'да')"));
    m_server.addPage(QStringLiteral("/on-demand.html"),
                     "<html><body><script>"
                     "function ask(kind, text) { return String(window[kind](text)); }"
                     "</script></body></html>");
    m_server.addPage(QStringLiteral("/leave.html"),
                     "<html><head><title>Уход</title></head><body>"
                     "<script>requestAnimationFrame(() => requestAnimationFrame(() => "
                     "document.title = 'ready'));"
                     "addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = 'stay'; });"
                     "</script><div style='width:300px;height:200px'>stay</div></body></html>");
    m_server.addPage(QStringLiteral("/target.html"), "<html><head><title>Цель</title></head><body>target</body></html>");
}

void PageDialogTest::init()
{
    m_modals = std::make_unique<ModalWatch>();
    m_window = std::make_unique<Window>(&m_history);
    m_window->window.show();
    m_window->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_window->window));
    m_window->editor->setFocus();
}

void PageDialogTest::cleanup()
{
    m_window.reset();
    m_modals.reset();
}

bool PageDialogTest::load(const QString &path)
{
    QSignalSpy finished(m_window->engine, &browser::BrowserEngine::loadFinished);
    m_window->pane->navigate(m_server.url(path));
    return finished.wait(LoadTimeout);
}

bool PageDialogTest::ask(const QString &kind, const QString &text)
{
    bool answered = false;
    m_window->engine->webView()->page()->runJavaScript(
        QStringLiteral("ask('%1', '%2')").arg(kind, text), [&answered](const QVariant &) { answered = true; });
    return QTest::qWaitFor([&] { return answered; }, LoadTimeout);
}

void PageDialogTest::askingPageNeitherBlocksNorTakesTheKeys_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("shown");  // the bar's text starts so
    QTest::addColumn<QString>("answer"); // what the page got

    QTest::newRow("alert") << "/alert.html" << "Страница сообщает: Вопрос " << "undefined";
    QTest::newRow("confirm") << "/confirm.html" << "Страница просит подтверждения: Вопрос " << "false";
    QTest::newRow("prompt") << "/prompt.html" << "Страница просит ввести текст: Вопрос " << "null";
}

void PageDialogTest::askingPageNeitherBlocksNorTakesTheKeys()
{
    QFETCH(QString, page);
    QFETCH(QString, shown);
    QFETCH(QString, answer);
    Window &window = *m_window;
    QSignalSpy saved(window.save, &QAction::triggered);
    window.pane->navigate(m_server.url(page));
    QTRY_VERIFY_WITH_TIMEOUT(questions() >= 2, LoadTimeout);

    // Each key goes to the window, as the window system sends it, while the
    // page is asking.
    const QByteArray typed = "the member keeps typing";
    for (char key : typed) {
        const int asked = questions();
        QTRY_VERIFY_WITH_TIMEOUT(questions() > asked, LoadTimeout);
        QTest::keyClick(window.window.windowHandle(), key);
    }
    QTest::keyClick(window.window.windowHandle(), Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(window.editor->toPlainText(), QString::fromLatin1(typed));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(m_modals->seen, 0);
    QCOMPARE(QApplication::focusWidget(), window.editor);
    QVERIFY(window.barShown());
    QVERIFY2(window.barText().startsWith(shown), qPrintable(window.barText()));
    QVERIFY(window.stopOffered());
    QVERIFY2(window.engine->title().endsWith(QLatin1Char(' ') + answer), qPrintable(window.engine->title()));

    // The member's click on the stop holds while the page goes on asking.
    QTest::mousePress(window.stopButton(), Qt::LeftButton);
    int asked = questions();
    QTRY_VERIFY_WITH_TIMEOUT(questions() > asked, LoadTimeout);
    QTest::mouseRelease(window.stopButton(), Qt::LeftButton);
    QVERIFY(!window.barShown());
    asked = questions();
    QTRY_VERIFY_WITH_TIMEOUT(questions() > asked + 2, LoadTimeout);
    QVERIFY(!window.barShown());
}

void PageDialogTest::stopOfferComesWithTheSecondBoxAndLastsForThePage_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("alert") << "alert";
    QTest::newRow("confirm") << "confirm";
    QTest::newRow("prompt") << "prompt";
}

void PageDialogTest::stopOfferComesWithTheSecondBoxAndLastsForThePage()
{
    QFETCH(QString, kind);
    Window &window = *m_window;
    QVERIFY(load(QStringLiteral("/on-demand.html")));

    QVERIFY(ask(kind, QStringLiteral("первый")));
    QVERIFY(window.barShown());
    QVERIFY2(window.barText().contains(QStringLiteral("первый")), qPrintable(window.barText()));
    QVERIFY(!window.stopOffered());

    // A message that follows at once shows a moment later.
    QVERIFY(ask(kind, QStringLiteral("второй")));
    QTRY_VERIFY2(window.barText().contains(QStringLiteral("второй")), qPrintable(window.barText()));
    QVERIFY(window.stopOffered());
    QTest::mouseClick(window.stopButton(), Qt::LeftButton);
    QVERIFY(!window.barShown());

    QVERIFY(ask(kind, QStringLiteral("третий")));
    QVERIFY(!window.barShown());

    // Loaded again, the page may speak again, and is offered the stop anew.
    QVERIFY(load(QStringLiteral("/on-demand.html")));
    QVERIFY(ask(kind, QStringLiteral("четвёртый")));
    QTRY_VERIFY(window.barShown());
    QVERIFY2(window.barText().contains(QStringLiteral("четвёртый")), qPrintable(window.barText()));
    QVERIFY(!window.stopOffered());

    QCOMPARE(m_modals->seen, 0);
    QCOMPARE(QApplication::focusWidget(), window.editor);
}

void PageDialogTest::hiddenPaneShowsOnlyTheLatestMessageWhenShown()
{
    Window &window = *m_window;
    QVERIFY(load(QStringLiteral("/on-demand.html")));
    window.sheet->hide();
    QVERIFY(ask(QStringLiteral("alert"), QStringLiteral("первый")));
    QVERIFY(ask(QStringLiteral("confirm"), QStringLiteral("второй")));
    QVERIFY(window.bar() && !window.bar()->isVisibleTo(window.pane));

    window.sheet->show();
    QVERIFY(window.barShown());
    QCOMPARE(window.barText(), QStringLiteral("Страница просит подтверждения: второй — ей отвечено «Отмена»."));
    QVERIFY(window.stopOffered());

    // A message from a page that has since been left is not shown.
    window.sheet->hide();
    QVERIFY(ask(QStringLiteral("alert"), QStringLiteral("третий")));
    QVERIFY(load(QStringLiteral("/target.html")));
    window.sheet->show();
    QVERIFY(!window.barShown());

    QCOMPARE(m_modals->seen, 0);
    QCOMPARE(QApplication::focusWidget(), window.editor);
}

// The engine asks whether to leave a page that wants to be asked; the member
// who goes elsewhere has answered already.
void PageDialogTest::pageThatAsksBeforeLeavingIsLeft()
{
    Window &window = *m_window;
    QVERIFY(load(QStringLiteral("/leave.html")));
    // The page asks only once the member has used it.
    QTRY_COMPARE_WITH_TIMEOUT(window.engine->title(), QStringLiteral("ready"), LoadTimeout);
    QWidget *surface = window.engine->webView()->focusProxy();
    QVERIFY(surface);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 50));

    const QString target = m_server.url(QStringLiteral("/target.html"));
    window.pane->navigate(target);
    QTRY_COMPARE_WITH_TIMEOUT(window.engine->url().toString(), target, 10000);
    QCOMPARE(m_modals->seen, 0);
    QVERIFY(!window.barShown());
}

int main(int argc, char **argv)
{
    // The web engine, linked in here, wants the shared OpenGL context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkspire Page Editor"));
    PageDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PageDialogTest.moc"
