/*
 * Looks at the window's menus from two sides: what they show, and what their commands do to the
 * editor, the clipboard and the view. menuItemRows is the shared table: one test finds each row's
 * action in its menu, another compares the whole table with what commandsOf collects from the live
 * menus, so the two cannot drift apart. itemsOf turns a menu into strings to compare with the
 * designed layout. The behaviour tests trigger an action or press its shortcut in a fresh
 * TestWindow, and the font tests answer the dialog through withModal.
 */
#include "AppTestSupport.h"

#include "app/FindReplace.h"
#include "platform/StatusPanels.h"

#include <QFontDialog>
#include <QFontInfo>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

namespace {

using MenuItemOf = std::function<QAction *(const app::WindowMenus &)>;

// name serves twice, as the tag of the test row and as the object name the action must carry. item
// is a function and not a pointer because the data rows are built before the test has a window;
// each test applies it to its own window's menus.
struct MenuItemRow {
    const char *name;
    const char *menu;
    MenuItemOf item;
};

// Every item the window's menus hold, by the object name it is found by and
// the object name of the menu it sits in.
QList<MenuItemRow> menuItemRows()
{
    using M = const app::WindowMenus &;
    // The rows follow the menus from top to bottom, with a sub-menu's items where the sub-menu
    // sits. everyMenuCommandIsReachable compares in order, so a new command needs its row in the
    // matching place.
    return {
        {"newAction", "fileMenu", [](M m) { return m.file.newDocument; }},
        {"openAction", "fileMenu", [](M m) { return m.file.open; }},
        {"saveAction", "fileMenu", [](M m) { return m.file.save; }},
        {"saveAsAction", "fileMenu", [](M m) { return m.file.saveAs; }},
        {"convertAction", "fileMenu", [](M m) { return m.file.convert; }},
        {"exitAction", "fileMenu", [](M m) { return m.file.exit; }},
        {"undoAction", "editMenu", [](M m) { return m.edit.undo; }},
        {"cutAction", "editMenu", [](M m) { return m.edit.cut; }},
        {"copyAction", "editMenu", [](M m) { return m.edit.copy; }},
        {"pasteAction", "editMenu", [](M m) { return m.edit.paste; }},
        {"deleteAction", "editMenu", [](M m) { return m.edit.deleteSelection; }},
        {"findAction", "editMenu", [](M m) { return m.edit.find; }},
        {"findNextAction", "editMenu", [](M m) { return m.edit.findNext; }},
        {"replaceAction", "editMenu", [](M m) { return m.edit.replace; }},
        {"copyWholeTextAction", "editMenu", [](M m) { return m.edit.copyWholeText; }},
        {"clearAction", "editMenu", [](M m) { return m.edit.clear; }},
        {"selectAllAction", "editMenu", [](M m) { return m.edit.selectAll; }},
        {"refreshAction", "editMenu", [](M m) { return m.edit.refresh; }},
        {"insertLinkAction", "insertMenu", [](M m) { return m.insert.link; }},
        {"insertUserLinkAction", "insertMenu", [](M m) { return m.insert.userLink; }},
        {"insertSectionLinkAction", "insertMenu", [](M m) { return m.insert.sectionLink; }},
        {"insertFileLinkAction", "insertMenu", [](M m) { return m.insert.fileLink; }},
        {"insertPictureAction", "insertMenu", [](M m) { return m.insert.picture; }},
        {"insertSizedPictureAction", "insertMenu", [](M m) { return m.insert.sizedPicture; }},
        {"insertPictureLinkAction", "insertMenu", [](M m) { return m.insert.pictureLink; }},
        {"insertRunningLineAction", "insertMenu", [](M m) { return m.insert.runningLine; }},
        {"insertLineBreakAction", "insertMenu", [](M m) { return m.insert.lineBreak; }},
        {"insertColorAction", "insertMenu", [](M m) { return m.insert.color; }},
        {"fontAction", "settingsMenu", [](M m) { return m.settings.font; }},
        {"wordWrapAction", "settingsMenu", [](M m) { return m.settings.wordWrap; }},
        {"readOnlyAction", "settingsMenu", [](M m) { return m.settings.readOnly; }},
        {"browserAction", "settingsMenu", [](M m) { return m.settings.browser; }},
        {"statusBarAction", "settingsMenu", [](M m) { return m.settings.statusBar; }},
        {"spellingAction", "settingsMenu", [](M m) { return m.settings.spelling; }},
        {"aboutAction", "helpMenu", [](M m) { return m.help.about; }},
        {"contextCutAction", "editorContextMenu", [](M m) { return m.editorContext.cut; }},
        {"contextCopyAction", "editorContextMenu", [](M m) { return m.editorContext.copy; }},
        {"contextPasteAction", "editorContextMenu", [](M m) { return m.editorContext.paste; }},
        {"contextFindAction", "editorContextMenu", [](M m) { return m.editorContext.find; }},
        {"contextRefreshAction", "editorContextMenu", [](M m) { return m.editorContext.refresh; }},
        {"useAsLinkAction", "useSelectionMenu", [](M m) { return m.editorContext.useSelection.asLink; }},
        {"useAsRunningLineAction", "useSelectionMenu", [](M m) { return m.editorContext.useSelection.asRunningLine; }},
        {"contextUndoAction", "editorContextMenu", [](M m) { return m.editorContext.undo; }},
    };
}

// The commands of a menu and its sub-menus: no separators, no sub-menu items.
QList<QAction *> commandsOf(const QMenu *menu)
{
    QList<QAction *> commands;
    for (QAction *action : menu->actions()) {
        // The recursion puts a sub-menu's commands in the place of the entry that opens it. The
        // editor's context menu thus ends with refresh, the two uses of the selection, and undo.
        if (action->menu())
            commands << commandsOf(action->menu());
        else if (!action->isSeparator())
            commands << action;
    }
    return commands;
}

// "Caption|shortcut" for every item of a menu, "-" for separators and
// "Caption>" for a sub-menu followed by its items.
QStringList itemsOf(const QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            items << QStringLiteral("-");
        } else if (action->menu()) {
            // The nested items follow in the same flat list, with nothing to mark where they end.
            items << action->text() + QLatin1Char('>');
            items << itemsOf(action->menu());
        } else {
            // The caption and the key as the menu shows them: a text after a
            // tab stands in for the shortcut's own name.
            const QString text = action->text();
            // With "Cap\tAlt+F" the tab is at index 3, so the caption is "Cap" and the key
            // "Alt+F". Without a tab the index is -1: the whole text is the caption and the
            // action's shortcut is shown, and an item with neither gives "Cap|".
            const qsizetype tab = text.indexOf(QLatin1Char('\t'));
            const QString shown = tab >= 0 ? text.mid(tab + 1) : action->shortcut().toString();
            items << text.left(tab >= 0 ? tab : text.size()) + QLatin1Char('|') + shown;
        }
    }
    return items;
}

} // namespace

// Lets QtTest carry the function type in a data column. The macro specialises a Qt template, so it
// has to stand outside any other namespace and before the first addColumn or QFETCH that uses the
// type.
Q_DECLARE_METATYPE(MenuItemOf)

class EditCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void menusAreAsDesigned()
    {
        TestWindow w(false);
        QStringList titles;
        for (const QAction *menu : w.window->menuBar()->actions())
            titles << menu->text();
        QCOMPARE(titles, (QStringList{"Файл", "Правка", "Вставка", "Установки", "Помощь"}));
        QCOMPARE(itemsOf(w.window->menus.help.menu), (QStringList{"О программе|F1"}));
        QCOMPARE(itemsOf(w.window->menus.file.menu),
                 (QStringList{"Создать|Ctrl+N", "Открыть|Ctrl+O", "Сохранить|Ctrl+S", "Сохранить как...|", "-",
                              "Преобразовать...|F2", "-", "Выход|Alt+F4"}));
        QCOMPARE(itemsOf(w.window->menus.edit.menu),
                 (QStringList{"Отменить|Ctrl+Z", "-", "Вырезать|Ctrl+X", "Копировать|Ctrl+C", "Вставить|Ctrl+V",
                              "Удалить|Ctrl+D", "-", "Найти...|Alt+F", "Найти далее|F3", "Заменить...|Alt+R", "-",
                              "Копировать весь текст в буфер|", "Очистить|", "Выделить все|Ctrl+A", "-",
                              "Обновить|F4"}));
        QCOMPARE(itemsOf(w.window->menus.insert.menu),
                 (QStringList{"Ссылка...|Ctrl+L", "Ссылка на пользователя...|Ctrl+U", "Ссылка на рубрику...|Ctrl+R",
                              "Ссылка на файл...|Ctrl+F", "-", "Рисунок...|Ctrl+I", "Рисунок с размерами...|Ctrl+Alt+I",
                              "Рисунок-ссылка...|Ctrl+Alt+L", "-", "Бегущая строка...|", "Обрыв строки|Ctrl+Enter",
                              "Цвет...|"}));
        // Alt+F is shown here for the font and in the edit menu for find. altFRunsFindNeverFont
        // settles which of them answers the key.
        QCOMPARE(itemsOf(w.window->menus.settings.menu),
                 (QStringList{"Шрифт...|Alt+F", "Перенос по словам|", "Только чтение|", "-", "Браузер|",
                              "Строка состояния|", "Проверка орфографии|"}));
        QCOMPARE(itemsOf(w.window->menus.editorContext.menu),
                 (QStringList{"Вырезать|", "Копировать|", "Вставить|", "-", "Найти...|", "-", "Обновить|",
                              "Использовать>", "Как ссылку|", "Как текст бегущей строки|", "-", "Отменить|"}));
        const QList<std::pair<QAction *, bool>> checks = {{w.window->menus.settings.wordWrap, true},
                                                          {w.window->menus.settings.readOnly, false},
                                                          {w.window->menus.settings.browser, true},
                                                          {w.window->menus.settings.statusBar, true},
                                                          {w.window->menus.settings.spelling, true}};
        for (const auto &[item, checked] : checks) {
            QVERIFY(item->isCheckable());
            QCOMPARE(item->isChecked(), checked);
        }
    }

    void menuItemsAreTheCommandsTheirMenusShow_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<MenuItemOf>("item");
        for (const MenuItemRow &row : menuItemRows())
            QTest::newRow(row.name) << QString::fromLatin1(row.menu) << row.item;
    }

    void menuItemsAreTheCommandsTheirMenusShow()
    {
        QFETCH(QString, menu);
        QFETCH(MenuItemOf, item);
        TestWindow w(false);
        QAction *action = item(w.window->menus);
        QVERIFY(action);
        QCOMPARE(action->objectName(), QString::fromLatin1(QTest::currentDataTag()));
        // The menu is looked up by its object name and not through WindowMenus, so a field that
        // holds an action of some other menu is noticed. Only direct entries count, which is why
        // the two uses of the selection name useSelectionMenu in their rows and not
        // editorContextMenu.
        const auto *shownIn = w.window->findChild<QMenu *>(menu);
        QVERIFY(shownIn);
        QVERIFY(shownIn->actions().contains(action));
    }

    // Each command of the menu bar's menus and of the editor's context menu
    // is held by the window's menus, once.
    void everyMenuCommandIsReachable()
    {
        TestWindow w(false);
        const app::WindowMenus &menus = w.window->menus;
        QList<QAction *> shown;
        for (const QMenu *menu : {menus.file.menu, menus.edit.menu, menus.insert.menu, menus.settings.menu,
                                  menus.help.menu, menus.editorContext.menu})
            shown << commandsOf(menu);
        QList<QAction *> held;
        for (const MenuItemRow &row : menuItemRows())
            held << row.item(menus);
        // Equal lists rule out a command that no row reaches, a row whose action these menus do
        // not show, and an action listed twice on one side only.
        QCOMPARE(held, shown);
        // commandsOf steps over the entry that opens a sub-menu, so its caption is checked
        // separately.
        QCOMPARE(menus.editorContext.useSelection.menu->menuAction()->text(), QStringLiteral("Использовать"));
    }

    void altFRunsFindNeverFont()
    {
        TestWindow w;
        w.press(Qt::ALT | Qt::Key_F);
        // The dialog may not exist until the command has run, so the null test comes first and the
        // whole condition is polled.
        QTRY_VERIFY(w.window->finder->findDialog() && w.window->finder->findDialog()->isVisible());
        QVERIFY(!qobject_cast<QFontDialog *>(QApplication::activeModalWidget()));
        w.window->finder->findDialog()->close();
    }

    void undoIsOneStepAndMenuKeysWin()
    {
        TestWindow w;
        QTest::keyClicks(w.editor(), QStringLiteral("abc"));
        // The three typed letters go away together. The next Ctrl+Z takes that undo back, so
        // repeated presses swing between the empty text and "abc".
        w.press(Qt::CTRL | Qt::Key_Z);
        QCOMPARE(w.editor()->text(), QString());
        w.press(Qt::CTRL | Qt::Key_Z);
        QCOMPARE(w.editor()->text(), QStringLiteral("abc"));
        w.press(Qt::CTRL | Qt::Key_Z);
        QCOMPARE(w.editor()->text(), QString());

        w.editor()->setText(QStringLiteral("keep this"));
        // Text set by the program is a new starting point with no step behind it, so Ctrl+Z
        // neither changes it nor brings "abc" back.
        w.press(Qt::CTRL | Qt::Key_Z);
        QCOMPARE(w.editor()->text(), QStringLiteral("keep this"));

        // Positions 4 to 9 hold " this" with its leading space, so deleting them leaves "keep".
        w.select(4, 9);
        w.press(Qt::CTRL | Qt::Key_D);
        QCOMPARE(w.editor()->text(), QStringLiteral("keep"));
        // Both menus work on the same single step: the first undo restores the five characters,
        // and the second, from the other menu, reverses it and removes them again.
        w.window->menus.editorContext.undo->trigger();
        QCOMPARE(w.editor()->text(), QStringLiteral("keep this"));
        w.window->menus.edit.undo->trigger();
        QCOMPARE(w.editor()->text(), QStringLiteral("keep"));
    }

    void clipboardCommands()
    {
        TestWindow w;
        w.editor()->setText(QStringLiteral("one two"));
        QApplication::clipboard()->setText(QStringLiteral("old"));
        // Nothing is selected, and copying must then leave the clipboard alone. "old" is there to
        // show the difference between an untouched clipboard and an emptied one.
        w.select(0, 0);
        w.press(Qt::CTRL | Qt::Key_C);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("old"));
        w.select(0, 3);
        w.press(Qt::CTRL | Qt::Key_X);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one"));
        QCOMPARE(w.editor()->text(), QStringLiteral(" two"));
        // The cut left the caret at the start. It moves to the end so that "one" lands behind "
        // two".
        w.press(Qt::CTRL | Qt::Key_End);
        w.press(Qt::CTRL | Qt::Key_V);
        QCOMPARE(w.editor()->text(), QStringLiteral(" twoone"));
        w.press(Qt::CTRL | Qt::Key_A);
        QCOMPARE(w.editor()->textCursor().selectedText(), QStringLiteral(" twoone"));
    }

    void copyWholeText()
    {
        TestWindow w;
        w.editor()->setText(QStringLiteral("abc"));
        // The caret starts inside the text with nothing selected. Ending at 3 without a selection
        // shows that the command pasted the text over itself, which leaves the caret behind the
        // last letter.
        w.select(1, 1);
        w.window->menus.edit.copyWholeText->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc"));
        QCOMPARE(w.editor()->text(), QStringLiteral("abc"));
        QVERIFY(!w.editor()->textCursor().hasSelection());
        QCOMPARE(w.editor()->textCursor().position(), 3);

        // Read-only: nothing is pasted, the whole text stays selected.
        w.window->menus.settings.readOnly->trigger();
        w.window->menus.edit.copyWholeText->trigger();
        QCOMPARE(w.editor()->textCursor().selectedText(), QStringLiteral("abc"));

        // An empty editor pastes what the clipboard held.
        w.window->menus.settings.readOnly->trigger();
        // Read-only is off again by now, as the paste below needs it. The editor is emptied before
        // the clipboard is filled; with no text to copy, the command leaves "held" there and
        // pastes it.
        w.window->menus.edit.clear->trigger();
        QApplication::clipboard()->setText(QStringLiteral("held"));
        w.window->menus.edit.copyWholeText->trigger();
        QCOMPARE(w.editor()->text(), QStringLiteral("held"));
    }

    void readOnlyBlocksTheMemberButNotTheProgram()
    {
        TestWindow w;
        w.editor()->setText(QStringLiteral("text"));
        w.window->menus.settings.readOnly->trigger();
        QVERIFY(w.window->menus.settings.readOnly->isChecked());
        // Typing, pasting, deleting a selection and cutting it are all tried before the one
        // comparison. The clipboard is filled before the paste, since pasting nothing would prove
        // nothing.
        QTest::keyClicks(w.editor(), QStringLiteral("x"));
        QApplication::clipboard()->setText(QStringLiteral("clip"));
        w.press(Qt::CTRL | Qt::Key_V);
        w.select(0, 2);
        w.press(Qt::CTRL | Qt::Key_D);
        w.press(Qt::CTRL | Qt::Key_X);
        QCOMPARE(w.editor()->text(), QStringLiteral("text"));
        // Clear counts as the program's own change and empties the text although read-only is
        // still on.
        w.window->menus.edit.clear->trigger();
        QCOMPARE(w.editor()->text(), QString());
        w.window->menus.settings.readOnly->trigger();
        QVERIFY(!w.editor()->isReadOnly());
    }

    void viewSwitches()
    {
        TestWindow w;
        // Wrapping starts on, so the first trigger turns it off. Unwrapped lines can run past the
        // edge, so the horizontal bar is then shown permanently, and with wrapping it is hidden.
        // The tick, the wrap mode and the bar have to change together.
        w.window->menus.settings.wordWrap->trigger();
        QVERIFY(!w.window->menus.settings.wordWrap->isChecked());
        QCOMPARE(w.editor()->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(w.editor()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        w.window->menus.settings.wordWrap->trigger();
        QVERIFY(w.window->menus.settings.wordWrap->isChecked());
        QCOMPARE(w.editor()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(w.editor()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        // The browser tab is brought to the front first, so that hiding it has to move the window
        // to the editor tab. With the editor already in front, the check would pass by itself.
        w.window->tabs->setCurrentWidget(w.window->browserTab);
        w.window->menus.settings.browser->trigger();
        QVERIFY(!w.window->tabs->tabBar()->isVisible());
        QCOMPARE(w.window->tabs->currentWidget(), w.window->editorTab);
        // Switching the browser back on shows its tab again but must not select it.
        w.window->menus.settings.browser->trigger();
        QVERIFY(w.window->tabs->tabBar()->isVisible());
        QVERIFY(w.window->tabs->isTabVisible(w.window->tabs->indexOf(w.window->browserTab)));
        QCOMPARE(w.window->tabs->currentWidget(), w.window->editorTab);

        w.window->menus.settings.statusBar->trigger();
        QVERIFY(!w.window->statusPanels->isVisible());
        w.window->menus.settings.statusBar->trigger();
        QVERIFY(w.window->statusPanels->isVisible());
    }

    void fontDialogKeepsItsOwnFont()
    {
        TestWindow w;
        QVERIFY(withModal<QFontDialog>([&] { w.window->menus.settings.font->trigger(); },
                                       [](QFontDialog *dialog) {
                                           QCOMPARE(dialog->currentFont().pointSize(), 10);
                                           QFont chosen(QStringLiteral("DejaVu Sans Mono"));
                                           chosen.setPointSize(14);
                                           chosen.setBold(true);
                                           dialog->setCurrentFont(chosen);
                                           dialog->accept();
                                       }));
        QCOMPARE(w.editor()->editorFont().pointSize(), 14);
        QVERIFY(w.editor()->editorFont().bold());
        QVERIFY(withModal<QFontDialog>([&] { w.window->menus.settings.font->trigger(); },
                                       [](QFontDialog *dialog) {
                                           // A second opening has to start from the font chosen
                                           // before, and cancelling must leave that font in place.
                                           QCOMPARE(dialog->currentFont().pointSize(), 14);
                                           dialog->reject();
                                       }));
        QCOMPARE(w.editor()->editorFont().pointSize(), 14);
    }

    void fontDialogOkWithoutAChangeKeepsTheFont()
    {
        TestWindow w;
        const QFont before = w.editor()->editorFont();
        QVERIFY(withModal<QFontDialog>([&] { w.window->menus.settings.font->trigger(); },
                                       [&](QFontDialog *dialog) {
                                           // The stored family may not be installed: the dialog shows the one on
                                           // screen.
                                           QCOMPARE(QFontInfo(dialog->currentFont()).family(),
                                                    QFontInfo(before).family());
                                           QCOMPARE(dialog->currentFont().pointSize(), before.pointSize());
                                           dialog->accept();
                                       }));
        // The stored family name is compared, not the one resolved for the screen. If that family
        // is not installed, the dialog works with a substitute, and storing it on a plain OK would
        // overwrite the member's setting.
        QCOMPARE(w.editor()->editorFont().family(), before.family());
        QCOMPARE(w.editor()->editorFont().pointSize(), before.pointSize());
        // QFontInfo describes the font really in use, so a substitute has to be fixed-pitch as
        // well.
        QVERIFY(QFontInfo(w.editor()->editorFont()).fixedPitch());
    }

    void popupMenuRunsTheSameCommands()
    {
        TestWindow w;
        w.editor()->setText(QStringLiteral("abc"));
        // Copying leaves the selection in place, so the cut that follows takes the same letter.
        // The caret is then at 0, and pasting puts "a" back where it was.
        w.select(0, 1);
        w.window->menus.editorContext.copy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a"));
        w.window->menus.editorContext.cut->trigger();
        QCOMPARE(w.editor()->text(), QStringLiteral("bc"));
        w.window->menus.editorContext.paste->trigger();
        QCOMPARE(w.editor()->text(), QStringLiteral("abc"));
    }
};

QTEST_MAIN(EditCommandsTest)
#include "EditCommandsTest.moc"
