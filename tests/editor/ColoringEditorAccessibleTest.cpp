/*
 * Compares what the editor reports through QAccessible with what it holds, lays out and paints.
 * Each test builds its own window with makeEditor, then acts on one side, the widget or its
 * accessible interface, and reads the result from the other. Character boxes are checked in global
 * coordinates against the calculation in RowGeometry, and line boundaries against the rows of the
 * paragraph's QTextLayout. The window has to be exposed before anything is measured, since these
 * figures come from a widget that is shown and laid out.
 */
#include "editor/ColoringEditor.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <memory>
#include <vector>

using editor::ColoringEditor;

namespace {

// The editor's own row geometry, read through the members it paints with.
struct RowGeometry : ColoringEditor {
    // Where the editor paints character `position`: its row's top and
    // height, and the x of its left and right edges, in global coordinates.
    static QRectF of(const ColoringEditor *editor, int position)
    {
        // Naming the protected members through RowGeometry makes them accessible here, while the
        // resulting member pointers have the base class's type and so apply to a plain
        // ColoringEditor. No RowGeometry object is ever needed. Adding contentOffset() turns
        // content coordinates into viewport coordinates.
        const QTextBlock block = editor->document()->findBlock(position);
        const QRectF bounds = (editor->*(&RowGeometry::blockBoundingGeometry))(block).translated(
            (editor->*(&RowGeometry::contentOffset))());
        const QPointF origin = bounds.topLeft() + block.layout()->position();
        // QTextLayout counts from the start of its block, so the document position is made
        // relative first. In a wrapped block, line.y() is the row's distance from the top of the
        // layout.
        const int column = position - block.position();
        const QTextLine line = block.layout()->lineForTextPosition(column);
        const qreal left = line.cursorToX(column);
        // The right edge is the caret's x behind the character, so the width is the character's
        // advance in left-to-right text.
        const qreal right = line.cursorToX(column + 1);
        const QPointF topLeft = editor->viewport()->mapToGlobal(origin + QPointF(left, line.y()));
        return QRectF(topLeft, QSizeF(right - left, line.height()));
    }
};

QString numberedLines(int count, const QString &tail = {})
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1 ^br^ text").arg(i) + (i == 5 ? tail : QString());
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class ColoringEditorAccessibleTest : public QObject
{
    Q_OBJECT

private:
    // The window owns the editor as its child widget, so destroying the fixture destroys both. The
    // editor pointer must not be used after that.
    struct Fixture {
        QWidget window;
        ColoringEditor *editor;
    };

    static std::unique_ptr<Fixture> makeEditor(const QString &text, int width = 400, int height = 200)
    {
        auto f = std::make_unique<Fixture>();
        f->editor = new ColoringEditor(&f->window);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(10);
        f->editor->setEditorFont(font);
        // The editor sits away from the window's origin, and the window is asked to leave the
        // screen's origin, so that local and global coordinates differ and a mix-up between them
        // shows.
        f->editor->setGeometry(10, 20, width, height);
        f->editor->setText(text);
        f->window.resize(width + 20, height + 40);
        f->window.move(50, 60);
        f->window.show();
        // A failing QVERIFY does a plain return, which does not fit a helper that returns a value,
        // so this ends the run instead.
        if (!QTest::qWaitForWindowExposed(&f->window))
            qFatal("editor window not exposed");
        return f;
    }

    static QAccessibleTextInterface *textOf(ColoringEditor *editor)
    {
        // The interface belongs to Qt's accessibility cache, so callers must not delete it. They
        // check the result for null before using it.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(editor);
        return accessible ? accessible->textInterface() : nullptr;
    }

private slots:
    void textRoleAndState_data();
    void textRoleAndState();
    void caretAndSelection();
    void characterRectIsWherePainted_data();
    void characterRectIsWherePainted();
    void linesAreDisplayRows();
};

void ColoringEditorAccessibleTest::textRoleAndState_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one line") << QStringLiteral("^url^a.ru^link^") << false;
    QTest::newRow("several lines, empty ones too") << QStringLiteral("first\n\n^br^\nlast\n") << false;
    // QTextDocument::toPlainText() turns U+00A0 into an ordinary space, so this row fails if the
    // interface takes its text from there.
    QTest::newRow("no-break space and Cyrillic") << QStringLiteral("Привет\u00a0мир\n^u:login^") << false;
    QTest::newRow("read-only") << QStringLiteral("read\nonly") << true;
}

void ColoringEditorAccessibleTest::textRoleAndState()
{
    QFETCH(QString, text);
    QFETCH(bool, readOnly);
    auto f = makeEditor(text);
    f->editor->setReadOnly(readOnly);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(f->editor);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().multiLine);
    QCOMPARE(bool(accessible->state().editable), !readOnly);
    QCOMPARE(bool(accessible->state().readOnly), readOnly);
    QAccessibleTextInterface *textInterface = accessible->textInterface();
    QVERIFY(textInterface);
    // The document's closing block separator is not part of the count: "read\nonly" gives 9 here,
    // where QTextDocument::characterCount() gives 10.
    QCOMPARE(textInterface->characterCount(), int(text.size()));
    QCOMPARE(textInterface->text(0, textInterface->characterCount()), text);
    // The end offset is exclusive, so text(1, 3) is the two characters at 1 and 2. Shorter texts
    // have no such range and skip the check.
    if (text.size() > 3)
        QCOMPARE(textInterface->text(1, 3), text.mid(1, 2));

    // Edits through the interface keep to what the document can hold.
    QAccessibleEditableTextInterface *editable = accessible->editableTextInterface();
    QVERIFY(editable);
    // The euro sign is kept and the check mark becomes a question mark. A read-only editor has to
    // ignore the insertion altogether.
    editable->insertText(0, QStringLiteral("€✓"));
    QCOMPARE(f->editor->text(), readOnly ? text : QStringLiteral("€?") + text);
}

void ColoringEditorAccessibleTest::caretAndSelection()
{
    auto f = makeEditor(numberedLines(8));
    QAccessibleTextInterface *text = textOf(f->editor);
    QVERIFY(text);

    QTextCursor cursor = f->editor->textCursor();
    cursor.setPosition(30);
    f->editor->setTextCursor(cursor);
    QCOMPARE(text->cursorPosition(), 30);
    QCOMPARE(text->selectionCount(), 0);

    text->setCursorPosition(12);
    QCOMPARE(f->editor->textCursor().position(), 12);

    cursor.setPosition(40);
    cursor.setPosition(45, QTextCursor::KeepAnchor);
    f->editor->setTextCursor(cursor);
    int start = -1;
    int end = -1;
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(40, 45));

    // Selected backwards: the caret sits at the start.
    text->setSelection(0, 20, 5);
    QCOMPARE(f->editor->textCursor().selectionStart(), 5);
    QCOMPARE(f->editor->textCursor().selectionEnd(), 20);
    QCOMPARE(text->cursorPosition(), 5);
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
    QCOMPARE(f->editor->textCursor().position(), 5);
}

void ColoringEditorAccessibleTest::characterRectIsWherePainted_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<int>("column"); // within line 5, which runs over several rows when wrapped
    QTest::newRow("unwrapped, top") << false << 0 << 3;
    QTest::newRow("unwrapped, scrolled by two rows") << false << 2 << 7;
    QTest::newRow("wrapped, second row of the paragraph") << true << 0 << 60;
    QTest::newRow("wrapped, scrolled, third row") << true << 3 << 100;
}

void ColoringEditorAccessibleTest::characterRectIsWherePainted()
{
    QFETCH(bool, wrap);
    QFETCH(int, scroll);
    QFETCH(int, column);
    auto f = makeEditor(numberedLines(60, QString(120, QLatin1Char('w')).replace(40, 1, QLatin1Char(' '))));
    f->editor->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    f->editor->verticalScrollBar()->setValue(scroll);
    QAccessibleTextInterface *text = textOf(f->editor);
    QVERIFY(text);

    const int position = f->editor->document()->findBlockByNumber(4).position() + column;
    const QRect rect = text->characterRect(position);
    const QRectF painted = RowGeometry::of(f->editor, position);
    // QRect built from two points includes both corners, hence the - 1: edges painted at 10 and 18
    // give pixels 10 to 17, a width of 8.
    QCOMPARE(rect, QRect(QPoint(qRound(painted.left()), qRound(painted.top())),
                         QPoint(qRound(painted.right()) - 1, qRound(painted.bottom()) - 1)));

    // The caret put before the character stands at its left edge, on its row.
    QTextCursor cursor(f->editor->document());
    cursor.setPosition(position);
    // cursorRect() is relative to the viewport, so it is moved to global coordinates before the
    // comparison. One pixel of difference is allowed for rounding.
    const QRect caret = f->editor->cursorRect(cursor).translated(f->editor->viewport()->mapToGlobal(QPoint()));
    QVERIFY2(std::abs(caret.left() - rect.left()) <= 1,
             qPrintable(QStringLiteral("caret x %1, character x %2").arg(caret.left()).arg(rect.left())));
    QVERIFY2(std::abs(caret.center().y() - rect.center().y()) <= 1,
             qPrintable(QStringLiteral("caret y %1, character y %2").arg(caret.center().y()).arg(rect.center().y())));
    QVERIFY(rect.width() > 0);

    // And the point in its middle finds it again.
    QCOMPARE(text->offsetAtPoint(rect.center()), position);

    // Scrolled out of view and back: the substring comes into view.
    f->editor->verticalScrollBar()->setValue(f->editor->verticalScrollBar()->maximum());
    text->scrollToSubstring(position, position + 1);
    // The box is asked for again because scrolling has changed the character's global position and
    // the earlier one is out of date.
    const QRect back = text->characterRect(position);
    const QRect viewport(f->editor->viewport()->mapToGlobal(QPoint()), f->editor->viewport()->size());
    QVERIFY2(viewport.contains(back),
             qPrintable(QStringLiteral("character at y %1 after scrolling to it").arg(back.top() - viewport.top())));
}

void ColoringEditorAccessibleTest::linesAreDisplayRows()
{
    QString words;
    // Each word is 9 characters with its space, 180 in all. The padded numbers make the words
    // differ, so a neighbouring row cannot pass for the expected one.
    for (int i = 0; i < 20; ++i)
        words += QStringLiteral("word%1 ").arg(i, 4, 10, QLatin1Char('0'));
    auto f = makeEditor(QStringLiteral("first\n") + words + QStringLiteral("\nlast"), 200);
    QAccessibleTextInterface *text = textOf(f->editor);
    // The paragraph's rows as the editor laid them out.
    const QTextBlock paragraph = f->editor->document()->findBlockByNumber(1);
    const QTextLayout *layout = paragraph.layout();
    QVERIFY2(layout->lineCount() >= 3, "the paragraph should wrap to three rows or more");
    const auto rowText = [&](int row) {
        const QTextLine line = layout->lineAt(row);
        // textStart() is relative to the paragraph, which holds exactly the words, so it indexes
        // them directly. textLength() includes the spaces at the end of a row.
        return words.mid(line.textStart(), line.textLength());
    };
    // Start of the second row as a document offset. The queries below ask at second + 2, inside
    // the row, so the boundaries must be found in both directions.
    const int second = paragraph.position() + layout->lineAt(1).textStart();
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(second + 2, QAccessible::LineBoundary, &start, &end), rowText(1));
    QCOMPARE(std::pair(start, end), std::pair(second, second + int(rowText(1).size())));
    QCOMPARE(text->textBeforeOffset(second + 2, QAccessible::LineBoundary, &start, &end), rowText(0));
    QCOMPARE(text->textAfterOffset(second + 2, QAccessible::LineBoundary, &start, &end), rowText(2));
    // The last row of a paragraph takes its line break along.
    QCOMPARE(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end), QStringLiteral("first\n"));
    QCOMPARE(text->textBeforeOffset(2, QAccessible::LineBoundary, &start, &end), QString());
    // The text is 6 + 180 + 1 + 4 = 191 characters, so this offset is the last letter, with no row
    // after it. Offset 191, behind the last letter, still belongs to the last row.
    QCOMPARE(text->textAfterOffset(text->characterCount() - 1, QAccessible::LineBoundary, &start, &end), QString());
    QCOMPARE(text->textAtOffset(text->characterCount(), QAccessible::LineBoundary, &start, &end),
             QStringLiteral("last"));
    QCOMPARE(text->textAtOffset(3, QAccessible::WordBoundary, &start, &end), QStringLiteral("first"));
}

QTEST_MAIN(ColoringEditorAccessibleTest)
#include "ColoringEditorAccessibleTest.moc"
