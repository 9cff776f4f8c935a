/*
 * Checks the main window as the user meets it: start-up state, layout, closing, the status bar
 * panels and switching between pages. Each test opens its own window, but they are all given the
 * same settings path in one temporary directory. Tests wait until the window is exposed before
 * measuring it, and until it is active where they rely on keyboard focus or shortcuts. Panels are
 * addressed by index: 0 is the document name, 1 the line, 2 the column and 3 the last one.
 */
#include "app/MainWindow.h"

#include "editor/ColoringEditor.h"
#include "markup/Lexer.h"
#include "platform/StatusPanels.h"

#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using app::MainWindow;

namespace {

// Counts the paint events that reach a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the watched widget still paints normally while
        // being counted.
        return false;
    }
};

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    // The file lies in a directory that is removed with the test object, so the user's own
    // settings are neither read nor changed.
    QString settingsPath() const { return m_settingsDir.filePath(QStringLiteral("Settings.ini")); }

private slots:
    // Qt Test calls this before the other slots, so the name is in place when the first window is
    // built.
    void initTestCase() { QCoreApplication::setApplicationName(app::ApplicationTitle); }

    void startUpState()
    {
        MainWindow window(settingsPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Без имени.lrk - Larkspire Page Editor"));
        QCOMPARE(window.currentFileName, QStringLiteral("Без имени.lrk"));
        QCOMPARE(window.statusPanels->panelText(0), QStringLiteral("Без имени.lrk"));
        // Lines are counted from 1 and columns from 0, so an empty page shows 1 and 0, and the
        // label reads "(1,0)".
        QCOMPARE(window.statusPanels->panelText(1), QStringLiteral("1"));
        QCOMPARE(window.statusPanels->panelText(2), QStringLiteral("0"));
        QCOMPARE(window.statusPanels->panelText(3), QString());
        QCOMPARE(window.caretPositionLabel->text(), QStringLiteral("(1,0)"));
        // The label stays hidden yet keeps its text up to date; the editor writes to this same
        // object, as the last comparison of this test shows.
        QVERIFY(!window.caretPositionLabel->isVisible());
        QCOMPARE(window.tabs->currentWidget(), window.editorTab);
        QCOMPARE(window.pageEditor->positionLabel(), window.caretPositionLabel);
    }

    void layoutOfTheWindow()
    {
        MainWindow window(settingsPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // At the design width every panel has its own width.
        window.resize(825 - (window.frameGeometry().width() - window.width()), window.height());
        // The panels need 450 + 30 + 30 + 50 = 560 pixels, plus three gaps of 2, which makes 566.
        // Waiting for more than that ensures that none of them is squeezed when measured.
        QTRY_VERIFY(window.statusPanels->width() > 566);
        const std::vector<std::pair<int, Qt::Alignment>> panels = {
            {450, Qt::AlignLeft}, {30, Qt::AlignHCenter}, {30, Qt::AlignHCenter}, {50, Qt::AlignRight}};
        QCOMPARE(window.statusPanels->panelCount(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(window.statusPanels->panel(i)->width(), panels[std::size_t(i)].first);
            // Only the horizontal flag is tested, because the alignment may also carry a vertical
            // one.
            QVERIFY(window.statusPanels->panel(i)->alignment() & panels[std::size_t(i)].second);
        }
        QCOMPARE(window.statusPanels->height(), 19);

        QCOMPARE(window.tabs->tabPosition(), QTabWidget::South);
        // Two tabs on the row; the keyword sheet "Синтаксис" has none.
        QCOMPARE(window.tabs->count(), 2);
        const QStringList captions = {QStringLiteral("Редактор"), QStringLiteral("Браузер")};
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(window.tabs->tabText(i), captions[i]);
            QVERIFY(window.tabs->isTabVisible(i));
        }
        QCOMPARE(window.syntaxTab->windowTitle(), QStringLiteral("Синтаксис"));
        // The sheet is not a page of the tab widget at all, which is more than a hidden tab; code
        // that looks up its index gets -1.
        QCOMPARE(window.tabs->indexOf(window.syntaxTab), -1);
        QVERIFY(!window.syntaxTab->isVisible());
        QVERIFY(!window.keywordList->isVisible());
        QCOMPARE(window.keywordList->parentWidget(), window.syntaxTab);

        // The list has to mirror the vocabulary in length and order, since the loop compares
        // entries by index.
        QCOMPARE(window.keywordList->count(), int(markup::KeywordVocabulary.size()));
        for (int i = 0; i < window.keywordList->count(); ++i)
            QCOMPARE(window.keywordList->item(i)->text().toStdString(),
                     std::string(markup::KeywordVocabulary[std::size_t(i)]));

        QVERIFY(window.pageEditor->lineWrapMode() == QPlainTextEdit::WidgetWidth);
        QCOMPARE(window.pageEditor->editorFont().family(), QStringLiteral("Lucida Console"));
        QCOMPARE(window.pageEditor->editorFont().pointSize(), 10);
        QCOMPARE(window.font().family(), QStringLiteral("Tahoma"));
    }

    void exitClosesTheWindowWithoutAQuestion()
    {
        MainWindow window(settingsPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.pageEditor->setPlainText(QStringLiteral("unsaved text"));
        const QList<QAction *> items = window.menus.file.menu->actions();
        QCOMPARE(items.last()->text(), QStringLiteral("Выход"));
        QCOMPARE(items.last()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
        // A confirmation dialog would block here, so reaching the next line already shows that the
        // action closed the window without asking.
        window.menus.file.exit->trigger();
        QVERIFY(!window.isVisible());
    }

    void altF4ClosesTheWindow()
    {
        MainWindow window(settingsPath());
        window.show();
        // Shortcuts are delivered only in an active window, so being exposed isn't enough for this
        // test.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The key goes to the editor, which must not swallow it before the window's shortcut sees
        // it.
        QTest::keyClick(window.pageEditor, Qt::Key_F4, Qt::AltModifier);
        QVERIFY(!window.isVisible());
    }

    void releasingF4RepaintsTheEditor()
    {
        MainWindow window(settingsPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PaintCounter counter;
        window.pageEditor->viewport()->installEventFilter(&counter);
        // Paint events still pending from showing the window are handled first, then the count is
        // reset, so later paints can be put down to the key releases.
        QCoreApplication::processEvents();
        counter.paints = 0;
        // Releasing another key is the control case: it shows that key releases in general don't
        // cause a repaint.
        QTest::keyRelease(window.pageEditor, Qt::Key_A);
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);
        QTest::keyRelease(window.pageEditor, Qt::Key_F4, Qt::ShiftModifier);
        // The repaint may be scheduled and not immediate, hence the wait.
        QTRY_VERIFY(counter.paints > 0);
    }

    void typingUpdatesThePanels()
    {
        MainWindow window(settingsPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.pageEditor->setFocus();
        QTest::keyClicks(window.pageEditor, QStringLiteral("^br^"));
        QTest::keyClick(window.pageEditor, Qt::Key_Return);
        QTest::keyClicks(window.pageEditor, QStringLiteral("abc"));
        // The Return put the caret on the second line and "abc" moved it to column 3; the tag on
        // the first line doesn't count towards the column.
        QCOMPARE(window.statusPanels->panelText(1), QStringLiteral("2"));
        QCOMPARE(window.statusPanels->panelText(2), QStringLiteral("3"));
        QTest::keyClick(window.pageEditor, Qt::Key_Left, Qt::ShiftModifier);
        // Shift+Left selects the "c" while the anchor stays at 3, so the panel has to follow the
        // moving end of the selection.
        QCOMPARE(window.statusPanels->panelText(2), QStringLiteral("2"));
        QCOMPARE(window.caretPositionLabel->text(), QStringLiteral("(2,2)"));
    }

    // In a window wide enough for them the panels keep their design widths;
    // the caret's panels widen for long numbers only.
    void panelsKeepTheirWidthsAndFitTheirNumbers()
    {
        MainWindow window(settingsPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(825 - (window.frameGeometry().width() - window.width()), window.height());
        QTRY_VERIFY(window.statusPanels->width() > 566);
        const auto geometry = [&](int i) { return window.statusPanels->panel(i)->geometry(); };
        // Each panel starts 2 pixels after the one before it ends: 0 + 450 + 2 = 452, 452 + 30 + 2
        // = 484 and 484 + 30 + 2 = 516.
        const std::vector<std::pair<int, int>> placed = {{0, 450}, {452, 30}, {484, 30}, {516, 50}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(geometry(i).x(), placed[std::size_t(i)].first);
            QCOMPARE(geometry(i).width(), placed[std::size_t(i)].second);
        }

        QLabel *line = window.statusPanels->panel(1);
        window.statusPanels->setPanelText(1, QStringLiteral("179006"));
        QVERIFY(geometry(1).width() > 30);
        QVERIFY(line->contentsRect().width() >= line->fontMetrics().horizontalAdvance(QStringLiteral("179006")));
        // QRect::right() is the last column inside the panel, so 1 leads to the first column
        // outside and 2 more cross the gap. The column panel has to shift along when the line
        // panel grows.
        QCOMPARE(geometry(2).x(), geometry(1).right() + 1 + 2);
        window.statusPanels->setPanelText(1, QStringLiteral("12"));
        // The extra width must be given back when the number gets short again, and the following
        // panel returns to its design position.
        QCOMPARE(geometry(1).width(), 30);
        QCOMPARE(geometry(2).x(), 484);

        // Numbers of one shape after one another are each as wide as their
        // own text needs, with or without the estimate's "~".
        const int room = 2 * line->frameWidth() + 2 * line->margin() + line->fontMetrics().averageCharWidth();
        for (const QString &number : {QStringLiteral("111111"), QStringLiteral("888888"), QStringLiteral("~111111"),
                                      QStringLiteral("~888888"), QStringLiteral("1~1"), QStringLiteral("~")}) {
            window.statusPanels->setPanelText(1, number);
            // The width is the text's advance plus frame, margin and one average character, but at
            // least 30. With a room of 10, an advance of 42 gives 52, while an advance of 8 gives
            // 18 and is raised to 30. The geometry is read at once, so setPanelText must have laid
            // out the panels before it returns.
            QCOMPARE(geometry(1).width(), std::max(30, line->fontMetrics().horizontalAdvance(number) + room));
        }
    }

    // The panels draw their texts unshaped, in the bar's own font, which they
    // follow when it changes.
    void panelsFollowTheBarsFont()
    {
        MainWindow window(settingsPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QFont bigger = window.statusPanels->font();
        bigger.setFamily(QStringLiteral("DejaVu Serif"));
        bigger.setPointSize(bigger.pointSize() + 5);
        // The font is set on the bar alone; every panel has to pick up the family and size from
        // it.
        window.statusPanels->setFont(bigger);
        for (int i = 0; i < window.statusPanels->panelCount(); ++i) {
            const QFont font = window.statusPanels->panel(i)->font();
            QCOMPARE(font.family(), bigger.family());
            QCOMPARE(font.pointSize(), bigger.pointSize());
            // The strategy is a set of flags, so the bit is tested by itself. It has to survive
            // the change of font, which would be lost if the bar's font were copied over as it is.
            QVERIFY(font.styleStrategy() & QFont::PreferNoShaping);
        }
    }

    // The line, column and last panels stay whole inside the status bar at
    // every width the window takes, whatever numbers they show; the
    // document name gives way first.
    void caretPanelsStayInsideTheBar_data()
    {
        QTest::addColumn<int>("outerWidth"); // 0: the narrowest the window allows
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("column");

        // clang-format off
        QTest::newRow("535, start") << 535 << "1" << "0";
        QTest::newRow("535, six-digit line") << 535 << "179006" << "0";
        QTest::newRow("535, estimated line") << 535 << "~104512" << "4096";
        // 2147483647 is the largest signed 32-bit number, so no int can need more digits in these
        // panels.
        QTest::newRow("535, widest numbers") << 535 << "~2147483647" << "2147483647";
        QTest::newRow("narrowest, start") << 0 << "1" << "0";
        QTest::newRow("narrowest, six-digit line") << 0 << "179006" << "17";
        QTest::newRow("narrowest, widest numbers") << 0 << "~2147483647" << "2147483647";
        // clang-format on
    }

    void caretPanelsStayInsideTheBar()
    {
        QFETCH(int, outerWidth);
        QFETCH(QString, line);
        QFETCH(QString, column);

        MainWindow window(settingsPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int frame = window.frameGeometry().width() - window.width();
        // A width of 1 is below what the window accepts, so Qt enlarges it to the window's
        // minimum; that yields the narrowest case without knowing its size in advance.
        window.resize(outerWidth > 0 ? outerWidth - frame : 1, window.height());
        if (outerWidth > 0)
            QTRY_COMPARE(window.width(), outerWidth - frame);
        // The bar gets its width from the window's layout, possibly later than the window itself,
        // so measuring has to wait for both to agree.
        QTRY_COMPARE(window.statusPanels->width(), window.width());
        // The texts are set after resizing, so the bar has to make room for long numbers within a
        // width that is already fixed.
        window.statusPanels->setPanelText(1, line);
        window.statusPanels->setPanelText(2, column);

        const QRect bar = window.statusPanels->rect();
        QRect previous;
        // Panel 0 is left out because the document name is the one allowed to shrink.
        for (int i = 1; i < 4; ++i) {
            QLabel *panel = window.statusPanels->panel(i);
            // The rectangle is converted to the bar's own coordinates, which keeps the test valid
            // however the panels are nested inside it.
            const QRect placed(panel->mapTo(window.statusPanels, QPoint(0, 0)), panel->size());
            QVERIFY2(bar.contains(placed), qPrintable(QStringLiteral("panel %1 at %2..%3 in a bar %4 wide")
                                                          .arg(i)
                                                          .arg(placed.left())
                                                          .arg(placed.right())
                                                          .arg(bar.width())));
            // Fitting in the bar isn't enough; a panel could do so by cutting off its number.
            QVERIFY(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(panel->text()));
            // Both edges are columns inside their panels, so a strictly greater left edge means
            // that neighbours don't overlap.
            QVERIFY(i == 1 || placed.left() > previous.right());
            previous = placed;
        }
        // The caret's panels keep their own width while it is enough.
        if (line.size() == 1)
            QCOMPARE(window.statusPanels->panel(1)->width(), 30);
        // The last panel keeps its full width even in the narrowest window with the longest
        // numbers.
        QCOMPARE(window.statusPanels->panel(3)->width(), 50);
    }

    // Only the pages whose tabs are shown can come to the front: Ctrl+Tab and
    // Ctrl+Shift+Tab and clicks on the tab row skip the keyword page always
    // and the browser page while the browser is switched off.
    void hiddenPagesCannotBeReached_data()
    {
        QTest::addColumn<bool>("browser");
        QTest::newRow("browser off") << false;
        QTest::newRow("browser on") << true;
    }

    void hiddenPagesCannotBeReached()
    {
        QFETCH(bool, browser);

        MainWindow window(settingsPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The settings path is shared by the tests, so the switch is brought to the wanted state
        // by comparison, not by assuming a default.
        if (window.menus.settings.browser->isChecked() != browser)
            window.menus.settings.browser->trigger();
        QCOMPARE(window.menus.settings.browser->isChecked(), browser);

        struct Press {
            const char *name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        // Ctrl+Shift+Tab arrives from the keyboard as Backtab.
        const Press presses[] = {{"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
                                 {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}};
        // With two reachable pages each press moves to the other one, in either direction,
        // starting from the editor. With one page, the four presses must leave the editor in
        // front.
        const QList<QWidget *> expected = browser ? QList<QWidget *>{window.browserTab, window.editorTab,
                                                                     window.browserTab, window.editorTab}
                                                  : QList<QWidget *>{window.editorTab, window.editorTab,
                                                                     window.editorTab, window.editorTab};
        for (const Press &press : presses) {
            // Both routes are tried because the editor has the focus and might take the Tab key
            // for itself before the tab widget sees it.
            for (const bool toTabs : {true, false}) {
                // Each round starts from the editor page, as the expected sequences do.
                window.tabs->setCurrentWidget(window.editorTab);
                window.pageEditor->setFocus();
                QList<QWidget *> shown;
                for (int i = 0; i < 4; ++i) {
                    // To the tab widget itself, or to whatever has the focus.
                    QTest::keyClick(toTabs ? static_cast<QWidget *>(window.tabs) : nullptr, press.key, press.modifiers);
                    shown << window.tabs->currentWidget();
                }
                QVERIFY2(shown == expected,
                         qPrintable(QStringLiteral("%1 sent to %2")
                                        .arg(QLatin1String(press.name), toTabs ? "the tabs" : "the focus")));
            }
        }

        window.tabs->setCurrentWidget(window.editorTab);
        QTabBar *bar = window.tabs->tabBar();
        // The row may be hidden when it has nothing to switch between, and then there is nothing
        // to click.
        if (bar->isVisible()) {
            // Clicks every two pixels along the middle of the row also hit narrow tabs and the
            // empty space beside them.
            for (int x = 0; x < bar->width(); x += 2) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, bar->height() / 2));
                QVERIFY(window.tabs->currentWidget() != window.syntaxTab);
            }
        }
        for (QWidget *page : {window.syntaxTab, window.browserTab}) {
            // With the browser switched on its page is meant to be reachable, so only the keyword
            // page is checked.
            if (page == window.browserTab && browser)
                continue;
            // For the keyword page this is -1. Qt answers an invalid index with an empty rectangle
            // and a disabled state, so the same checks serve both a missing tab and a hidden one.
            const int index = window.tabs->indexOf(page);
            QVERIFY(!bar->isVisible() || bar->tabRect(index).isEmpty());
            QVERIFY(!window.tabs->isTabEnabled(index));
        }
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
