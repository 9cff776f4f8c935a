// The spelling check in the main window: underlines, the context menu's
// suggestions, the personal word list, the switch and its stored flag, a
// machine without dictionaries; and the rule where the page ends.

#include "AppTestSupport.h"

#include "editor/HunspellEngine.h"
#include "editor/SpellChecker.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

using editor::SpellLanguage;

namespace {

// Knows every word but a few, and what to suggest for them.
class FakeEngine : public editor::SpellEngine
{
public:
    // A word is wrong exactly when the table has an entry for it. The language is ignored, so
    // Russian and English words can share the table.
    bool isCorrect(const QString &word, SpellLanguage) override { return !suggestionsOf().contains(word); }
    QStringList suggestions(const QString &word, SpellLanguage) override { return suggestionsOf().value(word); }

    static QHash<QString, QStringList> suggestionsOf()
    {
        // Six suggestions for the first word, one more than the menu offers, so the cut to five
        // can be seen.
        return {
            {QStringLiteral("ошибкаме"), {"ошибками", "ошибкам", "ошибка", "ошибке", "ошибку", "ошибкой"}},
            {QStringLiteral("wrnog"), {"wrong"}},
        };
    }
};

// With `available` false the loader is still filled in; the window has to go by the flag.
editor::SpellEngineSource fakeSource(bool available = true)
{
    return {available, [] { return std::make_unique<FakeEngine>(); }};
}

void useFakeEngine(const TestWindow &w)
{
    w.window->setSpellEngineSource(fakeSource());
    // The checker becomes ready some time after the source is set, so this waits in the event
    // loop. Before that, questions about misspelt words would say little.
    QTRY_VERIFY(w.window->spellChecker->isReady());
}

QStringList itemsOf(const QMenu *menu)
{
    QStringList items;
    for (const QAction *item : menu->actions())
        items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return items;
}

// The menu without spelling entries, in its exact order. The cases put the spelling items in front
// of this list, so a new menu item has to be entered here once.
const QStringList UsualItems = {"Вырезать", "Копировать", "Вставить",     "-", "Найти...",
                                "-",        "Обновить",   "Использовать", "-", "Отменить"};

// Opens the editor's context menu on the middle of the `index`th character
// and runs `act` on it.
bool withContextMenu(const TestWindow &w, int index, const std::function<void(QMenu *)> &act)
{
    // textCursor() returns a copy: moving it measures a position without moving the editor's caret
    // or its selection.
    QTextCursor cursor = w.editor()->textCursor();
    cursor.setPosition(index);
    const QRect caret = w.editor()->cursorRect(cursor);
    // The caret rectangle lies at the left edge of the character; three pixels further right the
    // point is on the character itself, not on the border with the one before.
    const QPoint at(caret.left() + 3, caret.center().y());
    QWidget *viewport = w.editor()->viewport();
    return bool(withPopup(
        [&] {
            // The event carries the point twice, in viewport and in screen coordinates. Both come
            // from the same `at`, so the word found and the place of the menu agree.
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &event);
        },
        [&](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            act(menu);
            // `act` may have closed the menu already, as chooseItem() does; a menu merely looked
            // at is closed here.
            if (menu && menu->isVisible())
                menu->close();
        }));
}

// Picks the item by its visible text. The menu is closed before the action runs, and the loop is
// left at once, so it does not go on over a menu whose action has just run. The failure below is
// reached when no item has that text.
void chooseItem(QMenu *menu, const QString &text)
{
    for (QAction *item : menu->actions()) {
        if (item->text() == text) {
            menu->close();
            item->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no item ") + text));
}

// A file that cannot be opened reads as empty, so a list that was not written shows up as a
// difference in the comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How many pixels of `color` the rows [top, bottom) of the viewport hold
// between x = left and right.
int pixelsOf(const QImage &image, QColor color, int left, int right, int top, int bottom)
{
    // The bounds are clamped to the image, so an area reaching past its edge is counted as far as
    // it exists, and one wholly outside gives 0.
    int count = 0;
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y) {
        for (int x = std::max(0, left); x < std::min(image.width(), right); ++x)
            count += QColor(image.pixel(x, y)) == color;
    }
    return count;
}

} // namespace

// The cases put a fake engine into the window, so their results do not depend on the dictionaries
// of the machine; the last one asks the real Hunspell dictionaries and is skipped where there are
// none.
class SpellingTest : public QObject
{
    Q_OBJECT

private slots:
    void suggestionsReplaceTheWordUndoably()
    {
        TestWindow w;
        useFakeEngine(w);
        const QString text = QStringLiteral("Текст с ошибкаме тут");
        w.editor()->setText(text);
        // The word starts at 8, after "Текст с ", so word + 2 points at its third letter.
        const int word = int(text.indexOf(QStringLiteral("ошибкаме")));

        QStringList items;
        QVERIFY(withContextMenu(w, word + 2, [&](QMenu *menu) {
            // The texts are copied out while the menu is open, before the choice closes it.
            items = itemsOf(menu);
            chooseItem(menu, QStringLiteral("ошибками"));
        }));
        // Five of the engine's six suggestions, the two commands for the word and a separator
        // stand before the usual items.
        QCOMPARE(items, QStringList({"ошибками", "ошибкам", "ошибка", "ошибке", "ошибку", "Добавить в словарь",
                                     "Пропустить", "-"})
                            + UsualItems);
        QCOMPARE(w.editor()->text(), QStringLiteral("Текст с ошибками тут"));
        w.window->menus.edit.undo->trigger();
        QCOMPARE(w.editor()->text(), text);
        // A second undo takes back the first, so the replacement returns.
        w.window->menus.edit.undo->trigger();
        QCOMPARE(w.editor()->text(), QStringLiteral("Текст с ошибками тут"));

        // On a word spelt right, or with the check off, the menu is as ever.
        QVERIFY(withContextMenu(w, 2, [&](QMenu *menu) { items = itemsOf(menu); }));
        QCOMPARE(items, UsualItems);
        // The word was corrected above. It has to be wrong again, or the menu would lack
        // suggestions for that reason and not because the check is off.
        w.editor()->setText(text);
        w.window->menus.settings.spelling->trigger();
        QVERIFY(withContextMenu(w, word + 2, [&](QMenu *menu) { items = itemsOf(menu); }));
        QCOMPARE(items, UsualItems);
    }

    void personalWordListRoundTrip()
    {
        TestWindow w;
        useFakeEngine(w);
        const QString path = w.window->personalWordsPath();
        // The word list lies in the folder of the settings file, so a window with a settings file
        // elsewhere has a list of its own.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(w.window->settingsPath()).absolutePath());
        QFile::remove(path);
        // "wrnog" starts at 11, after eight letters, a space, "и" and a space; the positions 2 and
        // 13 used below are the third letters of the two wrong words.
        w.editor()->setText(QStringLiteral("ошибкаме и wrnog"));
        QVERIFY(w.editor()->misspeltWordAt(2));

        QVERIFY(withContextMenu(w, 2, [&](QMenu *menu) { chooseItem(menu, QStringLiteral("Добавить в словарь")); }));
        QVERIFY(!w.editor()->misspeltWordAt(2));
        // One word per line in UTF-8, with a line end after the last one too, so that the next
        // word can simply be appended.
        QCOMPARE(readAll(path), QStringLiteral("ошибкаме\n").toUtf8());
        // Skipped: for this run only.
        QVERIFY(withContextMenu(w, 13, [&](QMenu *menu) { chooseItem(menu, QStringLiteral("Пропустить")); }));
        QVERIFY(!w.editor()->misspeltWordAt(13));
        QCOMPARE(readAll(path), QStringLiteral("ошибкаме\n").toUtf8());

        // The next run reads the list, and adds to what is there.
        app::MainWindow next(w.window->settingsPath());
        // The second window has a checker of its own: it knows the added word from the file, but
        // not the word that was skipped in the first window.
        next.setSpellEngineSource(fakeSource());
        QTRY_VERIFY(next.spellChecker->isReady());
        next.pageEditor->setText(QStringLiteral("ошибкаме и wrnog"));
        QVERIFY(!next.pageEditor->misspeltWordAt(2));
        QVERIFY(next.pageEditor->misspeltWordAt(13));
        QVERIFY(next.spellChecker->addToPersonalList(QStringLiteral("wrnog")));
        // The earlier word is kept and the new one follows it.
        QCOMPARE(readAll(path), QStringLiteral("ошибкаме\nwrnog\n").toUtf8());
    }

    void switchIsStoredBesideTheViewFlags()
    {
        QTemporaryDir folder;
        const QString settings = folder.filePath(QStringLiteral("Settings.ini"));
        {
            app::MainWindow window(settings);
            QCOMPARE(window.menus.settings.menu->actions().last(), window.menus.settings.spelling);
            QCOMPARE(window.menus.settings.spelling->text(), QStringLiteral("Проверка орфографии"));
            QVERIFY(window.menus.settings.spelling->isCheckable());
            QVERIFY(window.menus.settings.spelling->isChecked()); // no file: on
            QVERIFY(window.pageEditor->isSpellCheckEnabled());
            window.menus.settings.spelling->trigger();
            QVERIFY(!window.pageEditor->isSpellCheckEnabled());
        }
        const QByteArray written = readAll(settings);
        // The flag comes right after Size, in the same section; this window has been destroyed by
        // now, which is what saved it.
        QVERIFY2(written.contains("Size=10\r\nSpelling=0\r\n"), written.constData());
        {
            app::MainWindow window(settings);
            QVERIFY(!window.menus.settings.spelling->isChecked());
            QVERIFY(!window.pageEditor->isSpellCheckEnabled());
        }
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Opening the file for writing emptied it, so the stored Spelling=0 is gone and the
        // section lacks the key: that too must read as on.
        file.write("[Settings]\r\nWordWrap=1\r\n");
        // Closed by hand, because the window below reads the file while `file` is still in scope.
        file.close();
        app::MainWindow window(settings);
        QVERIFY(window.menus.settings.spelling->isChecked());
    }

    void noDictionaryDisablesTheSwitchOnly()
    {
        TestWindow w;
        w.window->setSpellEngineSource(fakeSource(false));
        QVERIFY(!w.window->menus.settings.spelling->isEnabled());
        // The tick stays although the item is disabled: a machine without dictionaries does not
        // change what the user chose.
        QVERIFY(w.window->menus.settings.spelling->isChecked());
        // Just the stem is compared, so the ending of the word in the tool tip may change.
        QVERIFY(w.window->menus.settings.spelling->toolTip().contains(QStringLiteral("словар")));
        w.editor()->setText(QStringLiteral("Текст с ошибкаме тут"));
        QVERIFY(!w.editor()->misspeltWordAt(10));
        QStringList items;
        QVERIFY(withContextMenu(w, 10, [&](QMenu *menu) { items = itemsOf(menu); }));
        QCOMPARE(items, UsualItems);
        // With dictionaries the item is enabled and says nothing more.
        useFakeEngine(w);
        QVERIFY(w.window->menus.settings.spelling->isEnabled());
        // The text was set while there was no engine. It is judged once the engine is ready,
        // without being set again.
        QVERIFY(w.editor()->misspeltWordAt(10));
    }

    void waveUnderMisspeltWordsOnly()
    {
        TestWindow w;
        useFakeEngine(w);
        // The first "wrnog" stands in the address part of a ^url^ tag, which is not checked; the
        // second is plain text. indexOf() finds the one, lastIndexOf() the other.
        const QString text = QStringLiteral("ошибкаме ^url^wrnog^Текст^ wrnog");
        w.editor()->setText(text);
        QTextCursor cursor = w.editor()->textCursor();
        // Spans from the caret before the first character to the caret after the last one, which
        // is right as long as the word does not wrap to another row.
        const auto span = [&](int from, int length) {
            cursor.setPosition(from);
            const QRect start = w.editor()->cursorRect(cursor);
            cursor.setPosition(from + length);
            return QRect(start.topLeft(), w.editor()->cursorRect(cursor).bottomLeft());
        };
        // The row's lowest pixels, below the glyphs.
        const auto redUnder = [&](const QRect &word) {
            // Grabbing paints the viewport anew, so the image shows the state at the moment of the
            // call. One pixel is left off at either side to keep clear of the neighbours.
            const QImage image = w.editor()->viewport()->grab().toImage();
            return pixelsOf(image, QColor(255, 0, 0), word.left() + 1, word.right() - 1, word.bottom() - 3,
                            word.bottom() + 2);
        };
        const QRect misspelt = span(0, 8);
        const QRect inTag = span(int(text.indexOf(QStringLiteral("wrnog"))), 5);
        const QRect last = span(int(text.lastIndexOf(QStringLiteral("wrnog"))), 5);
        // A wave does not have a pixel count that could be compared exactly, so more than half the
        // word's width in red is taken as proof.
        QVERIFY(redUnder(misspelt) > misspelt.width() / 2);
        QVERIFY(redUnder(last) > last.width() / 2);
        QCOMPARE(redUnder(inTag), 0);
        // Selected, the word keeps its wave.
        w.select(0, 8);
        QVERIFY(redUnder(misspelt) > misspelt.width() / 2);
        w.window->menus.settings.spelling->trigger();
        QCOMPARE(redUnder(misspelt), 0);
    }

    // The word being typed gets its wave once typing pauses, not at each
    // key; a word typed and left gets it at the pause too.
    void wordBeingTypedWaitsForAPause()
    {
        TestWindow w;
        useFakeEngine(w);
        // typeText() enters the text as typing, while setText() would put in finished text and not
        // exercise the pause. "wrnog" takes the positions 3 to 8.
        typeText(w.editor(), QStringLiteral("ok wrnog"));
        QTextCursor cursor = w.editor()->textCursor();
        cursor.setPosition(3);
        const QRect start = w.editor()->cursorRect(cursor);
        cursor.setPosition(8);
        const QRect word(start.topLeft(), w.editor()->cursorRect(cursor).bottomLeft());
        const auto redUnder = [&] {
            const QImage image = w.editor()->viewport()->grab().toImage();
            return pixelsOf(image, QColor(255, 0, 0), word.left() + 1, word.right() - 1, word.bottom() - 3,
                            word.bottom() + 2);
        };
        // Has to come straight after the typing: once the event loop has run for a while, the
        // pause is over and the wave is there.
        QCOMPARE(redUnder(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(redUnder() > word.width() / 2, 3000);
    }

    void pageEndRuleFollowsDisplayLine31_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::newRow("word wrap on") << true;
        QTest::newRow("word wrap off") << false;
    }

    void pageEndRuleFollowsDisplayLine31()
    {
        QFETCH(bool, wrap);
        TestWindow w;
        // High enough for the 32nd row to be on screen, since the rule has no position when it is
        // out of view.
        w.window->resize(700, 900);
        // A trigger flips the switch, so it is used only when the present state is not the wanted
        // one.
        if (w.window->menus.settings.wordWrap->isChecked() != wrap)
            w.window->menus.settings.wordWrap->trigger();
        editor::ColoringEditor *editor = w.editor();
        QStringList lines;
        for (int i = 1; i <= 31; ++i)
            lines << QStringLiteral("Строка %1").arg(i);
        editor->setText(lines.join(QLatin1Char('\n')));
        QVERIFY(!editor->pageEndRuleY()); // exactly 31 lines
        editor->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QVERIFY(!editor->pageEndRuleY()); // an empty line after them

        // A long first paragraph: three rows with word wrap, one without.
        const QString longLine = QStringLiteral("слово ").repeated(editor->viewport()->width() / 24);
        editor->setText(longLine + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
        // lineFromChar() counts display rows from 0, so the row of the paragraph's last character
        // plus one is the number of rows it takes.
        const int rows = editor->lineFromChar(int(longLine.size()) - 1) + 1;
        QCOMPARE(rows > 1, wrap);
        // Lines are display rows here, not paragraphs: the text position where the row begins is
        // looked up first, then its place on screen.
        const auto topOfLine = [&](int line) {
            QTextCursor cursor = editor->textCursor();
            cursor.setPosition(editor->lineIndex(line));
            return editor->cursorRect(cursor).top();
        };
        QVERIFY(editor->lineCount() > 31);
        // The position may appear only after the layout has been done, hence the wait; afterwards
        // it can be dereferenced.
        QTRY_VERIFY(editor->pageEndRuleY());
        const int y = *editor->pageEndRuleY();
        // Rows count from 0, so row 31 is the 32nd and the rule lies at its top edge, give or take
        // a pixel.
        QVERIFY(std::abs(y - topOfLine(31)) <= 1);
        const QString firstBelow = editor->lineText(31);
        QCOMPARE(firstBelow, QStringLiteral("Строка %1").arg(32 - rows));

        // Lines inserted above: other text falls below the rule.
        QTextCursor cursor(editor->document());
        // A cursor made from the document stands at its start. Two more lines there push the text
        // down by two rows, hence 30 - rows below.
        cursor.insertText(QStringLiteral("новая\nещё одна\n"));
        QVERIFY(std::abs(*editor->pageEndRuleY() - topOfLine(31)) <= 1);
        QCOMPARE(editor->lineText(31), QStringLiteral("Строка %1").arg(30 - rows));

        // Drawn in grey across the editor, and explained in a tool tip.
        const QImage image = editor->viewport()->grab().toImage();
        const int rule = *editor->pageEndRuleY();
        // Counts a single row of pixels, the one the rule is said to be on.
        const int grey = pixelsOf(image, QColor(150, 150, 150), 0, image.width(), rule, rule + 1);
        QVERIFY2(grey > image.width() / 3, qPrintable(QString::number(grey)));
        // The row above must be nearly free of this grey, which shows that the rule starts exactly
        // at the reported height. A few pixels are allowed for the edges of letters.
        QVERIFY(pixelsOf(image, QColor(150, 150, 150), 0, image.width(), rule - 1, rule) < image.width() / 10);

        // Scrolled past, the rule is not on screen.
        editor->setText(lines.join(QLatin1Char('\n')).repeated(10));
        editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum());
        QVERIFY(!editor->pageEndRuleY());
    }

    void systemDictionariesJudgeBothLanguages()
    {
        const editor::SpellEngineSource source = editor::hunspellSource();
        // Skipped, not failed: the dictionaries belong to the machine and not to the program.
        if (!source.available)
            QSKIP("no hunspell dictionaries installed");
        const std::unique_ptr<editor::SpellEngine> engine = source.load();
        QVERIFY(engine->isCorrect(QStringLiteral("страница"), SpellLanguage::Russian));
        QVERIFY(engine->isCorrect(QStringLiteral("ёлка"), SpellLanguage::Russian));
        QVERIFY(!engine->isCorrect(QStringLiteral("ошибкаме"), SpellLanguage::Russian));
        QVERIFY(engine->isCorrect(QStringLiteral("wrong"), SpellLanguage::English));
        QVERIFY(!engine->isCorrect(QStringLiteral("wrnog"), SpellLanguage::English));
        // Asks that the right word is among the suggestions, not that it comes first, as the order
        // depends on the installed dictionary.
        QVERIFY(
            engine->suggestions(QStringLiteral("Превет"), SpellLanguage::Russian).contains(QStringLiteral("Привет")));
    }
};

QTEST_MAIN(SpellingTest)
#include "SpellingTest.moc"
