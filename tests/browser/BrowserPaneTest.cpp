// The browser pane's own logic over a test double of the engine: the tool
// bar's commands, the address box, the header strip and the progress bar.

#include "FakeBrowserEngine.h"
#include "support/DialogTestSupport.h"

#include "browser/AddressBox.h"
#include "browser/BrowserPane.h"
#include "browser/PageQuestion.h"
#include "browser/TypedAddressHistory.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {

using Reports = QList<QPair<int, int>>;

// Shared by a data row and the test body of addressChangeWithoutNavigationShows, so what is typed
// and what is expected to survive can't drift apart. It is set and compared only as text, never
// turned into a QUrl, so its space stays as written.
const QString TypedMeanwhile = QStringLiteral("http://127.0.0.1/typed meanwhile");

// Reads the header's model, not the painted strip, so a narrow section that elides its text
// doesn't change the result. Sections count from 0, so this is the second one, where the tests
// expect the page's address.
QString section1(const browser::BrowserPane &pane)
{
    return pane.statusStrip->model()->headerData(1, Qt::Horizontal).toString();
}

} // namespace

// Tests work from two sides: they press the pane's widgets and read what the fake engine recorded,
// or they emit the engine's signals and read what the widgets show. Nothing goes over the network.
// Each test function, and each row of a data-driven one, gets a new pane, engine and history file
// from init, and cleanup takes them down again. A test that needs earlier addresses in the list
// calls makePane itself, which replaces the pane that init built.
class BrowserPaneTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test pairs a slot with its rows by name: layout_data fills the table, then layout runs
    // once per row. The two names have to change together.
    void layout_data();
    void layout();
    void toolButtons_data();
    void toolButtons();
    void statusBar2Sections();
    void statusBar2SectionsKeepTheirMaximum();
    void progressBarStartsEmptyAndContinuous();

    void goSendsTheTextUnchanged_data();
    void goSendsTheTextUnchanged();
    void goWithBlankAddressLoadsNothing_data();
    void goWithBlankAddressLoadsNothing();
    void backAndForwardMoveThroughHistory();
    void backOrForwardWithNoPageShowsErrorBox_data();
    void backOrForwardWithNoPageShowsErrorBox();

    void beforeNavigateSetsBoxAndSection1_data();
    void beforeNavigateSetsBoxAndSection1();
    void addressChangeWithoutNavigationShows_data();
    void addressChangeWithoutNavigationShows();
    void progressSetsBarAndReadText_data();
    void progressSetsBarAndReadText();

    void enterInBoxNavigates();
    void enterInEmptyBoxDoesNothing();
    void choosingFromListNavigates();
    void typingCompletesFromHistory();
    void typedNavigationShowsFinalAddressAndJoinsList();
    void failedTypedNavigationJoinsNothing();
    void linkNavigationJoinsNothing();
    void goJoinsNothing();
    void listHoldsTheHistoryAtStartAndAtMost25();
    void httpsColoursTheBox_data();
    void httpsColoursTheBox();
    void titleIsTheBoxTooltip();
    void menuShortcutsWinInTheAddressBox_data();
    void menuShortcutsWinInTheAddressBox();

    void pageQuestionWaitsAloneForItsAnswer();

private:
    // Members are destroyed in reverse order of declaration, so the pane goes before the history
    // it points to, and the history before the folder that holds its file.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<browser::TypedAddressHistory> m_history;
    std::unique_ptr<browser::BrowserPane> m_pane;
    // Not deleted by this class. makePane sets it anew each time, so a test that calls makePane
    // must read the pointer after that call, not before.
    FakeBrowserEngine *m_engine = nullptr;

    // The addresses are given in the order the list should show them, top row first.
    void makePane(const QStringList &typed = {});
};

// May run when a pane already exists, as it does whenever a test calls it after init. The new
// history always starts from an empty folder, so nothing carries over from the previous pane.
void BrowserPaneTest::makePane(const QStringList &typed)
{
    // The old pane was built with a bare pointer to the old history, so it has to go before the
    // next lines replace that history and its folder.
    m_pane.reset();
    m_folder = std::make_unique<QTemporaryDir>();
    m_history = std::make_unique<browser::TypedAddressHistory>(m_folder->filePath(QStringLiteral("typed.txt")));
    // Added back to front because the history puts the latest address on top. For {one, two} the
    // loop adds two, then one, and the list reads one, two; choosingFromListNavigates relies on
    // this when it picks row 1 and expects two.
    for (auto it = typed.crbegin(); it != typed.crend(); ++it)
        m_history->add(*it);
    m_engine = new FakeBrowserEngine;
    // The history is filled before this line, so the box can show its list from the start.
    m_pane = std::make_unique<browser::BrowserPane>(m_engine, m_history.get());
    // The rectangles in layout_data are worked out for exactly this size; changing it here means
    // changing them too.
    m_pane->resize(825, 480);
    m_pane->show();
    // Positions and mouse clicks mean something only once the window is on screen and its layout
    // has been applied.
    QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
}

void BrowserPaneTest::init()
{
    makePane();
}

// Takes things down in order of use: the pane, then the history it points to, then the folder,
// which QTemporaryDir removes from disk when destroyed.
void BrowserPaneTest::cleanup()
{
    m_pane.reset();
    m_history.reset();
    m_folder.reset();
}

void BrowserPaneTest::layout_data()
{
    // These are object names, which layout passes to findChild; the quoted row titles serve only
    // the test report.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // within the pane

    // Tool bar from the top, 29 high; controls centred on its height.
    QTest::newRow("tool bar") << "toolBar" << QRect(0, 0, 825, 29);
    // The height left over is split evenly: (29 - 21) / 2 = 4 from the top. The address box is 22
    // high, so its (29 - 22) / 2 = 3.5 comes out as 3.
    QTest::newRow("Back") << "backButton" << QRect(0, 4, 50, 21);
    QTest::newRow("Forward") << "forwardButton" << QRect(50, 4, 50, 21);
    // Across the bar, the two buttons end at 100 and a gap of 7 gives 107. The box then ends at
    // 107 + 388 = 495, and gaps of 8 put Go at 503 and the progress bar at 553 + 8 = 561.
    QTest::newRow("address box") << "addressBox" << QRect(107, 3, 388, 22);
    QTest::newRow("Go") << "goButton" << QRect(503, 4, 50, 21);
    QTest::newRow("progress bar") << "progressBar" << QRect(561, 4, 104, 21);
    // The view gets what the bar and the strip leave: 480 - 29 - 22 = 429 high, ending at 458,
    // where the strip begins.
    QTest::newRow("browser") << "browserView" << QRect(0, 29, 825, 480 - 29 - 22);
    QTest::newRow("header strip") << "statusStrip" << QRect(0, 480 - 22, 825, 22);
}

void BrowserPaneTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    auto *widget = m_pane->findChild<QWidget *>(name);
    QVERIFY(widget);
    // A widget's own geometry is relative to its parent, and the buttons may sit inside the tool
    // bar, so the position is mapped to the pane before it is compared.
    const QRect actual(widget->mapTo(m_pane.get(), QPoint(0, 0)), widget->size());
    QCOMPARE(actual, geometry);
}

void BrowserPaneTest::toolButtons_data()
{
    QTest::addColumn<QString>("name");
    // Qt Test takes the plain literals below into QString columns as UTF-8, so the Russian
    // captions match only while this file is saved in that encoding.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");

    // clang-format off
    QTest::newRow("Back") << "backButton" << "Назад" << "Назад";
    QTest::newRow("Forward") << "forwardButton" << "Вперед" << "Вперед";
    // Unlike the other two, Go must show no tool tip at all, not even a repeat of its caption.
    QTest::newRow("Go") << "goButton" << "Перейти" << "";
    // clang-format on
}

void BrowserPaneTest::toolButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    auto *button = m_pane->findChild<QToolButton *>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), tooltip);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextOnly);
    QVERIFY(button->icon().isNull());
    QVERIFY(button->autoRaise());
}

void BrowserPaneTest::statusBar2Sections()
{
    QHeaderView *strip = m_pane->statusStrip;
    QCOMPARE(strip->count(), 2);
    QCOMPARE(strip->sectionSize(0), 230);
    QCOMPARE(strip->sectionSize(1), 470);
    QCOMPARE(strip->font().pixelSize(), 12);
    QVERIFY(!strip->sectionsClickable());
    QVERIFY(section1(*m_pane).isEmpty());
}

// QHeaderView has one maximum size for all its sections, while here the first stops at 500 and the
// second at 1000, so each needs a limit of its own. A request beyond the limit is cut down to it,
// not refused.
void BrowserPaneTest::statusBar2SectionsKeepTheirMaximum()
{
    QHeaderView *strip = m_pane->statusStrip;
    strip->resizeSection(0, 800);
    strip->resizeSection(1, 1500);
    QCOMPARE(strip->sectionSize(0), 500);
    QCOMPARE(strip->sectionSize(1), 1000);
    // Back under the limit, the size asked for is taken as it is, so an earlier cut leaves nothing
    // behind.
    strip->resizeSection(1, 900);
    QCOMPARE(strip->sectionSize(1), 900);
}

void BrowserPaneTest::progressBarStartsEmptyAndContinuous()
{
    QProgressBar *bar = m_pane->progressBar;
    // The range is fixed at 0 to 100, so the values checked in progressSetsBarAndReadText are
    // percentages, not bytes.
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!bar->isTextVisible());
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->minimumWidth(), 55);
    QCOMPARE(bar->maximumWidth(), 210);
}

// Go passes on the text exactly as it stands in the box. The row with surrounding blanks matters
// most, as the next test shows that text made only of blanks is refused: the pane may trim to
// decide, but must not send the trimmed text.
void BrowserPaneTest::goSendsTheTextUnchanged_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("address") << QStringLiteral("http://127.0.0.1:8080/page.html");
    QTest::newRow("surrounding blanks kept") << QStringLiteral("  http://127.0.0.1/  ");
    QTest::newRow("no scheme added") << QStringLiteral("127.0.0.1/page");
    QTest::newRow("any text") << QStringLiteral("слово");
}

void BrowserPaneTest::goSendsTheTextUnchanged()
{
    QFETCH(QString, text);
    m_pane->addressBox->setEditText(text);
    QTest::mouseClick(m_pane->goButton, Qt::LeftButton);
    // Comparing the whole list also shows that the click loaded once and that setting the text
    // loaded nothing by itself.
    QCOMPARE(m_engine->loaded, QStringList{text});
}

void BrowserPaneTest::goWithBlankAddressLoadsNothing_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << QStringLiteral("    ");
    QTest::newRow("tab") << QStringLiteral("\t");
}

void BrowserPaneTest::goWithBlankAddressLoadsNothing()
{
    QFETCH(QString, text);
    m_pane->addressBox->setEditText(text);
    QTest::mouseClick(m_pane->goButton, Qt::LeftButton);
    QVERIFY(m_engine->loaded.isEmpty());
}

void BrowserPaneTest::backAndForwardMoveThroughHistory()
{
    // Each finished load adds a page to the fake's history and moves to it, so after these two
    // lines the engine stands on b with a behind it.
    m_engine->finishLoad(QStringLiteral("http://a/"));
    m_engine->finishLoad(QStringLiteral("http://b/"));

    QTest::mouseClick(m_pane->backButton, Qt::LeftButton);
    QCOMPARE(m_engine->backCalls, 1);
    QCOMPARE(m_engine->url(), QUrl(QStringLiteral("http://a/")));

    QTest::mouseClick(m_pane->forwardButton, Qt::LeftButton);
    QCOMPARE(m_engine->forwardCalls, 1);
    QCOMPARE(m_engine->url(), QUrl(QStringLiteral("http://b/")));
}

void BrowserPaneTest::backOrForwardWithNoPageShowsErrorBox_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("pages");
    // An index into the pages, or -1 when there are none. In the rows with two pages a move the
    // other way would be possible, so the error has to depend on the button pressed and not on
    // whether the history is empty.
    QTest::addColumn<int>("current");

    QTest::newRow("Back, nothing loaded") << "backButton" << QStringList() << -1;
    QTest::newRow("Back on the first page") << "backButton" << QStringList{"http://a/", "http://b/"} << 0;
    QTest::newRow("Forward, nothing loaded") << "forwardButton" << QStringList() << -1;
    QTest::newRow("Forward on the last page") << "forwardButton" << QStringList{"http://a/", "http://b/"} << 1;
}

void BrowserPaneTest::backOrForwardWithNoPageShowsErrorBox()
{
    QFETCH(QString, button);
    QFETCH(QStringList, pages);
    QFETCH(int, current);
    // Set directly, without finishing any load, so the pane hears of no navigation and has to ask
    // the engine at the moment of the click.
    m_engine->history = pages;
    m_engine->current = current;

    // Copied out while the box exists and compared after it has closed. The starting values, no
    // icon and no buttons, match no expected result, so a callback that never ran would show up as
    // a failure.
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    const auto click = [&] { QTest::mouseClick(m_pane->findChild<QToolButton *>(button), Qt::LeftButton); };
    const ModalOutcome outcome = withModal(click, [&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = int(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    QVERIFY(outcome.shown);
    QVERIFY(!outcome.closedByForce);
    QCOMPARE(title, QCoreApplication::applicationName());
    QCOMPARE(text, QStringLiteral("Неопознанная ошибка."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
    // Page and history stay.
    QCOMPARE(m_engine->history, pages);
    QCOMPARE(m_engine->current, current);
    // The pane finds out that there is nowhere to go before it calls the engine, so neither back
    // nor forward is ever reached.
    QCOMPARE(m_engine->backCalls + m_engine->forwardCalls, 0);
}

void BrowserPaneTest::beforeNavigateSetsBoxAndSection1_data()
{
    QTest::addColumn<QStringList>("announced");

    QTest::newRow("page") << QStringList{"http://127.0.0.1/page.html"};
    QTest::newRow("page then frame: the frame's shows")
        << QStringList{"http://127.0.0.1/page.html", "http://127.0.0.1/frame.html"};
    // QUrl's default text form decodes the escapes, so the box and the strip show the letter п,
    // not %D0%BF.
    QTest::newRow("non-ASCII path") << QStringList{"http://127.0.0.1/%D0%BF"};
}

void BrowserPaneTest::beforeNavigateSetsBoxAndSection1()
{
    QFETCH(QStringList, announced);
    // Text already in the box makes sure that the announcement replaces it, and doesn't merely
    // fill an empty box.
    m_pane->addressBox->setEditText(QStringLiteral("typed text"));
    for (const QString &address : announced)
        emit m_engine->beforeNavigate(QUrl(address));
    // The last announcement wins. With a page and then its frame, the frame's address is the one
    // left on show.
    const QString expected = QUrl(announced.last()).toString();
    QCOMPARE(m_pane->addressBox->currentText(), expected);
    QCOMPARE(section1(*m_pane), expected);
    QCOMPARE(m_pane->statusStrip->model()->headerData(0, Qt::Horizontal).toString(), QString());
}

void BrowserPaneTest::addressChangeWithoutNavigationShows_data()
{
    QTest::addColumn<QString>("announced");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("section1");

    const QString page = QStringLiteral("http://127.0.0.1/page.html");
    // The box is typed in before each change; what it shows afterwards.
    QTest::newRow("link within the page") << page << page + "#sec2" << page + "#sec2" << page + "#sec2";
    QTest::newRow("redirect") << page << QStringLiteral("http://127.0.0.1/moved.html")
                              << QStringLiteral("http://127.0.0.1/moved.html")
                              << QStringLiteral("http://127.0.0.1/moved.html");
    // An engine can report a change to the very address it has just announced. Taking that as news
    // would wipe out what the user typed in between, so the box is left alone while the strip goes
    // on showing the page.
    QTest::newRow("the announced address again keeps the typing") << page << page << TypedMeanwhile << page;
}

void BrowserPaneTest::addressChangeWithoutNavigationShows()
{
    QFETCH(QString, announced);
    QFETCH(QString, changed);
    QFETCH(QString, box);
    QFETCH(QString, section1);
    emit m_engine->beforeNavigate(QUrl(announced));
    m_pane->addressBox->setEditText(TypedMeanwhile);
    emit m_engine->urlChanged(QUrl(changed));
    QCOMPARE(m_pane->addressBox->currentText(), box);
    // The fetched column hides the helper function of the same name, hence the leading colons.
    QCOMPARE(::section1(*m_pane), section1);
}

void BrowserPaneTest::progressSetsBarAndReadText_data()
{
    QTest::addColumn<Reports>("reports");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("readText");

    // 512 * 1024 of 1024 * 1024 is 50 per cent; the text gives both numbers divided by 1024.
    QTest::newRow("half") << Reports{{512 * 1024, 1024 * 1024}} << 50 << QStringLiteral("Прочитано 512 Kбайт из 1024");
    QTest::newRow("over the maximum shows full") << Reports{{3, 2}} << 100 << QStringLiteral("Прочитано 0 Kбайт из 0");
    // A progress of -1 marks the end: the bar drops from 50 to 1, while the text from the report
    // before it, 2048 / 1024 = 2 of 4, stays.
    QTest::newRow("done: a sliver, text kept")
        << Reports{{2048, 4096}, {-1, 4096}} << 1 << QStringLiteral("Прочитано 2 Kбайт из 4");
    // A maximum of 0 can't be divided by; the bar shows 1 and no text is made.
    QTest::newRow("idle before any download") << Reports{{0, 0}} << 1 << QString();
    // One of one would be 100 per cent by plain arithmetic, but a maximum of 1 is expected to
    // leave the bar at 1 as well. The text is still written, unlike in the row above.
    QTest::newRow("maximum of one") << Reports{{1, 1}} << 1 << QStringLiteral("Прочитано 0 Kбайт из 0");
    // 30000000 * 100 doesn't fit in a 32-bit int, so multiplying before dividing needs a wider
    // type. The kilobytes are rounded down: 29296.875 becomes 29296 and 58593.75 becomes 58593.
    QTest::newRow("large values") << Reports{{30000000, 60000000}} << 50
                                  << QStringLiteral("Прочитано 29296 Kбайт из 58593");
}

void BrowserPaneTest::progressSetsBarAndReadText()
{
    // The alias is needed here: QFETCH is a macro, and the comma inside QPair<int, int> would
    // split its arguments.
    QFETCH(Reports, reports);
    QFETCH(int, bar);
    QFETCH(QString, readText);
    for (const auto &[progress, progressMax] : reports)
        emit m_engine->progressChange(progress, progressMax);
    QCOMPARE(m_pane->progressBar->value(), bar);
    QCOMPARE(m_pane->readText(), readText);
}

void BrowserPaneTest::enterInBoxNavigates()
{
    // Keys reach the box, which hands them to its line edit.
    browser::AddressBox *box = m_pane->addressBox;
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("http://127.0.0.1/typed"));
    QTest::keyClick(box, Qt::Key_Return);
    // One entry exactly: an editable combo box can report Enter both through its line edit and as
    // a choice, and that must not load the page twice.
    QCOMPARE(m_engine->loaded, QStringList{QStringLiteral("http://127.0.0.1/typed")});
}

void BrowserPaneTest::enterInEmptyBoxDoesNothing()
{
    browser::AddressBox *box = m_pane->addressBox;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(m_engine->loaded.isEmpty());
}

void BrowserPaneTest::choosingFromListNavigates()
{
    // Replaces the pane from init, whose list is empty; the box pointer is therefore taken only
    // afterwards.
    makePane({QStringLiteral("http://127.0.0.1/one"), QStringLiteral("http://127.0.0.1/two")});
    browser::AddressBox *box = m_pane->addressBox;
    box->showPopup();
    QAbstractItemView *list = box->view();
    QTRY_VERIFY(list->isVisible());
    // This only highlights the second row; it is the Return key sent to the list that chooses it.
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(m_engine->loaded, QStringList{QStringLiteral("http://127.0.0.1/two")});
    QTRY_VERIFY(!list->isVisible());
}

void BrowserPaneTest::typingCompletesFromHistory()
{
    makePane({QStringLiteral("http://127.0.0.1/one"), QStringLiteral("http://127.0.0.1/two")});
    browser::AddressBox *box = m_pane->addressBox;
    box->setFocus();
    // The final t is what tells the two addresses apart, so the box can complete the text to the
    // second one. Enter then sends the completed text, not only the keys typed.
    QTest::keyClicks(box, QStringLiteral("http://127.0.0.1/t"));
    QCOMPARE(box->currentText(), QStringLiteral("http://127.0.0.1/two"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(m_engine->loaded, QStringList{QStringLiteral("http://127.0.0.1/two")});
}

void BrowserPaneTest::typedNavigationShowsFinalAddressAndJoinsList()
{
    browser::AddressBox *box = m_pane->addressBox;
    box->setEditText(QStringLiteral("127.0.0.1/start"));
    QTest::keyClick(box, Qt::Key_Return);
    emit m_engine->beforeNavigate(QUrl(QStringLiteral("http://127.0.0.1/start")));
    // The load ends at another address than the one typed. It is this final address that the box
    // shows and the list keeps; the typed text without a scheme is not stored.
    m_engine->finishLoad(QStringLiteral("http://127.0.0.1/landed"));

    QCOMPARE(box->currentText(), QStringLiteral("http://127.0.0.1/landed"));
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->itemText(0), QStringLiteral("http://127.0.0.1/landed"));
    // Written back at once.
    QCOMPARE(browser::TypedAddressHistory(m_history->filePath()).addresses(),
             QStringList{QStringLiteral("http://127.0.0.1/landed")});

    // An address already listed is not added again.
    box->setEditText(QStringLiteral("http://127.0.0.1/landed"));
    QTest::keyClick(box, Qt::Key_Return);
    m_engine->finishLoad(QStringLiteral("http://127.0.0.1/landed"));
    QCOMPARE(box->count(), 1);
}

void BrowserPaneTest::failedTypedNavigationJoinsNothing()
{
    browser::AddressBox *box = m_pane->addressBox;
    box->setEditText(QStringLiteral("http://127.0.0.1:1/"));
    QTest::keyClick(box, Qt::Key_Return);
    // The second argument reports the load as failed. An address joins the list when its load
    // succeeds, not when Enter is pressed.
    m_engine->finishLoad(QString(), false);
    QCOMPARE(box->count(), 0);
}

void BrowserPaneTest::linkNavigationJoinsNothing()
{
    // No Enter comes before this announcement, so the pane has to treat it as a link: the box
    // follows the page, but the list stays empty.
    emit m_engine->beforeNavigate(QUrl(QStringLiteral("http://127.0.0.1/link")));
    m_engine->finishLoad(QStringLiteral("http://127.0.0.1/link"));
    QCOMPARE(m_pane->addressBox->count(), 0);
    QCOMPARE(m_pane->addressBox->currentText(), QStringLiteral("http://127.0.0.1/link"));
}

void BrowserPaneTest::goJoinsNothing()
{
    browser::AddressBox *box = m_pane->addressBox;
    box->setEditText(QStringLiteral("http://127.0.0.1/go"));
    QTest::mouseClick(m_pane->goButton, Qt::LeftButton);
    QCOMPARE(m_engine->loaded, QStringList{QStringLiteral("http://127.0.0.1/go")});
    m_engine->finishLoad(QStringLiteral("http://127.0.0.1/go"));
    QCOMPARE(box->count(), 0);
    // The file isn't even created: init adds no addresses, and neither does Go.
    QVERIFY(!QFileInfo::exists(m_history->filePath()));

    // Go also ends what Enter started: the load it replaces joins nothing.
    box->setEditText(QStringLiteral("http://127.0.0.1/entered"));
    QTest::keyClick(box, Qt::Key_Return);
    box->setEditText(QStringLiteral("http://127.0.0.1/go-instead"));
    QTest::mouseClick(m_pane->goButton, Qt::LeftButton);
    m_engine->finishLoad(QStringLiteral("http://127.0.0.1/go-instead"));
    // Had the mark left by Enter outlived the click on Go, this successful load would have been
    // taken for the typed one and joined the list.
    QCOMPARE(box->count(), 0);
}

void BrowserPaneTest::listHoldsTheHistoryAtStartAndAtMost25()
{
    QStringList typed;
    for (int i = 0; i < 25; ++i)
        typed << QStringLiteral("http://127.0.0.1/%1").arg(i);
    makePane(typed);
    browser::AddressBox *box = m_pane->addressBox;
    QCOMPARE(box->count(), 25);
    QCOMPARE(box->itemText(0), typed.first());
    // A combo box selects its first item when an empty list is filled, which would put an old
    // address in the box at start-up; it has to begin blank.
    QVERIFY(box->currentText().isEmpty());

    box->setEditText(QStringLiteral("http://127.0.0.1/new"));
    QTest::keyClick(box, Qt::Key_Return);
    m_engine->finishLoad(QStringLiteral("http://127.0.0.1/new"));
    QCOMPARE(box->count(), 25);
    QCOMPARE(box->itemText(0), QStringLiteral("http://127.0.0.1/new"));
    // The new address takes row 0 and pushes the others down by one: typed[23] moves from row 23
    // to row 24, and typed[24], the oldest, drops out.
    QCOMPARE(box->itemText(24), typed.at(23));
}

void BrowserPaneTest::httpsColoursTheBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tooltipColour");

    QTest::newRow("https") << QStringLiteral("https://127.0.0.1/") << true;
    QTest::newRow("upper case") << QStringLiteral("HTTPS://127.0.0.1/") << true;
    QTest::newRow("http") << QStringLiteral("http://127.0.0.1/") << false;
    // Only the start of the text counts, in either case of letters, so https further along leaves
    // the ordinary colour.
    QTest::newRow("https later in the text") << QStringLiteral("http://127.0.0.1/https") << false;
    QTest::newRow("empty") << QString() << false;
}

void BrowserPaneTest::httpsColoursTheBox()
{
    QFETCH(QString, text);
    QFETCH(bool, tooltipColour);
    // Assumes the palette tells the two colours apart, as every style does.
    QVERIFY(QApplication::palette().color(QPalette::ToolTipBase) != QApplication::palette().color(QPalette::Base));
    browser::AddressBox *box = m_pane->addressBox;
    // Coloured first on purpose: the rows that expect the ordinary colour then prove that it is
    // restored, not just that it was never changed.
    box->setEditText(QStringLiteral("https://first/"));
    box->setEditText(text);
    const QColor expected = QApplication::palette().color(tooltipColour ? QPalette::ToolTipBase : QPalette::Base);
    QCOMPARE(box->lineEdit()->palette().color(QPalette::Base), expected);
}

void BrowserPaneTest::titleIsTheBoxTooltip()
{
    emit m_engine->titleChanged(QStringLiteral("Заголовок страницы"));
    QCOMPARE(m_pane->addressBox->toolTip(), QStringLiteral("Заголовок страницы"));
}

void BrowserPaneTest::menuShortcutsWinInTheAddressBox_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("onMenu");
    QTest::addColumn<QString>("text");

    const QString text = QStringLiteral("http://127.0.0.1/kept");
    // Ctrl+U erases the line where the platform binds it so (X11).
    QTest::newRow("Ctrl+U on a menu") << QKeySequence(Qt::CTRL | Qt::Key_U) << true << text;
    // A line edit pastes with Ctrl+V everywhere.
    QTest::newRow("Ctrl+V on a menu") << QKeySequence(Qt::CTRL | Qt::Key_V) << true << text;
    // Setting the text leaves the cursor at its end, so the paste is appended there.
    QTest::newRow("Ctrl+V on no menu stays the box's")
        << QKeySequence(Qt::CTRL | Qt::Key_V) << false << text + QStringLiteral("/pasted");
}

void BrowserPaneTest::menuShortcutsWinInTheAddressBox()
{
    QFETCH(QKeySequence, key);
    QFETCH(bool, onMenu);
    QFETCH(QString, text);
    const QKeyCombination combination = key[0];
    // Where Ctrl+U isn't bound to erasing the line, the box has no claim on the key and the row
    // would prove nothing.
    if (combination == (Qt::CTRL | Qt::Key_U)
        && !QKeySequence::keyBindings(QKeySequence::DeleteCompleteLine).contains(key))
        QSKIP("a line edit of this platform leaves Ctrl+U alone");
    QApplication::clipboard()->setText(QStringLiteral("/pasted"));
    auto *command = new QAction(m_pane.get());
    // The action carries the shortcut in every row. Only the list given to setMenuShortcuts
    // differs, so that list alone decides between the box and the command.
    command->setShortcut(key);
    m_pane->addAction(command);
    QSignalSpy commandRun(command, &QAction::triggered);
    if (onMenu)
        m_pane->setMenuShortcuts({QKeySequence(Qt::CTRL | Qt::Key_N), key});
    m_pane->activateWindow();
    // Shortcuts fire only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(m_pane.get()));
    browser::AddressBox *box = m_pane->addressBox;
    box->setEditText(QStringLiteral("http://127.0.0.1/kept"));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());

    // Sent unclaimed, as the window's shortcut map sends it; a widget claims
    // a key for its own editing by accepting it.
    QKeyEvent shortcutOverride(QEvent::ShortcutOverride, combination.key(), combination.keyboardModifiers());
    // A new event starts out accepted, which would look as if the box had claimed the key.
    shortcutOverride.ignore();
    QApplication::sendEvent(box, &shortcutOverride);
    // Accepting this event makes Qt deliver the key to the widget and not to the shortcut, so for
    // a menu's key the box must leave it unaccepted.
    QCOMPARE(shortcutOverride.isAccepted(), !onMenu);

    QTest::keyClick(box, combination.key(), combination.keyboardModifiers());
    QCOMPARE(commandRun.count(), onMenu ? 1 : 0);
    QCOMPARE(box->currentText(), text);
}

// Event loops end in the reverse order of their start, so a second question
// beside a waiting one is declined at once rather than waiting inside it.
void BrowserPaneTest::pageQuestionWaitsAloneForItsAnswer()
{
    browser::PageQuestion first;
    browser::PageQuestion second;
    std::optional<browser::PageQuestion::Answer> secondGot;
    // Starts with the opposite of the expected value, so the check below fails if the timer's
    // callback never ran.
    bool mayWaitMeanwhile = true;
    // Runs inside first.wait(), whose event loop is the one that lets the timer fire; until then
    // it is only queued.
    QTimer::singleShot(0, [&] {
        mayWaitMeanwhile = browser::PageQuestion::mayWait();
        second.open();
        // Has to return at once. The line that answers the first question comes after it, so a
        // second wait here would keep both from ending.
        secondGot = second.wait();
        first.answer(true, QStringLiteral("да"));
    });
    QVERIFY(browser::PageQuestion::mayWait());
    first.open();
    const browser::PageQuestion::Answer got = first.wait();
    QVERIFY(got.accepted);
    QCOMPARE(got.text, QStringLiteral("да"));
    QVERIFY(!mayWaitMeanwhile);
    QVERIFY(secondGot && !secondGot->accepted);
    // Once the first wait is over, a new question may wait again.
    QVERIFY(browser::PageQuestion::mayWait());

    // Withdrawn before the wait, it is declined without one.
    first.open();
    first.withdraw();
    // The question was accepted earlier in this test; that answer must not carry over after it is
    // opened again.
    QVERIFY(!first.wait().accepted);
}

// Supplies a main with a QApplication, which widgets need. The include after it brings in the
// meta-object code for the class, as Q_OBJECT is used here in a source file and not in a header.
QTEST_MAIN(BrowserPaneTest)
#include "BrowserPaneTest.moc"
