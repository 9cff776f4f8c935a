#include "app/LRKEditor.h"

#include "editor/Memo.h"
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

using app::TForm1;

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
        TForm1 form(settingsPath());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Без имени.lrk - Larkspire Page Editor"));
        QCOMPARE(form.CurrentFileName, QStringLiteral("Без имени.lrk"));
        QCOMPARE(form.StatusBar1->panelText(0), QStringLiteral("Без имени.lrk"));
        QCOMPARE(form.StatusBar1->panelText(1), QStringLiteral("1"));
        QCOMPARE(form.StatusBar1->panelText(2), QStringLiteral("0"));
        QCOMPARE(form.StatusBar1->panelText(3), QString());
        QCOMPARE(form.Label1->text(), QStringLiteral("(1,0)"));
        QVERIFY(!form.Label1->isVisible());
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet2);
        QCOMPARE(form.Memo1->positionLabel(), form.Label1);
    }

    void layoutOfTheWindow()
    {
        TForm1 form(settingsPath());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const std::vector<std::pair<int, Qt::Alignment>> panels = {
            {450, Qt::AlignLeft}, {30, Qt::AlignHCenter}, {30, Qt::AlignHCenter}, {50, Qt::AlignRight}};
        QCOMPARE(form.StatusBar1->panelCount(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(form.StatusBar1->panel(i)->width(), panels[std::size_t(i)].first);
            QVERIFY(form.StatusBar1->panel(i)->alignment() & panels[std::size_t(i)].second);
        }
        QCOMPARE(form.StatusBar1->height(), 19);

        QCOMPARE(form.PageControl1->tabPosition(), QTabWidget::South);
        QCOMPARE(form.PageControl1->count(), 3);
        const QStringList captions = {QStringLiteral("Синтаксис"), QStringLiteral("Редактор"),
                                      QStringLiteral("Браузер")};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(form.PageControl1->tabText(i), captions[i]);
        QVERIFY(!form.PageControl1->isTabVisible(0));
        QVERIFY(form.PageControl1->isTabVisible(1));
        QVERIFY(form.PageControl1->isTabVisible(2));

        QCOMPARE(form.KeywordList->count(), int(markup::KeywordVocabulary.size()));
        for (int i = 0; i < form.KeywordList->count(); ++i)
            QCOMPARE(form.KeywordList->item(i)->text().toStdString(),
                     std::string(markup::KeywordVocabulary[std::size_t(i)]));

        QVERIFY(form.Memo1->lineWrapMode() == QPlainTextEdit::WidgetWidth);
        QCOMPARE(form.Memo1->editorFont().family(), QStringLiteral("Lucida Console"));
        QCOMPARE(form.Memo1->editorFont().pointSize(), 10);
        QCOMPARE(form.font().family(), QStringLiteral("Tahoma"));
    }

    void exitClosesTheWindowWithoutAQuestion()
    {
        TForm1 form(settingsPath());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Memo1->setPlainText(QStringLiteral("unsaved text"));
        const QList<QAction *> items = form.file1->actions();
        QCOMPARE(items.last()->text(), QStringLiteral("Выход"));
        QCOMPARE(items.last()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
        form.close1->trigger();
        QVERIFY(!form.isVisible());
    }

    void altF4ClosesTheWindow()
    {
        TForm1 form(settingsPath());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(form.Memo1, Qt::Key_F4, Qt::AltModifier);
        QVERIFY(!form.isVisible());
    }

    void releasingF4RepaintsTheEditor()
    {
        TForm1 form(settingsPath());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        PaintCounter counter;
        form.Memo1->viewport()->installEventFilter(&counter);
        QCoreApplication::processEvents();
        counter.paints = 0;
        QTest::keyRelease(form.Memo1, Qt::Key_A);
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);
        QTest::keyRelease(form.Memo1, Qt::Key_F4, Qt::ShiftModifier);
        QTRY_VERIFY(counter.paints > 0);
    }

    void typingUpdatesThePanels()
    {
        TForm1 form(settingsPath());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.Memo1->setFocus();
        QTest::keyClicks(form.Memo1, QStringLiteral("^br^"));
        QTest::keyClick(form.Memo1, Qt::Key_Return);
        QTest::keyClicks(form.Memo1, QStringLiteral("abc"));
        QCOMPARE(form.StatusBar1->panelText(1), QStringLiteral("2"));
        QCOMPARE(form.StatusBar1->panelText(2), QStringLiteral("3"));
        QTest::keyClick(form.Memo1, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(form.StatusBar1->panelText(2), QStringLiteral("2"));
        QCOMPARE(form.Label1->text(), QStringLiteral("(2,2)"));
    }

    // In a window narrower than the panels they keep their widths and are
    // cut at the right edge; the caret's panels widen for long numbers only.
    void panelsKeepTheirWidthsAndFitTheirNumbers()
    {
        TForm1 form(settingsPath());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(535 - (form.frameGeometry().width() - form.width()), form.height());
        QTRY_VERIFY(form.StatusBar1->width() < 566);
        const auto geometry = [&](int i) { return form.StatusBar1->panel(i)->geometry(); };
        const std::vector<std::pair<int, int>> placed = {{0, 450}, {452, 30}, {484, 30}, {516, 50}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(geometry(i).x(), placed[std::size_t(i)].first);
            QCOMPARE(geometry(i).width(), placed[std::size_t(i)].second);
        }

        QLabel *line = form.StatusBar1->panel(1);
        form.StatusBar1->setPanelText(1, QStringLiteral("179006"));
        QVERIFY(geometry(1).width() > 30);
        QVERIFY(line->contentsRect().width() >= line->fontMetrics().horizontalAdvance(QStringLiteral("179006")));
        QCOMPARE(geometry(2).x(), geometry(1).right() + 1 + 2);
        form.StatusBar1->setPanelText(1, QStringLiteral("12"));
        QCOMPARE(geometry(1).width(), 30);
        QCOMPARE(geometry(2).x(), 484);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
