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
        return false;
    }
};

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    QString settingsPath() const { return m_settingsDir.filePath(QStringLiteral("Settings.ini")); }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(app::ApplicationTitle);
    }

    void startUpState()
    {
        MainWindow window(settingsPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Без имени.lrk - Larkspire Page Editor"));
        QCOMPARE(window.currentFileName, QStringLiteral("Без имени.lrk"));
        QCOMPARE(window.statusPanels->panelText(0), QStringLiteral("Без имени.lrk"));
        QCOMPARE(window.statusPanels->panelText(1), QStringLiteral("1"));
        QCOMPARE(window.statusPanels->panelText(2), QStringLiteral("0"));
        QCOMPARE(window.statusPanels->panelText(3), QString());
        QCOMPARE(window.caretPositionLabel->text(), QStringLiteral("(1,0)"));
        QVERIFY(!window.caretPositionLabel->isVisible());
        QCOMPARE(window.tabs->currentWidget(), window.editorTab);
        QCOMPARE(window.pageEditor->positionLabel(), window.caretPositionLabel);
    }

    void layoutOfTheWindow()
    {
        MainWindow window(settingsPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const std::vector<std::pair<int, Qt::Alignment>> panels = {
            {450, Qt::AlignLeft}, {30, Qt::AlignHCenter}, {30, Qt::AlignHCenter}, {50, Qt::AlignRight}};
        QCOMPARE(window.statusPanels->panelCount(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(window.statusPanels->panel(i)->width(), panels[std::size_t(i)].first);
            QVERIFY(window.statusPanels->panel(i)->alignment() & panels[std::size_t(i)].second);
        }
        QCOMPARE(window.statusPanels->height(), 19);

        QCOMPARE(window.tabs->tabPosition(), QTabWidget::South);
        QCOMPARE(window.tabs->count(), 3);
        const QStringList captions = {QStringLiteral("Синтаксис"), QStringLiteral("Редактор"),
                                      QStringLiteral("Браузер")};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(window.tabs->tabText(i), captions[i]);
        QVERIFY(!window.tabs->isTabVisible(0));
        QVERIFY(window.tabs->isTabVisible(1));
        QVERIFY(window.tabs->isTabVisible(2));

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
        const QList<QAction *> items = window.fileMenu->actions();
        QCOMPARE(items.last()->text(), QStringLiteral("Выход"));
        QCOMPARE(items.last()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
        window.exitAction->trigger();
        QVERIFY(!window.isVisible());
    }

    void altF4ClosesTheWindow()
    {
        MainWindow window(settingsPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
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
        QCoreApplication::processEvents();
        counter.paints = 0;
        QTest::keyRelease(window.pageEditor, Qt::Key_A);
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);
        QTest::keyRelease(window.pageEditor, Qt::Key_F4, Qt::ShiftModifier);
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
        QCOMPARE(window.statusPanels->panelText(1), QStringLiteral("2"));
        QCOMPARE(window.statusPanels->panelText(2), QStringLiteral("3"));
        QTest::keyClick(window.pageEditor, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(window.statusPanels->panelText(2), QStringLiteral("2"));
        QCOMPARE(window.caretPositionLabel->text(), QStringLiteral("(2,2)"));
    }

    // In a window narrower than the panels they keep their widths and are
    // cut at the right edge; the caret's panels widen for long numbers only.
    void panelsKeepTheirWidthsAndFitTheirNumbers()
    {
        MainWindow window(settingsPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(535 - (window.frameGeometry().width() - window.width()), window.height());
        QTRY_VERIFY(window.statusPanels->width() < 566);
        const auto geometry = [&](int i) { return window.statusPanels->panel(i)->geometry(); };
        const std::vector<std::pair<int, int>> placed = {{0, 450}, {452, 30}, {484, 30}, {516, 50}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(geometry(i).x(), placed[std::size_t(i)].first);
            QCOMPARE(geometry(i).width(), placed[std::size_t(i)].second);
        }

        QLabel *line = window.statusPanels->panel(1);
        window.statusPanels->setPanelText(1, QStringLiteral("179006"));
        QVERIFY(geometry(1).width() > 30);
        QVERIFY(line->contentsRect().width() >= line->fontMetrics().horizontalAdvance(QStringLiteral("179006")));
        QCOMPARE(geometry(2).x(), geometry(1).right() + 1 + 2);
        window.statusPanels->setPanelText(1, QStringLiteral("12"));
        QCOMPARE(geometry(1).width(), 30);
        QCOMPARE(geometry(2).x(), 484);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
