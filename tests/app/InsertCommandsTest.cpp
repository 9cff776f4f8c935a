/*
 * Drives the commands that insert tags, links and colours into the page, and the conversion that
 * joins the first rows of the text for the clipboard. Each test builds its own TestWindow, sets
 * text and a selection, then fires a shortcut or menu action. Where the command opens a modal
 * dialog, withModal takes the opening action and a callback that inspects the dialog and must end
 * it, since the command goes on only after that. The editor's text, caret and selection, or the
 * clipboard, are compared afterwards.
 */
#include "AppTestSupport.h"

#include "dialogs/ConversionDialog.h"
#include "dialogs/PictureDialog.h"
#include "dialogs/LinkDialog.h"

#include <QAbstractTextDocumentLayout>
#include <QColorDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// The caption's width in a bold 11-point title-bar font.
int boldTitleWidth(const QString &caption)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSize(11);
    font.setBold(true);
    // The advance is measured with a fixed font because the window manager draws the real title
    // bar and its metrics can't be read from the dialog.
    return QFontMetrics(font).horizontalAdvance(caption);
}

} // namespace

class InsertCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void promptsInsertTheirTags_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("selectFrom");
        QTest::addColumn<QString>("expected");
        // The column holds plain ints, so modifier and key are packed into one number here and
        // unpacked with QKeyCombination::fromCombined in the test.
        const int u = int(Qt::CTRL | Qt::Key_U), r = int(Qt::CTRL | Qt::Key_R), f = int(Qt::CTRL | Qt::Key_F);
        // clang-format off
        QTest::newRow("user at the caret") << u << "Ссылка на пользователя" << "Login пользователя:" << "guest" << 3
                                           << "abc^u:guest^";
        // The range 0 to 3 covers all of "abc", so the tag replaces the text instead of following
        // it.
        QTest::newRow("section over a selection") << r << "Ссылка на рубрику" << "ID рубрики:" << "15" << 0 << "^r15^";
        // An accepted but empty entry still inserts a tag, without an argument; only cancelling
        // leaves the text alone.
        QTest::newRow("file, empty entry") << f << "Ссылка на файл" << "ID файла:" << "" << 3 << "abc^f^";
        // clang-format on
    }

    void promptsInsertTheirTags()
    {
        QFETCH(int, key);
        QFETCH(QString, caption);
        QFETCH(QString, prompt);
        QFETCH(QString, typed);
        QFETCH(int, selectFrom);
        QFETCH(QString, expected);
        TestWindow w;
        w.editor()->setText(QStringLiteral("abc"));
        // Starting at 3 gives an empty selection, which is just the caret behind "abc".
        w.select(selectFrom, 3);
        QVERIFY(withModal<QInputDialog>([&] { w.press(QKeyCombination::fromCombined(key)); },
                                        [&](QInputDialog *dialog) {
                                            QCOMPARE(dialog->windowTitle(), caption);
                                            // The title bar shows the whole caption.
                                            QVERIFY(dialog->width() >= boldTitleWidth(caption) + 100);
                                            QCOMPARE(dialog->labelText(), prompt);
                                            auto *entry = dialog->findChild<QLineEdit *>();
                                            QCOMPARE(entry->text(), QString());
                                            // Longer input is cut off by the line edit itself, so
                                            // the command receives at most 255 characters.
                                            QCOMPARE(entry->maxLength(), 255);
                                            typeText(entry, typed);
                                            QTest::keyClick(entry, Qt::Key_Return);
                                        }));
        QCOMPARE(w.editor()->text(), expected);
        // In each row the tag ends the text, so the caret behind the tag is also the caret at the
        // end of the text.
        QCOMPARE(w.editor()->textCursor().position(), expected.size());
        QVERIFY(!w.editor()->textCursor().hasSelection());
        // The inserted tag is expected to survive Ctrl+Z, so this comparison pins the same text as
        // before the key press.
        w.press(Qt::CTRL | Qt::Key_Z);
        QCOMPARE(w.editor()->text(), expected);
    }

    void cancelledPromptChangesNothing()
    {
        TestWindow w;
        w.editor()->setText(QStringLiteral("abc"));
        w.select(1, 2);
        QVERIFY(withModal<QInputDialog>([&] { w.press(Qt::CTRL | Qt::Key_U); },
                                        [](QInputDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }));
        QCOMPARE(w.editor()->text(), QStringLiteral("abc"));
        // Cancelling has to keep the selection as well as the text, so that the command can be
        // repeated on the same range.
        QCOMPARE(w.editor()->textCursor().selectedText(), QStringLiteral("b"));
    }

    void ctrlEnterInsertsALineBreakTagAndNoBreak()
    {
        TestWindow w;
        w.editor()->setText(QStringLiteral("ab cd"));
        // The range 2 to 3 is the space, which the first tag replaces.
        w.select(2, 3);
        w.press(Qt::CTRL | Qt::Key_Return);
        QCOMPARE(w.editor()->text(), QStringLiteral("ab^br^cd"));
        // Qt reports the main Return key and the keypad's Enter as different keys, so the shortcut
        // has to be bound to both.
        w.press(Qt::CTRL | Qt::Key_Enter);
        QCOMPARE(w.editor()->text(), QStringLiteral("ab^br^^br^cd"));
        // A single block proves that the key press added the tag alone; a real line break would
        // have started a second block.
        QCOMPARE(w.editor()->document()->blockCount(), 1);
        // Two letters and two tags of four characters put the caret at 2 + 4 + 4 = 10, between the
        // second tag and "cd".
        QCOMPARE(w.editor()->textCursor().position(), 10);
    }

    void tagsGoInWhileReadOnlyAndWithTheBrowserInFront()
    {
        TestWindow w;
        w.window->menus.settings.readOnly->trigger();
        QVERIFY(w.editor()->isReadOnly());
        // Typed keys must be dropped here, which shows that read-only mode is really in force
        // before the command is tried.
        QTest::keyClicks(w.editor(), QStringLiteral("typed"));
        QCOMPARE(w.editor()->text(), QString());
        w.press(Qt::CTRL | Qt::Key_Return);
        QCOMPARE(w.editor()->text(), QStringLiteral("^br^"));
        w.window->tabs->setCurrentWidget(w.window->browserTab);
        // The action is triggered directly because the editor's page is now behind the browser's;
        // the tag must still go to the editor, at the caret left by the first one.
        w.window->menus.insert.lineBreak->trigger();
        QCOMPARE(w.editor()->text(), QStringLiteral("^br^^br^"));
    }

    void linkDialogTakesTheSelectionAndKeepsTheAddress()
    {
        TestWindow w;
        w.editor()->setText(QStringLiteral("see Главная here"));
        // "see " takes positions 0 to 3 and the word has seven letters, so the range 4 to 11
        // selects exactly the word.
        w.select(4, 11);
        QVERIFY(withModal<LinkDialog>([&] { w.press(Qt::CTRL | Qt::Key_L); },
                                      [](LinkDialog *dialog) {
                                          auto *text = child<QLineEdit>(dialog, "textEdit");
                                          auto *link = child<QLineEdit>(dialog, "addressEdit");
                                          QCOMPARE(text->text(), QStringLiteral("Главная"));
                                          link->setText(QStringLiteral("http://site.example/"));
                                          QTest::keyClick(link, Qt::Key_Return);
                                      }));
        // The address comes first and the link text second, and the spaces around the selection
        // stay as they were.
        QCOMPARE(w.editor()->text(), QStringLiteral("see ^url^http://site.example/^Главная^ here"));

        // Nothing selected: the link text is emptied, the address is kept.
        QVERIFY(withModal<LinkDialog>([&] { w.window->menus.editorContext.useSelection.asLink->trigger(); },
                                      [](LinkDialog *dialog) {
                                          QCOMPARE(child<QLineEdit>(dialog, "textEdit")->text(), QString());
                                          QCOMPARE(child<QLineEdit>(dialog, "addressEdit")->text(),
                                                   QStringLiteral("http://site.example/"));
                                          // Rejecting ends the modal loop without inserting a
                                          // second link.
                                          dialog->reject();
                                      }));
    }

    void pictureDialogTitleFromTheSelection()
    {
        TestWindow w;
        w.editor()->setText(QStringLiteral("Кот"));
        w.select(0, 3);
        QVERIFY(withModal<PictureDialog>([&] { w.press(Qt::CTRL | Qt::Key_I); },
                                         [](PictureDialog *dialog) {
                                             QCOMPARE(child<QLineEdit>(dialog, "titleEdit")->text(),
                                                      QStringLiteral("Кот"));
                                             // The title was only prefilled from the selection, so
                                             // leaving the dialog this way must keep the selected
                                             // word in the page.
                                             dialog->reject();
                                         }));
        QCOMPARE(w.editor()->text(), QStringLiteral("Кот"));
    }

    void colourInsertsSixDigitsAndRemembersTheColour()
    {
        TestWindow w;
        QVERIFY(withModal<QColorDialog>([&] { w.window->menus.insert.color->trigger(); },
                                        [](QColorDialog *dialog) {
                                            // Black is the starting colour of a fresh window,
                                            // before a choice has been accepted.
                                            QCOMPARE(dialog->currentColor(), QColor(Qt::black));
                                            dialog->setCurrentColor(QColor(255, 0, 0));
                                            dialog->accept();
                                        }));
        // The colour goes in as upper-case hexadecimal pairs for red, green and blue with no
        // leading "#": 255, 0, 0 becomes FF0000.
        QCOMPARE(w.editor()->text(), QStringLiteral("FF0000"));
        QVERIFY(withModal<QColorDialog>([&] { w.window->menus.insert.color->trigger(); },
                                        [](QColorDialog *dialog) {
                                            QCOMPARE(dialog->currentColor(), QColor(255, 0, 0));
                                            dialog->reject();
                                        }));
        // The text still holds one colour, so the rejected second dialog inserted nothing.
        QCOMPARE(w.editor()->text(), QStringLiteral("FF0000"));
    }

    void conversionJoinsThirtyOneLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("joined");
        // The rows surround the limit: 30 and 31 lines are joined whole, while 32 and 40 lines
        // lose everything after the 31st.
        QTest::newRow("30") << 30 << 30;
        QTest::newRow("31") << 31 << 31;
        QTest::newRow("32") << 32 << 31;
        QTest::newRow("40") << 40 << 31;
    }

    void conversionJoinsThirtyOneLines()
    {
        QFETCH(int, lines);
        QFETCH(int, joined);
        TestWindow w;
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QStringLiteral("L%1;").arg(i);
        w.editor()->setText(text.join(QLatin1Char('\n')));
        // This selection runs from the end of "L0;" across the break into "L1;". The conversion
        // must neither restrict itself to it nor disturb it.
        w.select(2, 6);
        // The lines are joined with nothing between them, so three lines would give "L0;L1;L2;".
        QString expected;
        for (int i = 0; i < joined; ++i)
            expected += text[i];
        // A known earlier content makes sure that the text compared below was put there by the OK
        // button.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QVERIFY(withModal<ConversionDialog>([&] { w.press(QKeyCombination(Qt::Key_F2)); },
                                            [&](ConversionDialog *dialog) {
                                                QCOMPARE(child<QLineEdit>(dialog, "resultEdit")->text(), expected);
                                                QTest::mouseClick(child<QPushButton>(dialog, "okButton"),
                                                                  Qt::LeftButton);
                                            }));
        QCOMPARE(QApplication::clipboard()->text(), expected);
        // The conversion only reads the page: its line breaks and the selection are still there
        // after the dialog has closed.
        QCOMPARE(w.editor()->text(), text.join(QLatin1Char('\n')));
        QCOMPARE(w.editor()->textCursor().selectionStart(), 2);
        QCOMPARE(w.editor()->textCursor().selectionEnd(), 6);
    }

    void conversionCountsWrappedRows()
    {
        TestWindow w;
        // The narrow window forces the long paragraph to wrap into more rows than the conversion
        // takes.
        w.window->resize(400, 500);
        const QString paragraph = QString(QStringLiteral("word ")).repeated(500);
        w.editor()->setText(paragraph + QStringLiteral("\nlast"));
        // lineCount() counts rows as displayed, and one of them belongs to "last", so the rest are
        // rows of the paragraph.
        const int rows = w.editor()->lineCount() - 1;
        QVERIFY(rows > 31);
        QString expected;
        for (int i = 0; i < 31; ++i)
            expected += w.editor()->lineText(i);
        // The limit has to fall inside the paragraph, otherwise the test couldn't tell rows from
        // paragraphs.
        QVERIFY(expected.size() < paragraph.size());
        QVERIFY(withModal<ConversionDialog>([&] { w.window->menus.file.convert->trigger(); },
                                            [&](ConversionDialog *dialog) {
                                                QCOMPARE(child<QLineEdit>(dialog, "resultEdit")->text(), expected);
                                                dialog->hide();
                                            }));

        // Without wrapping the page has two rows, well under the limit, so both paragraphs are
        // expected complete.
        w.window->menus.settings.wordWrap->trigger();
        QVERIFY(withModal<ConversionDialog>([&] { w.window->menus.file.convert->trigger(); },
                                            [&](ConversionDialog *dialog) {
                                                QCOMPARE(child<QLineEdit>(dialog, "resultEdit")->text(),
                                                         paragraph + QStringLiteral("last"));
                                                dialog->hide();
                                            }));
    }

    // A line break typed in the first paragraph: the conversion reads the
    // rows the editor now shows, the short new first paragraph included.
    void conversionAfterABreakInTheFirstParagraph()
    {
        TestWindow w;
        w.window->resize(400, 500);
        const QString paragraph = QString(QStringLiteral("word ")).repeated(300);
        w.editor()->setText(paragraph + QStringLiteral("\nshort\n") + paragraph);
        // Position 7 lies inside the second word, so Return leaves "word wo" as a short first
        // paragraph and moves the rest into a new one. Row numbers worked out before the break no
        // longer fit.
        w.select(7, 7);
        w.press(QKeyCombination(Qt::Key_Return));
        QCOMPARE(w.editor()->text().left(8), QStringLiteral("word wo\n"));

        // The first 31 rows as the editor's own layout breaks them.
        QTextDocument *document = w.editor()->document();
        QString expected;
        int rows = 0;
        for (QTextBlock block = document->begin(); block.isValid() && rows < 31; block = block.next()) {
            // A plain text layout breaks a block into rows only on demand. Asking for the
            // rectangle forces that; without it the block's lineCount() could be zero or out of
            // date.
            document->documentLayout()->blockBoundingRect(block);
            const QTextLayout *layout = block.layout();
            for (int i = 0; i < layout->lineCount() && rows < 31; ++i, ++rows)
                expected += block.text().mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength());
        }
        // The text must supply all 31 rows, or the limit would not be exercised.
        QCOMPARE(rows, 31);
        QVERIFY(withModal<ConversionDialog>([&] { w.press(QKeyCombination(Qt::Key_F2)); },
                                            [&](ConversionDialog *dialog) {
                                                QCOMPARE(child<QLineEdit>(dialog, "resultEdit")->text(), expected);
                                                dialog->hide();
                                            }));
    }

    void emptyConversionCopiesNothingAndEditedFieldIsCopied()
    {
        TestWindow w;
        // The empty page must leave this text alone, even though the dialog is accepted with OK.
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        QVERIFY(withModal<ConversionDialog>([&] { w.window->menus.file.convert->trigger(); },
                                            [](ConversionDialog *dialog) {
                                                QTest::mouseClick(child<QPushButton>(dialog, "okButton"),
                                                                  Qt::LeftButton);
                                            }));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));

        w.editor()->setText(QStringLiteral("page"));
        QVERIFY(withModal<ConversionDialog>([&] { w.window->menus.file.convert->trigger(); },
                                            [](ConversionDialog *dialog) {
                                                auto *field = child<QLineEdit>(dialog, "resultEdit");
                                                // Moving to the end without marking drops any
                                                // selection in the field, so the typed "!" is
                                                // appended and does not replace the text.
                                                field->end(false);
                                                QTest::keyClicks(field, QStringLiteral("!"));
                                                // Return in the field has to act like the OK button
                                                // and copy what the field holds now, not the text
                                                // first converted.
                                                QTest::keyClick(field, Qt::Key_Return);
                                            }));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("page!"));
    }
};

QTEST_MAIN(InsertCommandsTest)
#include "InsertCommandsTest.moc"
