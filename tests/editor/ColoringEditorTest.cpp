/*
 * Exercises the editor's display lines, where a wrapped paragraph counts as several, and the caret
 * position it shows in a label and two status panels. Expected rows come from the widget's own
 * block layouts, and seeded random texts supply the paragraphs to compare. Rows of a long text are
 * counted in the background, so tests either wait in the event loop for displayLines() to be
 * complete or force the count with completeNow(). The remaining tests cover scrolling, scroll bar
 * painting, replaced characters and key signals. Lines and columns are zero-based in the editor's
 * queries, while the displayed line starts at 1.
 */
#include "editor/ColoringEditor.h"

#include "editor/DisplayLines.h"
#include "platform/StatusPanels.h"

#include <QAccessible>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using editor::ColoringEditor;

class ColoringEditorTest : public QObject
{
    Q_OBJECT

private:
    // The three pointers are children of the window and are deleted with it, so the fixture has to
    // live as long as anything that uses them.
    struct Fixture {
        QWidget window;
        ColoringEditor *editor;
        platform::StatusPanels *status;
        QLabel *label;
    };

    static std::unique_ptr<Fixture> makeEditor(int width = 400, int height = 300, bool attach = true)
    {
        auto f = std::make_unique<Fixture>();
        f->editor = new ColoringEditor(&f->window);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(10);
        f->editor->setEditorFont(font);
        f->editor->setGeometry(0, 0, width, height);
        f->status = new platform::StatusPanels(
            {{450, Qt::AlignLeft}, {30, Qt::AlignHCenter}, {30, Qt::AlignHCenter}, {50, Qt::AlignRight}}, &f->window);
        f->label = new QLabel(&f->window);
        // The label is created after the editor and has no layout to place it, so if shown it
        // would lie over the editor's top left corner.
        f->label->hide();
        // Without this call the editor has nowhere to show the caret position, which
        // reportsNothingWithoutALabel relies on.
        if (attach)
            f->editor->attachPositionLabel(f->label, f->status);
        f->window.resize(width, height + 40);
        f->window.show();
        if (!QTest::qWaitForWindowExposed(&f->window))
            qFatal("editor window not exposed");
        return f;
    }

    // The rows the editor itself lays out, by forcing the layout of every block.
    static std::vector<int> widgetRowStarts(ColoringEditor *editor)
    {
        std::vector<int> starts;
        for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
            // Called for its side effect: the plain text layout lays a block out when asked for
            // its rectangle, and before that lineCount() may not reflect the current width. The
            // rectangle itself is not needed.
            editor->document()->documentLayout()->blockBoundingRect(block);
            for (int i = 0; i < block.layout()->lineCount(); ++i)
                starts.push_back(block.position() + block.layout()->lineAt(i).textStart());
        }
        return starts;
    }

    // Our counts are taken first, from blocks the editor has not laid out
    // yet, then compared with the editor's own layout of every block.
    static void checkLinesMatchWidget(ColoringEditor *editor)
    {
        const int count = editor->lineCount();
        std::vector<int> indexes;
        for (int line = 0; line <= count; ++line)
            indexes.push_back(editor->lineIndex(line));
        const std::vector<int> starts = widgetRowStarts(editor);
        // A block's length includes its separator, so an empty block has length 1.
        const bool emptyLast = editor->document()->lastBlock().length() <= 1;
        // This comparison also guards the loop below: when it fails the helper returns before
        // indexes could be read out of range. The return leaves only the helper, so the calling
        // test carries on, though it is marked as failed.
        QCOMPARE(count, int(starts.size()) - (emptyLast ? 1 : 0));
        for (int line = 0; line < int(starts.size()); ++line) {
            QCOMPARE(indexes[std::size_t(line)], starts[std::size_t(line)]);
            QCOMPARE(editor->lineFromChar(starts[std::size_t(line)]), line);
        }
        // One past the last row has no start, even when that last row is empty.
        QCOMPARE(editor->lineIndex(int(starts.size())), -1);
    }

    // Builds paragraphs of 0 to 39 pieces, so some are empty. The fixed seed makes a failure
    // repeatable. Each paragraph ends in a break, so the text ends with an empty row, the case
    // that lineCount() leaves out.
    static QString mixedText(quint32 seed, int paragraphs)
    {
        QRandomGenerator random(seed);
        // The pieces vary where a row may break: hyphens, tabs, double spaces, Cyrillic, and a run
        // of 70 letters that is wider than a narrow editor and has no place to break.
        const QStringList words = {QStringLiteral("^br^"),         QStringLiteral("Привет"),
                                   QStringLiteral("url"),          QStringLiteral("a\tb"),
                                   QStringLiteral("^jpg123^Кот^"), QStringLiteral("слово-за-словом"),
                                   QString(70, QLatin1Char('x')),  QStringLiteral("12345"),
                                   QStringLiteral("  "),           QStringLiteral("ё")};
        QString text;
        for (int p = 0; p < paragraphs; ++p) {
            const int count = random.bounded(0, 40);
            for (int w = 0; w < count; ++w)
                text += words[random.bounded(int(words.size()))]
                      + (random.bounded(3) ? QStringLiteral(" ") : QString());
            text += QLatin1Char('\n');
        }
        return text;
    }

private slots:
    void startsAtLineOneColumnZero()
    {
        auto f = makeEditor();
        f->editor->updateCaretPosition();
        QCOMPARE(f->status->panelText(1), QStringLiteral("1"));
        QCOMPARE(f->status->panelText(2), QStringLiteral("0"));
        QCOMPARE(f->label->text(), QStringLiteral("(1,0)"));
        QCOMPARE(f->editor->lineCount(), 0);
    }

    void reportsNothingWithoutALabel()
    {
        auto f = makeEditor(400, 300, false);
        // Setting the text and moving the caret are both changes that would show up in the panels
        // if a label were attached.
        f->editor->setPlainText(QStringLiteral("abc\ndef"));
        f->editor->moveCursor(QTextCursor::End);
        QCOMPARE(f->status->panelText(1), QString());
        QCOMPARE(f->label->text(), QString());
    }

    void caretPositionFollowsTheSelectionStart_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        // Eleven lines "line NN" then "12345678"; line 12 column 5 is offset 88 + 5.
        QTest::newRow("caret") << 93 << 93 << QStringLiteral("(12,5)");
        QTest::newRow("selection left to right") << 93 << 96 << QStringLiteral("(12,5)");
        QTest::newRow("selection right to left") << 96 << 93 << QStringLiteral("(12,5)");
        QTest::newRow("start of text") << 0 << 0 << QStringLiteral("(1,0)");
        QTest::newRow("end of a line") << 7 << 7 << QStringLiteral("(1,7)");
    }

    void caretPositionFollowsTheSelectionStart()
    {
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, label);
        auto f = makeEditor();
        QString text;
        for (int i = 1; i <= 11; ++i)
            text += QStringLiteral("line %1\n").arg(i, 2, 10, QLatin1Char('0'));
        text += QStringLiteral("12345678");
        f->editor->setPlainText(text);
        QTextCursor cursor = f->editor->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        f->editor->setTextCursor(cursor);
        QCOMPARE(f->label->text(), label);
        // Takes off the brackets and splits at the comma: "(12,5)" has 6 characters, so mid(1, 4)
        // leaves "12,5", and the panels must show "12" and "5".
        const QStringList parts = label.mid(1, label.size() - 2).split(QLatin1Char(','));
        QCOMPARE(f->status->panelText(1), parts[0]);
        QCOMPARE(f->status->panelText(2), parts[1]);
    }

    void wrappedRowsAreLinesOfTheirOwn()
    {
        auto f = makeEditor(300, 300);
        const QString paragraph = QString(QStringLiteral("word ")).repeated(40);
        f->editor->setPlainText(QStringLiteral("top\n") + paragraph + QStringLiteral("\nbottom"));
        // Row 0 is "top" and row 1 begins the paragraph at offset 4, so row 2 is the paragraph's
        // second row. Its start must fall inside the paragraph's 200 characters, which shows that
        // it really wrapped.
        const int second = f->editor->lineIndex(2);
        QVERIFY(second > 4 && second < 4 + paragraph.size());
        QTextCursor cursor = f->editor->textCursor();
        cursor.setPosition(second);
        f->editor->setTextCursor(cursor);
        // This offset is both the end of one row and the start of the next. The caret has to be
        // reported at the start of the later row: zero-based row 2, shown as 3, column 0.
        QCOMPARE(f->label->text(), QStringLiteral("(3,0)"));
        QVERIFY(f->editor->lineCount() >= 5);
        checkLinesMatchWidget(f->editor);

        f->editor->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Without wrapping each paragraph is one row, and the middle one comes back whole, its
        // trailing space included.
        QCOMPARE(f->editor->lineCount(), 3);
        QCOMPARE(f->editor->lineText(1), paragraph);
    }

    void lineQueriesMatchTheEditorsOwnLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("narrow") << 180 << 1u;
        QTest::newRow("medium") << 420 << 2u;
        QTest::newRow("wide") << 900 << 3u;
    }

    void lineQueriesMatchTheEditorsOwnLayout()
    {
        QFETCH(int, width);
        QFETCH(quint32, seed);
        auto f = makeEditor(width, 300);
        f->editor->setPlainText(mixedText(seed, 60));
        checkLinesMatchWidget(f->editor);

        // A width change recounts every block.
        f->editor->resize(width / 2 + 60, 300);
        QCoreApplication::processEvents();
        checkLinesMatchWidget(f->editor);
    }

    void editsKeepTheCountsExact()
    {
        auto f = makeEditor(260, 300);
        f->editor->setPlainText(mixedText(9, 30));
        // Asked for its effect, not its value: the rows are counted before the edits begin, so the
        // edits have to correct existing counts instead of meeting a fresh text.
        f->editor->lineCount();
        QRandomGenerator random(42);
        for (int round = 0; round < 60; ++round) {
            QTextCursor cursor(f->editor->document());
            // characterCount() includes the closing block separator, so one less is the last
            // position a cursor can take. bounded(length + 1) can return that position too.
            const int length = f->editor->document()->characterCount() - 1;
            cursor.setPosition(random.bounded(length + 1));
            // Selects up to 29 characters, cut off at the end of the text. The insertion below
            // replaces them, so a round can split, join, lengthen or shorten paragraphs.
            const int end = std::min(length, cursor.position() + random.bounded(30));
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            const QStringList pieces = {QStringLiteral("\n"), QStringLiteral("abc def "), QString(),
                                        QStringLiteral("x\n\ny"), QString(90, QLatin1Char('z'))};
            cursor.insertText(pieces[random.bounded(int(pieces.size()))]);
        }
        checkLinesMatchWidget(f->editor);
    }

    // The rows counted in the background are the editor's own, also when the
    // text is edited while the count runs.
    void backgroundCountMatchesTheEditorsOwnLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("editWhileCounting");
        QTest::newRow("narrow") << 180 << 11u << false;
        QTest::newRow("wide") << 700 << 12u << false;
        QTest::newRow("narrow, edited meanwhile") << 180 << 13u << true;
        QTest::newRow("medium, edited meanwhile") << 420 << 14u << true;
    }

    void backgroundCountMatchesTheEditorsOwnLayout()
    {
        QFETCH(int, width);
        QFETCH(quint32, seed);
        QFETCH(bool, editWhileCounting);
        auto f = makeEditor(width, 300);
        f->editor->setPlainText(mixedText(seed, 3000));
        // Makes sure the count is still under way. With a text that was finished at once, this
        // test would not exercise the background count.
        QVERIFY(!f->editor->displayLines().isComplete());
        if (editWhileCounting) {
            QRandomGenerator random(seed);
            const QStringList pieces = {QStringLiteral("\n"), QStringLiteral("abc def "), QString(),
                                        QStringLiteral("x\n\ny"), QString(90, QLatin1Char('z'))};
            for (int round = 0; round < 40; ++round) {
                QTextCursor cursor(f->editor->document());
                const int length = f->editor->document()->characterCount() - 1;
                cursor.setPosition(random.bounded(length + 1));
                // Up to 199 characters are replaced, enough to remove several paragraph breaks in
                // one edit while their rows are being counted.
                cursor.setPosition(std::min(length, cursor.position() + random.bounded(200)), QTextCursor::KeepAnchor);
                cursor.insertText(pieces[random.bounded(int(pieces.size()))]);
                // Some results come back between the edits.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            }
        }
        // Keeps the event loop running while it waits, so results from the workers can be
        // delivered.
        QTRY_VERIFY_WITH_TIMEOUT(f->editor->displayLines().isComplete(), 20000);
        checkLinesMatchWidget(f->editor);

        // A new width is counted again in the background.
        f->editor->resize(width + 77, 300);
        QTRY_VERIFY_WITH_TIMEOUT(f->editor->displayLines().isComplete(), 20000);
        checkLinesMatchWidget(f->editor);
    }

    // While the rows above the caret are still being counted, panel 1 shows an
    // estimate marked with "~", never an unmarked wrong number, and the true
    // line once the count reaches the caret.
    void panelsMarkAnEstimateUntilTheLineIsKnown_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("text just set") << QStringLiteral("text");
        QTest::newRow("new width") << QStringLiteral("width");
        QTest::newRow("new font") << QStringLiteral("font");
    }

    void panelsMarkAnEstimateUntilTheLineIsKnown()
    {
        QFETCH(QString, change);
        const QString text = mixedText(21, 3000);
        QFont bigger(QStringLiteral("DejaVu Sans Mono"));
        bigger.setPointSize(13);
        // The same text counted to the end, for the true line of its end.
        auto reference = makeEditor(333, 300, false);
        reference->editor->setPlainText(text);
        if (change == QLatin1String("font"))
            reference->editor->setEditorFont(bigger);
        // lineFromChar() is zero-based and the panel is not, hence the + 1.
        const int lastLine = reference->editor->lineFromChar(int(text.size())) + 1;
        reference.reset();

        // The width case starts at 400 and is narrowed to 333 below. The other cases have the
        // reference's width from the start.
        auto f = makeEditor(change == QLatin1String("width") ? 400 : 333, 300);
        f->editor->setPlainText(text);
        f->editor->setFocus();
        if (change != QLatin1String("text")) {
            // The width and font cases begin with a finished count and the caret at the end, so
            // the estimate seen below can come only from the change itself.
            f->editor->displayLines().completeNow();
            f->editor->moveCursor(QTextCursor::End);
            if (change == QLatin1String("width"))
                f->editor->resize(333, 300);
            else
                f->editor->setEditorFont(bigger);
            f->editor->updateCaretPosition();
        } else {
            QTest::keyClick(f->editor, Qt::Key_End, Qt::ControlModifier);
        }
        QVERIFY2(f->status->panelText(1).startsWith(QLatin1Char('~')), qPrintable(f->status->panelText(1)));
        // For a label such as "(~120,4)" the part before the comma is "(~120", and without the
        // bracket it must equal panel 1, so both places carry the mark.
        QCOMPARE(f->label->text().section(QLatin1Char(','), 0, 0).mid(1), f->status->panelText(1));

        QStringList shown;
        // Records the panel at each progress signal. The texts are checked after the wait, so that
        // a wrong number shown briefly on the way is caught as well.
        connect(&f->editor->displayLines(), &editor::DisplayLines::progressed, this,
                [&] { shown.append(f->status->panelText(1)); });
        QTRY_COMPARE_WITH_TIMEOUT(f->status->panelText(1), QString::number(lastLine), 20000);
        for (const QString &panel : std::as_const(shown))
            QVERIFY2(panel.startsWith(QLatin1Char('~')) || panel == QString::number(lastLine), qPrintable(panel));
        QCOMPARE(f->label->text(), QStringLiteral("(%1,%2)").arg(lastLine).arg(f->editor->caretColumn()));
    }

    // Rows counted on the GUI thread (by a query that needs them, such as the
    // conversion reading every line) turn the panels exact at once, without
    // waiting for a worker to report.
    void panelsTurnExactWhenRowsAreCountedHere()
    {
        const QString text = mixedText(21, 3000);
        auto f = makeEditor(333, 300);
        f->editor->setPlainText(text);
        f->editor->setFocus();
        QTest::keyClick(f->editor, Qt::Key_End, Qt::ControlModifier);
        QVERIFY2(f->status->panelText(1).startsWith(QLatin1Char('~')), qPrintable(f->status->panelText(1)));

        f->editor->displayLines().completeNow();
        const int lastLine = f->editor->lineFromChar(int(text.size())) + 1;
        // A plain comparison instead of a waiting one: no events are processed after
        // completeNow(), so the panel must have been updated within these calls.
        QCOMPARE(f->status->panelText(1), QString::number(lastLine));
    }

    // One key makes one update of the panels, however many reasons it gives.
    void oneUpdateOfThePanelsPerKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("typed character") << int(Qt::Key_A) << QStringLiteral("a");
        QTest::newRow("line break") << int(Qt::Key_Return) << QStringLiteral("\r");
        QTest::newRow("arrow") << int(Qt::Key_Left) << QString();
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << QString();
    }

    void oneUpdateOfThePanelsPerKey()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        auto f = makeEditor(300, 300);
        f->editor->setPlainText(QString(QStringLiteral("word ")).repeated(200));
        f->editor->setFocus();
        f->editor->moveCursor(QTextCursor::End);
        // Created after the caret has moved to the end, so that updates from the setup are not
        // counted.
        QSignalSpy shown(f->editor, &ColoringEditor::caretPositionShown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        // sendEvent() returns after the press has been handled, so the count can be read at once.
        // Press and release are sent apart to show that the release adds no update.
        QApplication::sendEvent(f->editor, &press);
        QCOMPARE(shown.count(), 1);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(f->editor, &release);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(f->label->text(),
                 QStringLiteral("(%1,%2)").arg(f->editor->caretLine() + 1).arg(f->editor->caretColumn()));
    }

    void lineTextIsCutAt4096()
    {
        auto f = makeEditor();
        f->editor->setLineWrapMode(QPlainTextEdit::NoWrap);
        f->editor->setPlainText(QString(5000, QLatin1Char('a')) + QStringLiteral("\nb"));
        QCOMPARE(f->editor->lineText(0).size(), 4096);
        QCOMPARE(f->editor->lineText(1), QStringLiteral("b"));
        QCOMPARE(f->editor->lineText(2), QString());
        QCOMPARE(f->editor->lineCount(), 2);
    }

    void lineCountLeavesOutAnEmptyLastLine()
    {
        auto f = makeEditor();
        // Only one empty row is left out, and only at the end: "a\n\n" has three rows and counts
        // 2, while "\n" has two and counts 1.
        const QList<std::pair<QString, int>> cases = {{QString(), 0},
                                                      {QStringLiteral("a"), 1},
                                                      {QStringLiteral("a\n"), 1},
                                                      {QStringLiteral("a\n\n"), 2},
                                                      {QStringLiteral("\n"), 1}};
        for (const auto &[text, count] : cases) {
            f->editor->setPlainText(text);
            QCOMPARE(f->editor->lineCount(), count);
        }
    }

    void clearingALongTextResetsThePanels()
    {
        auto f = makeEditor();
        f->editor->setPlainText(mixedText(5, 100));
        f->editor->moveCursor(QTextCursor::End);
        // toInt() returns 0 for a text that starts with "~", so this waits for an exact line
        // number and an estimate does not satisfy it.
        QTRY_VERIFY(f->status->panelText(1).toInt() > 50);
        f->editor->clear();
        QCOMPARE(f->status->panelText(1), QStringLiteral("1"));
        QCOMPARE(f->status->panelText(2), QStringLiteral("0"));
    }

    void visibleLineCountUsesOuterHeightOverPixelHeightPlusTwo()
    {
        auto f = makeEditor(400, 300);
        const int pixelHeight = QFontInfo(f->editor->font()).pixelSize();
        // Uses the widget's full height, not the viewport's, and integer division drops a partial
        // row. With a pixel size of 13, a height of 300 gives 300 / 15 = 20.
        QCOMPARE(f->editor->visibleLineCount(), f->editor->height() / (pixelHeight + 2));
    }

    void firstVisibleLineFollowsScrolling()
    {
        auto f = makeEditor(300, 200);
        QString text;
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("line %1\n").arg(i);
        f->editor->setPlainText(text);
        QCOMPARE(f->editor->firstVisibleLine(), 0);
        f->editor->verticalScrollBar()->setValue(37);
        QCOMPARE(f->editor->firstVisibleLine(), 37);
        const QTextCursor top = f->editor->cursorForPosition(QPoint(5, 5));
        QCOMPARE(f->editor->lineFromChar(top.position()), 37);
    }

    // A row more at the top of a long page leaves the handle where it was:
    // the bar is not repainted for it. A handle that moves is; a click in
    // the trough still pages the text.
    void scrollBarRepaintsOnlyWhenItsHandleMoves()
    {
        auto f = makeEditor(300, 200);
        QString text;
        for (int i = 0; i < 3000; ++i)
            text += QStringLiteral("line %1\n").arg(i);
        f->editor->setPlainText(text);
        QScrollBar *bar = f->editor->verticalScrollBar();
        // Waits until the range covers nearly the whole text, because a range that is still
        // growing would move the handle and add paints.
        QTRY_VERIFY(bar->maximum() > 2900);
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                // The comparison adds 1 for a paint event and 0 for others. Returning false lets
                // the event go on to the scroll bar.
                paints += event->type() == QEvent::Paint;
                return false;
            }
        } counter;
        bar->installEventFilter(&counter);
        // repaint() paints immediately, which gives a known starting count of 1.
        bar->repaint();
        QCOMPARE(counter.paints, 1);

        const int maximum = bar->maximum();
        QTextCursor top(f->editor->document());
        top.insertText(QStringLiteral("one more\n"));
        QTRY_COMPARE(bar->maximum(), maximum + 1);
        // Paint events may arrive later than the new range. The pause gives one time to be
        // delivered before the count is compared.
        QTest::qWait(50);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(counter.paints, 1);

        // Jumping to the middle moves the handle, so exactly one more paint is due.
        bar->setValue(bar->maximum() / 2);
        QTRY_COMPARE(counter.paints, 2);
        // Screen readers still find a scroll bar and its place.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(accessible && accessible->valueInterface());
        QCOMPARE(accessible->role(), QAccessible::ScrollBar);
        QCOMPARE(accessible->valueInterface()->currentValue().toInt(), bar->maximum() / 2);

        const int before = f->editor->firstVisibleLine();
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QVERIFY(f->editor->firstVisibleLine() > before);
        QTRY_COMPARE(counter.paints, 3);
    }

    // After a new width, font or wrap mode at the end of a long page, the
    // scroll range reaches the text's last row once the rows are counted, and
    // every key typed there is on screen. Qt moved the view into its new range
    // laying out rows the range then left out: at some heights the range ended
    // two rows short and the typed row stayed below the view.
    void typingAtTheEndStaysInViewAfterAChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("narrower") << QStringLiteral("narrower");
        QTest::newRow("wider") << QStringLiteral("wider");
        QTest::newRow("bigger font") << QStringLiteral("font");
        QTest::newRow("wrap switched on") << QStringLiteral("wrap");
    }

    void typingAtTheEndStaysInViewAfterAChange()
    {
        QFETCH(QString, change);
        // Paragraphs of one to seven rows, a short one every `shortEvery`.
        for (const int shortEvery : {7, 50}) {
            QStringList paragraphs;
            // Ordinary paragraphs have 20 to 109 words, since p * 7 % 90 is the remainder of the
            // product. For p = 1 that is 27 words, and for p = 13 it is 20 + 91 % 90 = 21.
            for (int p = 0; p < 600; ++p)
                paragraphs.append(QString(QStringLiteral("word ")).repeated(p % shortEvery == 0 ? 3 : 20 + p * 7 % 90));
            const QString text = paragraphs.join(QLatin1Char('\n'));
            for (const int height : {338, 384, 407}) {
                const QString where =
                    QStringLiteral("%1 px high, a short paragraph every %2").arg(height).arg(shortEvery);
                // The widening case starts at 600 and goes to 700, the narrowing one does the
                // reverse. The font and wrap cases stay at 700.
                auto f = makeEditor(change == QLatin1String("wider") ? 600 : 700, height);
                ColoringEditor *editor = f->editor;
                if (change == QLatin1String("wrap"))
                    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
                editor->setText(text);
                editor->setFocus();
                QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
                // The change must start from a finished count with the caret at the end. Otherwise
                // rows still outstanding from setText() would mix with those of the change.
                QTRY_VERIFY_WITH_TIMEOUT(editor->displayLines().isComplete(), 20000);

                if (change == QLatin1String("narrower"))
                    editor->resize(600, height);
                else if (change == QLatin1String("wider"))
                    editor->resize(700, height);
                else if (change == QLatin1String("wrap"))
                    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
                else {
                    QFont bigger(QStringLiteral("DejaVu Sans Mono"));
                    bigger.setPointSize(13);
                    editor->setEditorFont(bigger);
                }
                // Returns an empty text when the caret is in view and a description otherwise, so
                // one call serves as the condition and another as the message.
                const auto caretShown = [&](const char *after) {
                    const QRect viewport = editor->viewport()->rect();
                    // The caret's box is rounded out to whole pixels: a row
                    // ending within the last pixel is in view.
                    const QRect caret = editor->cursorRect().adjusted(0, 0, 0, -1);
                    return viewport.contains(caret.topLeft()) && viewport.contains(caret.bottomLeft())
                             ? QString()
                             : QStringLiteral("%1: caret at y %2 after %3, viewport %4 high")
                                   .arg(where)
                                   .arg(caret.top())
                                   .arg(QLatin1String(after))
                                   .arg(viewport.height());
                };
                // Typed without waiting for the new count, so the caret has to stay in view while
                // the scroll range may still be provisional.
                QTest::keyClicks(editor, QStringLiteral("ab"));
                QVERIFY2(caretShown("typing").isEmpty(), qPrintable(caretShown("typing")));
                QTRY_VERIFY_WITH_TIMEOUT(editor->displayLines().isComplete(), 20000);
                // Leaving the last row and coming back makes the editor bring the caret into view
                // again, now with the count complete.
                QTest::keyClick(editor, Qt::Key_Up);
                QTest::keyClick(editor, Qt::Key_Down);
                QTest::keyClicks(editor, QStringLiteral("c"));
                QVERIFY2(caretShown("Up, Down, a key").isEmpty(), qPrintable(caretShown("Up, Down, a key")));
                // The range's end shows the text's last row at the bottom.
                QScrollBar *bar = editor->verticalScrollBar();
                // Going to the top first makes the next call a real move to the end of the range
                // instead of leaving the current position in place.
                bar->setValue(0);
                bar->setValue(bar->maximum());
                QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
                QVERIFY2(caretShown("Ctrl+End").isEmpty(), qPrintable(caretShown("Ctrl+End")));
                const QPoint bottom(2, editor->viewport()->height() - 2);
                // Finds the row under a point two pixels above the viewport's lower edge. The text
                // ends with typed letters, so its last row is not empty and has the index
                // lineCount() - 1.
                const int bottomLine = editor->lineFromChar(editor->cursorForPosition(bottom).position());
                QVERIFY2(bottomLine == editor->lineCount() - 1,
                         qPrintable(QStringLiteral("%1: line %2 of %3 at the bottom")
                                        .arg(where)
                                        .arg(bottomLine)
                                        .arg(editor->lineCount())));
            }
        }
    }

    void foreignCharactersBecomeQuestionMarksAsTheyEnter()
    {
        auto f = makeEditor();
        f->editor->setFocus();
        for (const QString &typed : {QStringLiteral("a"), QStringLiteral("ä"), QStringLiteral("Ж")}) {
            // The key code is 0, so the character can reach the editor only through the event's
            // text.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
            QApplication::sendEvent(f->editor, &press);
        }
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("x\u4E2D\U0001F600y\r\nz\rw"));
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        QApplication::clipboard()->setMimeData(mime);
        f->editor->paste();
        QCOMPARE(f->editor->toPlainText(), QStringLiteral("a?Жx??y\nz\nw"));
    }

    void keyUpReportsEveryReleasedKey()
    {
        auto f = makeEditor();
        std::vector<int> released;
        connect(f->editor, &ColoringEditor::keyReleased, this, [&](int key) { released.push_back(key); });
        QTest::keyRelease(f->editor, Qt::Key_F4);
        QTest::keyRelease(f->editor, Qt::Key_A);
        // F4 types nothing and A does, yet both releases must be reported, in the order they
        // happened.
        QCOMPARE(released, (std::vector<int>{Qt::Key_F4, Qt::Key_A}));
    }
};

QTEST_MAIN(ColoringEditorTest)
#include "ColoringEditorTest.moc"
