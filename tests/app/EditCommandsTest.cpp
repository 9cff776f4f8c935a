#include "AppTestSupport.h"

#include "app/FindReplace.h"
#include "platform/StatusPanels.h"

#include <QFontDialog>
#include <QFontInfo>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

namespace {

// "Caption|shortcut" for every item of a menu, "-" for separators and
// "Caption>" for a sub-menu followed by its items.
QStringList itemsOf(const QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            items << QStringLiteral("-");
        } else if (action->menu()) {
            items << action->text() + QLatin1Char('>');
            items << itemsOf(action->menu());
        } else {
            // The caption and the key as the menu shows them: a text after a
            // tab stands in for the shortcut's own name.
            const QString text = action->text();
            const qsizetype tab = text.indexOf(QLatin1Char('\t'));
            const QString shown = tab >= 0 ? text.mid(tab + 1) : action->shortcut().toString();
            items << text.left(tab >= 0 ? tab : text.size()) + QLatin1Char('|') + shown;
        }
    }
    return items;
}

} // namespace

class EditCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void menusAreAsDesigned()
    {
        TestWindow w(false);
        QStringList titles;
        for (const QAction *menu : w.form->menuBar()->actions())
            titles << menu->text();
        QCOMPARE(titles, (QStringList{"Файл", "Правка", "Вставка", "Установки", "Помощь"}));
        QCOMPARE(itemsOf(w.form->help1), (QStringList{"О программе|F1"}));
        QCOMPARE(itemsOf(w.form->file1),
                 (QStringList{"Создать|Ctrl+N", "Открыть|Ctrl+O", "Сохранить|Ctrl+S", "Сохранить как...|", "-",
                              "Преобразовать...|F2", "-", "Выход|Alt+F4"}));
        QCOMPARE(itemsOf(w.form->edit1),
                 (QStringList{"Отменить|Ctrl+Z", "-", "Вырезать|Ctrl+X", "Копировать|Ctrl+C", "Вставить|Ctrl+V",
                              "Удалить|Ctrl+D", "-", "Найти...|Alt+F", "Найти далее|F3", "Заменить...|Alt+R", "-",
                              "Копировать весь текст в буфер|", "Очистить|", "Выделить все|Ctrl+A", "-",
                              "Обновить|F4"}));
        QCOMPARE(itemsOf(w.form->insert1),
                 (QStringList{"Ссылка...|Ctrl+L", "Ссылка на пользователя...|Ctrl+U", "Ссылка на рубрику...|Ctrl+R",
                              "Ссылка на файл...|Ctrl+F", "-", "Рисунок...|Ctrl+I",
                              "Рисунок с размерами...|Ctrl+Alt+I", "Рисунок-ссылка...|Ctrl+Alt+L", "-",
                              "Бегущая строка...|", "Обрыв строки|Ctrl+Enter", "Цвет...|"}));
        QCOMPARE(itemsOf(w.form->settings1),
                 (QStringList{"Шрифт...|Alt+F", "Перенос по словам|", "Только чтение|", "-", "Браузер|",
                              "Строка состояния|"}));
        QCOMPARE(itemsOf(w.form->PopupMenu1),
                 (QStringList{"Вырезать|", "Копировать|", "Вставить|", "-", "Найти...|", "-", "Обновить|",
                              "Использовать>", "Как ссылку|", "Как текст бегущей строки|", "-", "Отменить|"}));
        const QList<std::pair<QAction *, bool>> checks = {
            {w.form->WordWrap1, true}, {w.form->readonly1, false}, {w.form->browser1, true}, {w.form->visstbar1, true}};
        for (const auto &[item, checked] : checks) {
            QVERIFY(item->isCheckable());
            QCOMPARE(item->isChecked(), checked);
        }
    }

    void altFRunsFindNeverFont()
    {
        TestWindow w;
        w.press(Qt::ALT | Qt::Key_F);
        QTRY_VERIFY(w.form->JvFindReplace1->findDialog() && w.form->JvFindReplace1->findDialog()->isVisible());
        QVERIFY(!qobject_cast<QFontDialog *>(QApplication::activeModalWidget()));
        w.form->JvFindReplace1->findDialog()->close();
    }

    void undoIsOneStepAndMenuKeysWin()
    {
        TestWindow w;
        QTest::keyClicks(w.memo(), QStringLiteral("abc"));
        w.press(Qt::CTRL | Qt::Key_Z);
        QCOMPARE(w.memo()->Text(), QString());
        w.press(Qt::CTRL | Qt::Key_Z);
        QCOMPARE(w.memo()->Text(), QStringLiteral("abc"));
        w.press(Qt::CTRL | Qt::Key_Z);
        QCOMPARE(w.memo()->Text(), QString());

        w.memo()->SetText(QStringLiteral("keep this"));
        w.press(Qt::CTRL | Qt::Key_Z);
        QCOMPARE(w.memo()->Text(), QStringLiteral("keep this"));

        w.select(4, 9);
        w.press(Qt::CTRL | Qt::Key_D);
        QCOMPARE(w.memo()->Text(), QStringLiteral("keep"));
        w.form->N24->trigger();
        QCOMPARE(w.memo()->Text(), QStringLiteral("keep this"));
        w.form->undo1->trigger();
        QCOMPARE(w.memo()->Text(), QStringLiteral("keep"));
    }

    void clipboardCommands()
    {
        TestWindow w;
        w.memo()->SetText(QStringLiteral("one two"));
        QApplication::clipboard()->setText(QStringLiteral("old"));
        w.select(0, 0);
        w.press(Qt::CTRL | Qt::Key_C);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("old"));
        w.select(0, 3);
        w.press(Qt::CTRL | Qt::Key_X);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one"));
        QCOMPARE(w.memo()->Text(), QStringLiteral(" two"));
        w.press(Qt::CTRL | Qt::Key_End);
        w.press(Qt::CTRL | Qt::Key_V);
        QCOMPARE(w.memo()->Text(), QStringLiteral(" twoone"));
        w.press(Qt::CTRL | Qt::Key_A);
        QCOMPARE(w.memo()->textCursor().selectedText(), QStringLiteral(" twoone"));
    }

    void copyWholeText()
    {
        TestWindow w;
        w.memo()->SetText(QStringLiteral("abc"));
        w.select(1, 1);
        w.form->N5->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc"));
        QCOMPARE(w.memo()->Text(), QStringLiteral("abc"));
        QVERIFY(!w.memo()->textCursor().hasSelection());
        QCOMPARE(w.memo()->textCursor().position(), 3);

        // Read-only: nothing is pasted, the whole text stays selected.
        w.form->readonly1->trigger();
        w.form->N5->trigger();
        QCOMPARE(w.memo()->textCursor().selectedText(), QStringLiteral("abc"));

        // An empty editor pastes what the clipboard held.
        w.form->readonly1->trigger();
        w.form->clear1->trigger();
        QApplication::clipboard()->setText(QStringLiteral("held"));
        w.form->N5->trigger();
        QCOMPARE(w.memo()->Text(), QStringLiteral("held"));
    }

    void readOnlyBlocksTheMemberButNotTheProgram()
    {
        TestWindow w;
        w.memo()->SetText(QStringLiteral("text"));
        w.form->readonly1->trigger();
        QVERIFY(w.form->readonly1->isChecked());
        QTest::keyClicks(w.memo(), QStringLiteral("x"));
        QApplication::clipboard()->setText(QStringLiteral("clip"));
        w.press(Qt::CTRL | Qt::Key_V);
        w.select(0, 2);
        w.press(Qt::CTRL | Qt::Key_D);
        w.press(Qt::CTRL | Qt::Key_X);
        QCOMPARE(w.memo()->Text(), QStringLiteral("text"));
        w.form->clear1->trigger();
        QCOMPARE(w.memo()->Text(), QString());
        w.form->readonly1->trigger();
        QVERIFY(!w.memo()->isReadOnly());
    }

    void viewSwitches()
    {
        TestWindow w;
        w.form->WordWrap1->trigger();
        QVERIFY(!w.form->WordWrap1->isChecked());
        QCOMPARE(w.memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(w.memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        w.form->WordWrap1->trigger();
        QVERIFY(w.form->WordWrap1->isChecked());
        QCOMPARE(w.memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(w.memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        w.form->PageControl1->setCurrentWidget(w.form->TabSheet3);
        w.form->browser1->trigger();
        QVERIFY(!w.form->PageControl1->tabBar()->isVisible());
        QCOMPARE(w.form->PageControl1->currentWidget(), w.form->TabSheet2);
        w.form->browser1->trigger();
        QVERIFY(w.form->PageControl1->tabBar()->isVisible());
        QVERIFY(w.form->PageControl1->isTabVisible(2));
        QCOMPARE(w.form->PageControl1->currentWidget(), w.form->TabSheet2);

        w.form->visstbar1->trigger();
        QVERIFY(!w.form->StatusBar1->isVisible());
        w.form->visstbar1->trigger();
        QVERIFY(w.form->StatusBar1->isVisible());
    }

    void fontDialogKeepsItsOwnFont()
    {
        TestWindow w;
        QVERIFY(withModal<QFontDialog>([&] { w.form->N3->trigger(); }, [](QFontDialog *dialog) {
            QCOMPARE(dialog->currentFont().pointSize(), 10);
            QFont chosen(QStringLiteral("DejaVu Sans Mono"));
            chosen.setPointSize(14);
            chosen.setBold(true);
            dialog->setCurrentFont(chosen);
            dialog->accept();
        }));
        QCOMPARE(w.memo()->editorFont().pointSize(), 14);
        QVERIFY(w.memo()->editorFont().bold());
        QVERIFY(withModal<QFontDialog>([&] { w.form->N3->trigger(); }, [](QFontDialog *dialog) {
            QCOMPARE(dialog->currentFont().pointSize(), 14);
            dialog->reject();
        }));
        QCOMPARE(w.memo()->editorFont().pointSize(), 14);
    }

    void fontDialogOkWithoutAChangeKeepsTheFont()
    {
        TestWindow w;
        const QFont before = w.memo()->editorFont();
        QVERIFY(withModal<QFontDialog>([&] { w.form->N3->trigger(); }, [&](QFontDialog *dialog) {
            // The stored family may not be installed: the dialog shows the one on screen.
            QCOMPARE(QFontInfo(dialog->currentFont()).family(), QFontInfo(before).family());
            QCOMPARE(dialog->currentFont().pointSize(), before.pointSize());
            dialog->accept();
        }));
        QCOMPARE(w.memo()->editorFont().family(), before.family());
        QCOMPARE(w.memo()->editorFont().pointSize(), before.pointSize());
        QVERIFY(QFontInfo(w.memo()->editorFont()).fixedPitch());
    }

    void popupMenuRunsTheSameCommands()
    {
        TestWindow w;
        w.memo()->SetText(QStringLiteral("abc"));
        w.select(0, 1);
        w.form->N18->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a"));
        w.form->N17->trigger();
        QCOMPARE(w.memo()->Text(), QStringLiteral("bc"));
        w.form->N20->trigger();
        QCOMPARE(w.memo()->Text(), QStringLiteral("abc"));
    }
};

QTEST_MAIN(EditCommandsTest)
#include "EditCommandsTest.moc"
