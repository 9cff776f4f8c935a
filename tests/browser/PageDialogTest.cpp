// What a page's alert(), confirm() and prompt() do to the window: the pane,
// over the real web engine, beside an editor, against pages served on
// 127.0.0.1 by the test itself. No box may be modal, the editor keeps the
// keys, and the page's words show in a bar of the pane only while it shows.
// A question waits there for the member's answer while the window works on.

#include "LocalHttpServer.h"
#include "support/DialogTestSupport.h"

#include "browser/AddressBox.h"
#include "browser/BrowserPane.h"
#include "browser/PageMessageBar.h"
#include "browser/TypedAddressHistory.h"
#include "browser/WebEngineBrowser.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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

#include <functional>
#include <memory>
#include <optional>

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
    bool asking() const { return barShown() && pane->messageBar->isAsking(); }
};

// Acts on each question the bar asks, one action per question in turn, from
// the event loop in which the page waits for its answer, as a member would.
// A question still asked a while after it came, with no action left for it,
// is answered "Отмена", so that a test facing one goes on and fails instead
// of hanging in it.
class QuestionWatch : public QObject
{
public:
    using Action = std::function<void(Window &)>;

    explicit QuestionWatch(const std::unique_ptr<Window> &window)
        : m_window(window)
    {
        connect(&m_poll, &QTimer::timeout, this, &QuestionWatch::poll);
        m_poll.start(5);
    }

    QList<Action> actions;
    int asked = 0;
    int forced = 0;
    QString text; // the bar's text at the latest question
    bool stopOffered = false;

private:
    void poll()
    {
        if (m_acting)
            return;
        if (!m_window || !m_window->asking()) {
            m_current = false;
            return;
        }
        if (m_current) {
            if (m_shownFor.hasExpired(10000)) {
                ++forced;
                m_window->pane->messageBar->cancelButton->click();
            }
            return;
        }
        m_current = true;
        ++asked;
        m_shownFor.restart();
        text = m_window->barText();
        stopOffered = m_window->stopOffered();
        if (actions.isEmpty())
            return;
        m_acting = true;
        actions.takeFirst()(*m_window);
        m_acting = false;
        // Each action answers its question (or leaves it): the bar may ask
        // the page's next one before the next poll.
        m_current = false;
    }

    const std::unique_ptr<Window> &m_window;
    QTimer m_poll;
    QElapsedTimer m_shownFor;
    bool m_current = false;
    bool m_acting = false;
};

// Clicks OK or "Отмена" as the window system sends the click, to whatever
// widget lies under it.
void clickAnswer(Window &window, bool accepted)
{
    browser::PageMessageBar *bar = window.pane->messageBar;
    QWidget *button = accepted ? bar->okButton : bar->cancelButton;
    // The bar's layout settles before a member could click, at the next
    // events; the poll may come first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::mouseClick(window.window.windowHandle(), Qt::LeftButton, {},
                      button->mapTo(&window.window, button->rect().center()));
}

// A page that asks again each time it has its answer, and puts the number of
// its questions and the latest answer in its title.
QByteArray askingPage(const QByteArray &call)
{
    return "<html><head><title>0</title></head><body><script>"
           "let n = 0;"
           "function ask() { ++n; const answer = "
         + call
         + "; document.title = n + ' ' + answer; setTimeout(ask, 0); }"
           "ask();"
           "</script></body></html>";
}

} // namespace

bool askIn(Window &window, const QString &kind, const QString &text, QString *answer = nullptr);

class PageDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void askingPageNeitherBlocksNorTakesTheKeys_data();
    void askingPageNeitherBlocksNorTakesTheKeys();
    void questionWaitsForTheMembersAnswer_data();
    void questionWaitsForTheMembersAnswer();
    void leavingOrClosingAnswersCancel_data();
    void leavingOrClosingAnswersCancel();
    void stopOfferComesWithTheSecondBoxAndLastsForThePage_data();
    void stopOfferComesWithTheSecondBoxAndLastsForThePage();
    void hiddenPaneShowsOnlyTheLatestMessageWhenShown();
    void questionAskedWhileHiddenWaitsForThePane();
    void questionInsideAModalDialogIsDeclinedAtOnce();
    void pageThatAsksBeforeLeavingIsLeft();

private:
    bool load(const QString &path);
    // Runs the on-demand page's ask(kind, text) and waits for its answer,
    // which goes into `answer` when given.
    bool ask(const QString &kind, const QString &text, QString *answer = nullptr);
    // Clicks the asking page's button, as the member does, once it can take it.
    void pressPageButton();
    // The number of questions an asking page has put, from its title.
    int questions() const { return m_window->engine->title().section(QLatin1Char(' '), 0, 0).toInt(); }

    LocalHttpServer m_server;
    browser::TypedAddressHistory m_history;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<ModalWatch> m_modals;
    std::unique_ptr<QuestionWatch> m_questions;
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
    m_server.addPage(QStringLiteral("/target.html"),
                     "<html><head><title>Цель</title></head><body>target</body></html>");
    // A button that asks; the answer goes into the title and to the server,
    // which hears it even from a page being left.
    const QByteArray button =
        "<html><head><meta charset='utf-8'><title>0</title></head><body style='margin:0'><script>"
        "requestAnimationFrame(() => requestAnimationFrame(() => document.title = 'ready'));"
        "function answer(value) { document.title = 'answer ' + String(value);"
        " navigator.sendBeacon('/answer/' + encodeURIComponent(String(value)), ''); }"
        "</script><button style='width:400px;height:300px' onclick=\"answer(%1)\">Удалить</button></body></html>";
    m_server.addPage(QStringLiteral("/ask-confirm.html"),
                     QByteArray(button).replace("%1", "confirm('Удалить запись?')"));
    m_server.addPage(QStringLiteral("/ask-prompt.html"), QByteArray(button).replace("%1", "prompt('Имя кота?', 'да')"));
}

void PageDialogTest::init()
{
    m_modals = std::make_unique<ModalWatch>();
    m_questions = std::make_unique<QuestionWatch>(m_window);
    m_window = std::make_unique<Window>(&m_history);
    m_window->window.show();
    m_window->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_window->window));
    m_window->editor->setFocus();
}

void PageDialogTest::cleanup()
{
    QCOMPARE(m_questions->forced, 0);
    m_questions.reset();
    m_window.reset();
    m_modals.reset();
}

bool PageDialogTest::load(const QString &path)
{
    QSignalSpy finished(m_window->engine, &browser::BrowserEngine::loadFinished);
    m_window->pane->navigate(m_server.url(path));
    return finished.wait(LoadTimeout);
}

bool PageDialogTest::ask(const QString &kind, const QString &text, QString *answer)
{
    return askIn(*m_window, kind, text, answer);
}

bool askIn(Window &window, const QString &kind, const QString &text, QString *answer)
{
    // The callback may come after a timeout, when this function has returned.
    const auto given = std::make_shared<std::optional<QString>>();
    window.engine->webView()->page()->runJavaScript(QStringLiteral("ask('%1', '%2')").arg(kind, text),
                                                    [given](const QVariant &value) { *given = value.toString(); });
    if (!QTest::qWaitFor([&] { return given->has_value(); }, LoadTimeout))
        return false;
    if (answer)
        *answer = given->value();
    return true;
}

void PageDialogTest::pressPageButton()
{
    QTRY_COMPARE_WITH_TIMEOUT(m_window->engine->title(), QStringLiteral("ready"), LoadTimeout);
    QWidget *surface = m_window->engine->webView()->focusProxy();
    QVERIFY(surface);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 100));
}

void PageDialogTest::askingPageNeitherBlocksNorTakesTheKeys_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("shown");  // the bar's text starts so
    QTest::addColumn<QString>("answer"); // what the page got

    // clang-format off
    QTest::newRow("alert") << "/alert.html" << "Страница сообщает: Вопрос " << "undefined";
    QTest::newRow("confirm") << "/confirm.html" << "Страница просит подтверждения: Вопрос " << "false";
    QTest::newRow("prompt") << "/prompt.html" << "Страница просит ввести текст: Вопрос " << "null";
    // clang-format on
}

void PageDialogTest::askingPageNeitherBlocksNorTakesTheKeys()
{
    QFETCH(QString, page);
    QFETCH(QString, shown);
    QFETCH(QString, answer);
    Window &window = *m_window;
    QSignalSpy saved(window.save, &QAction::triggered);
    const QByteArray typed = "the member keeps typing";
    if (page != QLatin1String("/alert.html")) {
        // Each question waits for the member, who types a key while it waits
        // and then answers "Отмена"; the page asks again at once.
        for (char key : typed) {
            m_questions->actions << [key](Window &asked) {
                QTest::keyClick(asked.window.windowHandle(), key);
                clickAnswer(asked, false);
            };
        }
        m_questions->actions << [&](Window &asked) {
            QTest::keyClick(asked.window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(asked.editor->toPlainText(), QString::fromLatin1(typed));
            QCOMPARE(saved.count(), 1);
            QCOMPARE(QApplication::focusWidget(), asked.editor);
            QVERIFY2(asked.barText().startsWith(shown), qPrintable(asked.barText()));
            QVERIFY(asked.stopOffered());
            QVERIFY2(asked.engine->title().endsWith(QLatin1Char(' ') + answer), qPrintable(asked.engine->title()));
            QTest::mouseClick(asked.stopButton(), Qt::LeftButton);
        };
        window.pane->navigate(m_server.url(page));
        // Stopped, the page's questions are declined at once, without a word.
        QTRY_VERIFY_WITH_TIMEOUT(questions() > typed.size() + 5, LoadTimeout);
        QCOMPARE(m_questions->asked, typed.size() + 1);
        QVERIFY(m_questions->actions.isEmpty());
        QVERIFY(!window.barShown());
        QCOMPARE(m_modals->seen, 0);
        QCOMPARE(window.editor->toPlainText(), QString::fromLatin1(typed));
        QVERIFY2(window.engine->title().endsWith(QLatin1Char(' ') + answer), qPrintable(window.engine->title()));
        return;
    }

    window.pane->navigate(m_server.url(page));
    QTRY_VERIFY_WITH_TIMEOUT(questions() >= 2, LoadTimeout);

    // Each key goes to the window, as the window system sends it, while the
    // page is asking.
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

void PageDialogTest::questionWaitsForTheMembersAnswer_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("typed");  // into the prompt's field, in place of the proposal
    QTest::addColumn<QString>("answer"); // the member's: "OK", "Отмена", or the key Return or Escape
    QTest::addColumn<QString>("result"); // what the page got

    // Every one of these was declined at once, unasked.
    // clang-format off
    QTest::newRow("confirm, OK") << "/ask-confirm.html" << "" << "OK" << "true";
    QTest::newRow("confirm, Отмена") << "/ask-confirm.html" << "" << "Отмена" << "false";
    QTest::newRow("confirm, Escape") << "/ask-confirm.html" << "" << "Escape" << "false";
    QTest::newRow("prompt, typed text, Return") << "/ask-prompt.html" << "Кот" << "Return" << "Кот";
    QTest::newRow("prompt, proposal kept, OK") << "/ask-prompt.html" << "" << "OK" << "да";
    QTest::newRow("prompt, Отмена") << "/ask-prompt.html" << "Кот" << "Отмена" << "null";
    // clang-format on
}

void PageDialogTest::questionWaitsForTheMembersAnswer()
{
    QFETCH(QString, page);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, result);
    Window &window = *m_window;
    const bool prompt = page.contains(QLatin1String("prompt"));
    QSignalSpy saved(window.save, &QAction::triggered);
    QVERIFY(load(page));

    m_questions->actions << [&](Window &asked) {
        browser::PageMessageBar *bar = asked.pane->messageBar;
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(asked.barText(), prompt ? QStringLiteral("Страница просит ввести текст: Имя кота?")
                                         : QStringLiteral("Страница просит подтверждения: Удалить запись?"));
        QCOMPARE(bar->answerField->isVisible(), prompt);
        QCOMPARE(bar->answerField->text(), prompt ? QStringLiteral("да") : QString());
        QVERIFY(!asked.stopOffered());
        // The member was in the page: the keys go to the question.
        QCOMPARE(QApplication::focusWidget(), prompt ? static_cast<QWidget *>(bar->answerField) : bar->okButton);

        // The window works on while the page waits: timers, typing, shortcuts.
        QTimer tick;
        tick.setSingleShot(true);
        QSignalSpy ticked(&tick, &QTimer::timeout);
        tick.start(10);
        QVERIFY(ticked.wait(5000));
        asked.editor->setFocus();
        QTest::keyClicks(asked.editor, "abc");
        QTest::keyClick(asked.window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(asked.editor->toPlainText(), QStringLiteral("abc"));
        QCOMPARE(saved.count(), 1);
        QVERIFY(asked.asking());

        QWidget *keys = prompt ? static_cast<QWidget *>(bar->answerField) : bar->okButton;
        keys->setFocus();
        if (!typed.isEmpty()) {
            bar->answerField->selectAll();
            typeText(bar->answerField, typed);
        }
        if (answer == QLatin1String("Return"))
            QTest::keyClick(keys, Qt::Key_Return);
        else if (answer == QLatin1String("Escape"))
            QTest::keyClick(keys, Qt::Key_Escape);
        else
            clickAnswer(asked, answer == QLatin1String("OK"));
    };
    pressPageButton();
    QTRY_COMPARE_WITH_TIMEOUT(window.engine->title(), QStringLiteral("answer ") + result, LoadTimeout);
    QCOMPARE(m_questions->asked, 1);
    QVERIFY(m_questions->actions.isEmpty());
    QVERIFY(!window.barShown());
    QCOMPARE(m_modals->seen, 0);
}

void PageDialogTest::leavingOrClosingAnswersCancel_data()
{
    QTest::addColumn<QString>("leave");

    QTest::newRow("Go to another address") << "go";
    QTest::newRow("Back") << "back";
    QTest::newRow("window closed") << "close";
    QTest::newRow("pane destroyed") << "destroy";
}

void PageDialogTest::leavingOrClosingAnswersCancel()
{
    QFETCH(QString, leave);
    const QString target = m_server.url(QStringLiteral("/target.html"));
    if (leave == QLatin1String("back"))
        QVERIFY(load(QStringLiteral("/target.html")));
    QVERIFY(load(QStringLiteral("/ask-confirm.html")));
    const auto answered = [this](const QString &answer) {
        return m_server.requestedPaths().count(QStringLiteral("/answer/") + answer);
    };
    const qsizetype declinedBefore = answered(QStringLiteral("false"));
    const qsizetype agreedBefore = answered(QStringLiteral("true"));
    const QPointer<QWidget> view = m_window->engine->webView();

    m_questions->actions << [&](Window &asked) {
        if (leave == QLatin1String("go")) {
            asked.pane->addressBox->setEditText(target);
            QTest::mouseClick(asked.pane->goButton, Qt::LeftButton);
        } else if (leave == QLatin1String("back")) {
            QTest::mouseClick(asked.pane->backButton, Qt::LeftButton);
        } else if (leave == QLatin1String("close")) {
            asked.window.close();
        } else {
            m_window.reset();
        }
    };
    pressPageButton();
    if (leave == QLatin1String("destroy")) {
        // Gone with its window, the view waited for the page's call to return.
        QTRY_VERIFY_WITH_TIMEOUT(view.isNull(), LoadTimeout);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(answered(QStringLiteral("false")), declinedBefore + 1, LoadTimeout);
    }
    QCOMPARE(m_questions->asked, 1);
    QCOMPARE(answered(QStringLiteral("true")), agreedBefore);
    if (leave == QLatin1String("go") || leave == QLatin1String("back")) {
        QTRY_COMPARE_WITH_TIMEOUT(m_window->engine->url().toString(), target, LoadTimeout);
        QTRY_COMPARE(m_window->engine->title(), QStringLiteral("Цель"));
        QVERIFY(!m_window->barShown());
    }
    QCOMPARE(m_modals->seen, 0);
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

    if (kind != QLatin1String("alert")) {
        // A question waits in the bar; the member answers each as it comes.
        m_questions->actions << [](Window &asked) {
            QVERIFY(!asked.stopOffered());
            clickAnswer(asked, false);
        };
        m_questions->actions << [](Window &asked) {
            QVERIFY(asked.stopOffered());
            QTest::mouseClick(asked.stopButton(), Qt::LeftButton);
        };
        m_questions->actions << [](Window &asked) {
            QVERIFY(!asked.stopOffered());
            clickAnswer(asked, false);
        };
        QVERIFY(ask(kind, QStringLiteral("первый")));
        QCOMPARE(m_questions->asked, 1);
        QVERIFY2(m_questions->text.contains(QStringLiteral("первый")), qPrintable(m_questions->text));
        QVERIFY(ask(kind, QStringLiteral("второй")));
        QCOMPARE(m_questions->asked, 2);
        QVERIFY2(m_questions->text.contains(QStringLiteral("второй")), qPrintable(m_questions->text));
        QVERIFY(!window.barShown());

        // Stopped: declined at once, without a word.
        QVERIFY(ask(kind, QStringLiteral("третий")));
        QCOMPARE(m_questions->asked, 2);
        QVERIFY(!window.barShown());

        QVERIFY(load(QStringLiteral("/on-demand.html")));
        QVERIFY(ask(kind, QStringLiteral("четвёртый")));
        QCOMPARE(m_questions->asked, 3);
        QVERIFY2(m_questions->text.contains(QStringLiteral("четвёртый")), qPrintable(m_questions->text));
        QVERIFY(m_questions->actions.isEmpty());
        QCOMPARE(m_modals->seen, 0);
        QCOMPARE(QApplication::focusWidget(), window.editor);
        return;
    }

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
    QVERIFY(ask(QStringLiteral("alert"), QStringLiteral("второй")));
    QVERIFY(window.bar() && !window.bar()->isVisibleTo(window.pane));

    window.sheet->show();
    QVERIFY(window.barShown());
    QCOMPARE(window.barText(), QStringLiteral("Страница сообщает: второй"));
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

// The member who is on another tab when the page asks finds the question
// waiting in the browser's tab.
void PageDialogTest::questionAskedWhileHiddenWaitsForThePane()
{
    Window &window = *m_window;
    QVERIFY(load(QStringLiteral("/on-demand.html")));
    window.sheet->hide();
    bool barHiddenWhileAway = false;
    connect(window.engine, &browser::BrowserEngine::pageQuestionAsked, &window.window, [&] {
        QTimer::singleShot(100, &window.window, [&] {
            barHiddenWhileAway = !window.bar()->isVisibleTo(window.pane);
            window.sheet->show();
        });
    });
    m_questions->actions << [](Window &asked) { clickAnswer(asked, true); };
    QString answer;
    QVERIFY(ask(QStringLiteral("confirm"), QStringLiteral("вернулся"), &answer));
    QVERIFY(barHiddenWhileAway);
    QCOMPARE(m_questions->asked, 1);
    QVERIFY2(m_questions->text.contains(QStringLiteral("вернулся")), qPrintable(m_questions->text));
    QCOMPARE(answer, QStringLiteral("true"));
    QCOMPARE(QApplication::focusWidget(), window.editor);
}

// A question does not wait inside a modal dialog's event loop: the dialog
// could not return until the page had its answer. It is declined at once
// and told in the bar.
void PageDialogTest::questionInsideAModalDialogIsDeclinedAtOnce()
{
    Window &window = *m_window;
    QVERIFY(load(QStringLiteral("/on-demand.html")));
    QString declined;
    QString told;
    bool returned = false;
    const ModalOutcome outcome = withModal(
        [&] {
            QDialog dialog(&window.window);
            dialog.exec();
            returned = true;
        },
        [&](QWidget *dialog) {
            QVERIFY(askIn(window, QStringLiteral("confirm"), QStringLiteral("при диалоге"), &declined));
            told = window.barText();
            static_cast<QDialog *>(dialog)->accept();
        });
    QVERIFY(outcome);
    QVERIFY(returned);
    QCOMPARE(m_questions->asked, 0);
    QCOMPARE(declined, QStringLiteral("false"));
    QCOMPARE(told, QStringLiteral("Страница просит подтверждения: при диалоге — ей отвечено «Отмена»."));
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
