#include "editor/ColoringEditor.h"

#include "editor/DisplayLines.h"
#include "platform/StatusPanels.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using editor::ColoringEditor;

// The display-line queries (the conversion's line texts, the caret panel's
// line, the row counts) against Qt's own layout of every paragraph.
class DisplayLinesTest : public QObject
{
    Q_OBJECT

private:
    struct Fixture {
        QWidget window;
        ColoringEditor *editor;
        platform::StatusPanels *status;
        QLabel *label;
    };

    static std::unique_ptr<Fixture> makeEditor(int width, int height = 300)
    {
        auto f = std::make_unique<Fixture>();
        f->editor = new ColoringEditor(&f->window);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(10);
        f->editor->setEditorFont(font);
        f->editor->setGeometry(0, 0, width, height);
        f->status = new platform::StatusPanels(
            {{450, Qt::AlignLeft}, {30, Qt::AlignHCenter}, {30, Qt::AlignHCenter}, {50, Qt::AlignRight}}, &f->window);
        f->status->setGeometry(0, height, width, 30);
        f->label = new QLabel(&f->window);
        f->label->hide();
        f->editor->attachPositionLabel(f->label, f->status);
        f->window.resize(width, height + 40);
        f->window.show();
        if (!QTest::qWaitForWindowExposed(&f->window))
            qFatal("editor window not exposed");
        f->editor->setFocus();
        return f;
    }

    struct Row {
        int position; // of its first character in the document
        QString text;
    };

    // Every display line as Qt lays out each paragraph at the editor's width,
    // font and text option, without asking the editor or its document layout.
    static std::vector<Row> qtRows(ColoringEditor *editor, std::vector<int> *rowsPerBlock = nullptr)
    {
        const QTextDocument *document = editor->document();
        const qreal width = editor->viewport()->width() - 2 * document->documentMargin();
        std::vector<Row> rows;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QString text = block.text();
            QTextLayout layout(text, document->defaultFont());
            layout.setTextOption(document->defaultTextOption());
            int count = 0;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                rows.push_back({block.position() + line.textStart(), text.mid(line.textStart(), line.textLength())});
                ++count;
            }
            layout.endLayout();
            if (count == 0) {
                rows.push_back({block.position(), QString()});
                count = 1;
            }
            if (rowsPerBlock)
                rowsPerBlock->push_back(count);
        }
        return rows;
    }

    // What the queries say is taken first, from counts the edits left, and
    // only then compared with Qt's layout.
    static void compareWithQt(ColoringEditor *editor, const char *when)
    {
        checkAgainstQt(editor);
        if (QTest::currentTestFailed())
            qWarning("lines differ from Qt's %s", when);
    }

    static void checkAgainstQt(ColoringEditor *editor)
    {
        editor::DisplayLines &lines = editor->displayLines();
        const QTextDocument *document = editor->document();
        const int count = editor->lineCount();
        std::vector<int> rowsBefore;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            rowsBefore.push_back(lines.rowsBefore(block));
        QStringList texts;
        std::vector<int> indexes;
        for (int line = 0; line <= count + 1; ++line) {
            texts.append(editor->lineText(line));
            indexes.push_back(editor->lineIndex(line));
        }

        std::vector<int> rowsPerBlock;
        const std::vector<Row> rows = qtRows(editor, &rowsPerBlock);
        const bool emptyLast = document->lastBlock().length() <= 1;
        QCOMPARE(count, int(rows.size()) - (emptyLast ? 1 : 0));
        int before = 0;
        for (std::size_t block = 0; block < rowsPerBlock.size(); ++block) {
            QVERIFY2(rowsBefore[block] == before,
                     qPrintable(QStringLiteral("rows before paragraph %1: %2, Qt lays out %3")
                                    .arg(block)
                                    .arg(rowsBefore[block])
                                    .arg(before)));
            before += rowsPerBlock[block];
        }
        for (int line = 0; line < int(rows.size()); ++line) {
            const Row &row = rows[std::size_t(line)];
            QVERIFY2(texts[line] == row.text.left(editor::DisplayLines::LineTextLimit),
                     qPrintable(QStringLiteral("line %1: %2 characters, Qt lays out %3")
                                    .arg(line)
                                    .arg(texts[line].size())
                                    .arg(row.text.size())));
            QCOMPARE(indexes[std::size_t(line)], row.position);
            QCOMPARE(editor->lineFromChar(row.position), line);
        }
        QCOMPARE(texts[int(rows.size())], QString());
        QCOMPARE(indexes[rows.size()], -1);

        // The caret panel: exact once the rows above the caret are counted.
        const int caret = editor->textCursor().selectionStart();
        const auto caretRow = std::upper_bound(rows.begin(), rows.end(), caret,
                                               [](int position, const Row &row) { return position < row.position; })
                            - rows.begin() - 1;
        const editor::DisplayLines::Location location = lines.locate(caret);
        QVERIFY(location.exact);
        QCOMPARE(location.line, int(caretRow));
        QCOMPARE(location.column, caret - rows[std::size_t(caretRow)].position);
    }

    // Paragraphs of many lengths: long ones of many rows, short ones of one,
    // empty ones; no two neighbours with the same number of rows.
    static QString paragraphs(int count)
    {
        QRandomGenerator random(7);
        const QStringList words = {QStringLiteral("^br^"),
                                   QStringLiteral("Привет"),
                                   QStringLiteral("url"),
                                   QStringLiteral("слово-за-словом"),
                                   QString(70, QLatin1Char('x')),
                                   QStringLiteral("12345"),
                                   QStringLiteral("ё")};
        QStringList text;
        for (int p = 0; p < count; ++p) {
            const int length = p % 4 == 0 ? 600 + random.bounded(900) : p % 4 == 2 ? random.bounded(30) : 0;
            QString paragraph;
            while (paragraph.size() < length)
                paragraph += words[random.bounded(int(words.size()))] + QLatin1Char(' ');
            text.append(paragraph);
        }
        return text.join(QLatin1Char('\n'));
    }

    static void placeCaret(ColoringEditor *editor, int from, int to)
    {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }

private slots:
    // Every kind of edit, in the first, a middle and the last paragraph,
    // made with the member's keys while the panels follow the caret.
    void editsKeepEveryLineAsQtLaysItOut_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("where");
        for (const char *edit : {"enter", "backspace join", "delete join", "typing", "paste", "range removal"}) {
            for (const char *where : {"first", "middle", "last"})
                QTest::addRow("%s, %s", edit, where) << QString::fromLatin1(edit) << QString::fromLatin1(where);
        }
    }

    void editsKeepEveryLineAsQtLaysItOut()
    {
        QFETCH(QString, edit);
        QFETCH(QString, where);
        auto f = makeEditor(360);
        ColoringEditor *editor = f->editor;
        const QString text = paragraphs(41);
        editor->setText(text);
        editor->displayLines().completeNow();
        compareWithQt(editor, "before the edit");
        if (QTest::currentTestFailed())
            return;

        const QTextDocument *document = editor->document();
        const int count = document->blockCount();
        // The paragraph edited, and for a join or a range the one it reaches.
        const int paragraph = where == QLatin1String("first")  ? 0
                            : where == QLatin1String("middle") ? count / 2
                                                               : count - 1;
        const int reached = edit.contains(QLatin1String("join")) || edit == QLatin1String("range removal")
                              ? std::min(paragraph + 2, count - 1)
                              : paragraph;
        const int from = edit.contains(QLatin1String("join")) || edit == QLatin1String("range removal")
                           ? std::max(0, reached - 2)
                           : paragraph;
        const QTextBlock first = document->findBlockByNumber(from);
        const QTextBlock last = document->findBlockByNumber(reached);
        // A quarter in, so that the two halves of a split differ in rows.
        const int middle = first.position() + first.length() / 4;
        if (edit == QLatin1String("enter")) {
            placeCaret(editor, middle, middle);
            QTest::keyClick(editor, Qt::Key_Return);
        } else if (edit == QLatin1String("backspace join")) {
            const QTextBlock next = first.next();
            placeCaret(editor, next.position(), next.position());
            QTest::keyClick(editor, Qt::Key_Backspace);
        } else if (edit == QLatin1String("delete join")) {
            const int end = first.position() + first.length() - 1;
            placeCaret(editor, end, end);
            QTest::keyClick(editor, Qt::Key_Delete);
        } else if (edit == QLatin1String("typing")) {
            placeCaret(editor, middle, middle);
            QTest::keyClicks(editor, QStringLiteral("abc def"));
        } else if (edit == QLatin1String("paste")) {
            QApplication::clipboard()->setText(QStringLiteral("one\n") + QString(QStringLiteral("two ")).repeated(60)
                                               + QStringLiteral("\nthree"));
            placeCaret(editor, middle, middle);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        } else {
            placeCaret(editor, middle, last.position() + last.length() / 2);
            QTest::keyClick(editor, Qt::Key_Delete);
        }
        QVERIFY(editor->text() != text);
        compareWithQt(editor, "after the edit");
        if (QTest::currentTestFailed())
            return;

        // And edits one after another, the counts of each left for the next.
        placeCaret(editor, 3, 3);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Return);
        compareWithQt(editor, "after three more edits");
    }

    // A paragraph longer than a line text's limit, split in front: each of its
    // rows is read whole, not the first 4096 characters of the paragraph.
    void enterInFrontOfALongParagraph()
    {
        auto f = makeEditor(500);
        const QString paragraph = QString(QStringLiteral("word ")).repeated(1000).left(4999);
        f->editor->setText(paragraph + QStringLiteral("\nshort\n") + paragraph);
        f->editor->displayLines().completeNow();
        placeCaret(f->editor, 0, 0);
        QTest::keyClick(f->editor, Qt::Key_Return);
        compareWithQt(f->editor, "after the split");
    }

    // After a new width the rows on screen are read from the editor's own
    // layouts, made at the new width, and the others are counted: all of them
    // as Qt lays them out, narrower and wider.
    void aNewWidthKeepsEveryLineAsQtLaysItOut()
    {
        auto f = makeEditor(500);
        f->editor->setText(paragraphs(41));
        f->editor->displayLines().completeNow();
        for (int width : {360, 620}) {
            f->editor->resize(width, f->editor->height());
            f->editor->viewport()->repaint();
            QVERIFY(f->editor->document()->firstBlock().layout()->lineCount() > 0);
            compareWithQt(f->editor, qPrintable(QStringLiteral("at %1 px").arg(width)));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // After a new width, font or wrap mode the panel first shows a guess
    // marked "~" that is already close to the count, then a few guesses a
    // second while the rows are counted, and the exact line as soon as they
    // are all counted.
    void estimateAfterAChangeIsCloseAndCalm_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("narrower") << QStringLiteral("narrower");
        QTest::newRow("wider") << QStringLiteral("wider");
        QTest::newRow("bigger font") << QStringLiteral("font");
        QTest::newRow("wrap switched on") << QStringLiteral("wrap");
    }

    void estimateAfterAChangeIsCloseAndCalm()
    {
        QFETCH(QString, change);
        auto f = makeEditor(change == QLatin1String("wider") ? 400 : 700);
        ColoringEditor *editor = f->editor;
        if (change == QLatin1String("wrap"))
            editor->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Some 7 MB in paragraphs of a few characters to five thousand.
        QRandomGenerator random(5);
        QStringList text;
        for (int p = 0; p < 4000; ++p) {
            const int length = random.bounded(3) == 0 ? random.bounded(40) : random.bounded(5000);
            QString paragraph;
            while (paragraph.size() < length)
                paragraph += QString(random.bounded(1, 12), QLatin1Char(random.bounded(3) ? 'a' : 'w'))
                           + QLatin1Char(' ');
            text.append(paragraph);
        }
        editor->setText(text.join(QLatin1Char('\n')));
        editor->displayLines().completeNow();
        editor->moveCursor(QTextCursor::End);

        QSignalSpy shown(editor, &ColoringEditor::caretPositionShown);
        QElapsedTimer counting;
        counting.start();
        if (change == QLatin1String("narrower"))
            editor->resize(400, editor->height());
        else if (change == QLatin1String("wider"))
            editor->resize(700, editor->height());
        else if (change == QLatin1String("wrap"))
            editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        else {
            QFont bigger(QStringLiteral("DejaVu Sans Mono"));
            bigger.setPointSize(13);
            editor->setEditorFont(bigger);
        }
        QTRY_VERIFY(shown.count() > 0);
        QVERIFY2(!editor->displayLines().isComplete(), "the text is too short to see a count run");
        const int firstGuess = shown.first().at(0).toInt();
        QVERIFY(!shown.first().at(2).toBool());

        QTRY_VERIFY_WITH_TIMEOUT(editor->displayLines().isComplete(), 60000);
        const qint64 elapsed = counting.elapsed();
        const int line = editor->caretLine() + 1;
        QCOMPARE(f->status->panelText(1), QString::number(line));
        QVERIFY2(std::abs(firstGuess - line) * 10 <= line,
                 qPrintable(QStringLiteral("first guess %1, counted %2").arg(firstGuess).arg(line)));
        for (const QList<QVariant> &panel : std::as_const(shown)) {
            if (panel.at(2).toBool())
                QCOMPARE(panel.at(0).toInt(), line);
        }
        // At most four guesses a second, and the few moments when the line
        // turns exact.
        QVERIFY2(shown.count() <= 3 + elapsed / 250,
                 qPrintable(QStringLiteral("%1 updates in %2 ms").arg(shown.count()).arg(elapsed)));
    }
};

QTEST_MAIN(DisplayLinesTest)
#include "DisplayLinesTest.moc"
