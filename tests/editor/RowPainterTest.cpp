/*
 * Paints text through RowPainter into an image and checks where marks land, what covers what, when
 * the sources are called and which rows a small repaint takes in. show() lays the text out in a
 * real QPlainTextEdit, and paint() then runs the painter over that edit's blocks. CharacterMarks
 * stands in as the mark source: it keeps the spans it is told to draw and writes its begin,
 * markRow and draw calls to a log shared by all sources of a test, so the order between sources
 * can be compared too. The painter owns the sources, and the tests reach them through the pointer
 * addMark() returns.
 */
#include "editor/RowPainter.h"

#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>

#include <memory>
#include <vector>

using editor::MarkLayer;
using editor::MarkRange;
using editor::MarkRow;
using editor::MarkSpan;
using editor::RowCanvas;
using editor::RowPainter;
using editor::VisibleRow;

// Lets MarkLayer be a column type in the data tables, whose values QTest stores by meta type. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(editor::MarkLayer)

namespace {

// Marks every `marked` character of a row and fills its cell in `colour`,
// noting each call in a log the test reads.
class CharacterMarks : public editor::MarkSource
{
public:
    // The log is kept by reference, so it must outlive the source. Here it is a member of the test
    // object, while the painters owning the sources are locals of the test functions.
    CharacterMarks(QString name, QChar marked, QColor colour, QStringList &log)
        : m_name(std::move(name))
        , m_marked(marked)
        , m_colour(colour)
        , m_log(log)
    {
    }

    // Only reported through reach(); draw() fills the character's cell whatever the value.
    int markReach = 0;
    // The answer begin() gives. It is public so that a test can switch a source off and on between
    // two paints.
    bool marksThisPaint = true;
    std::vector<MarkSpan> drawn; // every span drawn, in order

    int reach() const override { return markReach; }

    bool begin() override
    {
        m_log << m_name + QStringLiteral(" begins");
        return marksThisPaint;
    }

    // Ranges are half-open and count from the start of the block's text, not of the row, so a
    // wrapped row begins at row.start. Neighbouring marked characters give separate ranges, which
    // lets the tests expect one span per character. The logged position counts from the start of
    // the document.
    void markRow(const MarkRow &row, std::vector<MarkRange> &ranges) override
    {
        m_log << m_name + QStringLiteral(" marks row at %1").arg(row.block.position() + row.start);
        for (int i = row.start; i < row.start + row.length; ++i) {
            if (row.text.at(i) == m_marked)
                ranges.push_back({i, i + 1});
        }
    }

    // Spans pile up in drawn over all paints and are not cleared here, so a test that compares
    // their number with the text paints once.
    void draw(const RowCanvas &canvas, std::span<const MarkSpan> spans) override
    {
        m_log << m_name + QStringLiteral(" draws %1").arg(spans.size());
        for (const MarkSpan &span : spans) {
            canvas.painter.fillRect(QRectF(span.left, span.rowTop, span.right - span.left, span.rowHeight), m_colour);
            drawn.push_back(span);
        }
    }

private:
    QString m_name;
    QChar m_marked;
    QColor m_colour;
    QStringList &m_log;
};

// The three colours differ from each other and from the white background, so a single pixel tells
// which fill was put there last.
const QColor Highlight(0, 120, 215);
const QColor First(200, 0, 200);
const QColor Second(0, 200, 200);

} // namespace

class RowPainterTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QPlainTextEdit> m_edit;
    QStringList m_log;

    // The text laid out in a narrow plain text edit, in the painter's font.
    void show(const QString &text)
    {
        m_edit = std::make_unique<QPlainTextEdit>();
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(10);
        // The edit needs the very font the painter uses, or its line breaks and character
        // positions would not fit the glyphs painted.
        m_edit->setFont(RowPainter::fontFor(font));
        m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m_edit->resize(240, 200);
        m_edit->setPlainText(text);
        m_edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_edit.get()));
        m_edit->viewport()->repaint(); // lays out the rows shown
    }

    QRect viewportRect() const { return m_edit->viewport()->rect(); }

    // One whole paint: colours, selection [selectionStart, selectionEnd),
    // marks over it.
    QImage paint(RowPainter &painter, int selectionStart = 0, int selectionEnd = 0, QRect area = QRect())
    {
        // A null area stands for the whole viewport. The image has the viewport's size in either
        // case.
        if (area.isNull())
            area = viewportRect();
        QImage image(viewportRect().size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        const RowCanvas canvas{p, area, image.width(), QColor(Qt::white)};
        // Rows are found first because the painting calls work on them. The order of those calls
        // is also the stacking the tests expect: marks with the row end up under the selection,
        // marks over the selection on top of it. The default selection from 0 to 0 is empty.
        painter.findRows(m_edit->document()->firstBlock(), QPointF(0, 0), image.height(), area);
        painter.paintColours(canvas, m_edit->font());
        painter.paintSelection(canvas, {selectionStart, selectionEnd, Highlight, QColor(Qt::white)});
        painter.paintMarks(canvas);
        return image;
    }

private slots:
    void init() { m_log.clear(); }

    // A source's ranges are drawn on the characters they name, row by row,
    // whether the row's glyphs are read at once or run by run.
    void marksLieOnTheirCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<MarkLayer>("layer");
        // Index 5 and index 11 hold the two marked characters of this text, the fewest the test
        // accepts.
        QTest::newRow("one row") << QStringLiteral("^br^ x 42 axa") << MarkLayer::WithRow;
        QTest::newRow("over the selection") << QStringLiteral("^br^ x 42 axa") << MarkLayer::OverSelection;
        QTest::newRow("wrapped paragraph")
            << QStringLiteral("word x word ^url^x.example^ word word x word word word word x word x")
            << MarkLayer::WithRow;
        QTest::newRow("several paragraphs") << QStringLiteral("x\n\nab x\n^b^x^i^") << MarkLayer::OverSelection;
        // A soft hyphen draws no glyph of its own: the row is read run by run.
        QTest::newRow("row without a glyph per character")
            << QStringLiteral("^br^\u00ADx ^url^ax^ x\u00ADx") << MarkLayer::WithRow;
    }

    void marksLieOnTheirCharacters()
    {
        QFETCH(QString, text);
        QFETCH(MarkLayer, layer);
        show(text);
        RowPainter painter;
        auto source = std::make_unique<CharacterMarks>(QStringLiteral("x"), QLatin1Char('x'), First, m_log);
        auto *marks = painter.addMark(layer, std::move(source));
        paint(painter);

        // The expected spans come from Qt's own cursor positions: the edges before and after the
        // character, moved by the row's origin. They are collected row by row and left to right,
        // the order in which the source gets its spans.
        std::vector<MarkSpan> expected;
        for (const VisibleRow &row : painter.rows()) {
            const QString blockText = row.block.text();
            for (int i = row.start; i < row.start + row.length; ++i) {
                if (blockText.at(i) == QLatin1Char('x'))
                    expected.push_back({row.origin.x() + row.line.cursorToX(i),
                                        row.origin.x() + row.line.cursorToX(i + 1), row.origin.y() + row.line.y(),
                                        row.line.height()});
            }
        }
        // Without this check, a paint that found no rows would compare two empty lists and pass.
        QVERIFY(expected.size() >= 2);
        QCOMPARE(marks->drawn.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const MarkSpan &got = marks->drawn[k];
            const MarkSpan &want = expected[k];
            const QString where = QStringLiteral("mark %1").arg(k);
            // Horizontal edges may differ by rounding, as they can be summed up in another way
            // than cursorToX() does; the row's top and height have to match exactly.
            QVERIFY2(qAbs(got.left - want.left) < 0.01, qPrintable(where));
            QVERIFY2(qAbs(got.right - want.right) < 0.01, qPrintable(where));
            QVERIFY2(got.rowTop == want.rowTop, qPrintable(where));
            QVERIFY2(got.rowHeight == want.rowHeight, qPrintable(where));
        }
    }

    // The layers and the order of adding decide which mark lies on top.
    void marksFollowTheirOrder_data()
    {
        QTest::addColumn<MarkLayer>("first");
        QTest::addColumn<MarkLayer>("second");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QChar>("marked");
        QTest::addColumn<QColor>("shown");
        // Spaces have no glyph to cover a mark; an "x" crosses its cell's centre.
        const QChar space = QLatin1Char(' ');
        QTest::newRow("with the row, in the order added")
            << MarkLayer::WithRow << MarkLayer::WithRow << false << space << Second;
        QTest::newRow("with the row, over the row's text")
            << MarkLayer::WithRow << MarkLayer::WithRow << false << QChar(QLatin1Char('x')) << Second;
        QTest::newRow("over the selection, in the order added")
            << MarkLayer::OverSelection << MarkLayer::OverSelection << false << space << Second;
        // The mark added first wins here, because its layer is drawn later: the layer counts
        // before the order of adding.
        QTest::newRow("over the selection after those with the row, added later")
            << MarkLayer::OverSelection << MarkLayer::WithRow << false << space << First;
        QTest::newRow("the selection covers marks with the row")
            << MarkLayer::WithRow << MarkLayer::WithRow << true << space << Highlight;
        QTest::newRow("marks over the selection stay visible")
            << MarkLayer::WithRow << MarkLayer::OverSelection << true << space << Second;
    }

    void marksFollowTheirOrder()
    {
        QFETCH(MarkLayer, first);
        QFETCH(MarkLayer, second);
        QFETCH(bool, selected);
        QFETCH(QChar, marked);
        QFETCH(QColor, shown);
        const QString text = QStringLiteral("^br^ words and ^url^x^ more x");
        show(text);
        RowPainter painter;
        // Both sources mark the same characters and so fill the same cells, which leaves the
        // colour at a cell's centre to the drawing order alone.
        auto *a = painter.addMark(first, std::make_unique<CharacterMarks>(QStringLiteral("a"), marked, First, m_log));
        painter.addMark(second, std::make_unique<CharacterMarks>(QStringLiteral("b"), marked, Second, m_log));
        // The selection is either empty or the whole text, so with it every marked character is
        // selected.
        const QImage image = paint(painter, 0, selected ? int(text.size()) : 0);
        // The text holds five spaces and two "x", so the loop below has pixels to look at in every
        // case.
        QCOMPARE(a->drawn.size(), std::size_t(text.count(marked)));
        for (const MarkSpan &span : a->drawn) {
            const QPoint centre(int((span.left + span.right) / 2), int(span.rowTop + span.rowHeight / 2));
            QCOMPARE(image.pixelColor(centre), shown);
        }
    }

    // Marks with the row are drawn after each row's text, in the order
    // added; those over the selection once, when every row is done.
    void rowMarksAreDrawnRowByRow()
    {
        // The paragraphs start at positions 0, 2, 6 and 7, and the log names rows by these
        // numbers.
        show(QStringLiteral("x\nx x\n\nx"));
        RowPainter painter;
        // Added first, this source is also begun and asked for its ranges first, yet it draws
        // last: its spans are gathered over all rows and handed over in one call, 1 + 2 + 1 = 4.
        painter.addMark(MarkLayer::OverSelection,
                        std::make_unique<CharacterMarks>(QStringLiteral("over"), QLatin1Char('x'), First, m_log));
        painter.addMark(MarkLayer::WithRow,
                        std::make_unique<CharacterMarks>(QStringLiteral("a"), QLatin1Char('x'), First, m_log));
        painter.addMark(MarkLayer::WithRow,
                        std::make_unique<CharacterMarks>(QStringLiteral("b"), QLatin1Char('x'), Second, m_log));
        paint(painter);
        const QStringList expected = {
            "over begins",
            "a begins",
            "b begins",
            "over marks row at 0",
            "a marks row at 0",
            "b marks row at 0",
            "a draws 1",
            "b draws 1",
            "over marks row at 2",
            "a marks row at 2",
            "b marks row at 2",
            "a draws 2",
            "b draws 2",
            // The empty paragraph has no characters to mark.
            "over marks row at 7",
            "a marks row at 7",
            "b marks row at 7",
            "a draws 1",
            "b draws 1",
            "over draws 4",
        };
        QCOMPARE(m_log, expected);
    }

    // A source that marks nothing in a paint is asked nothing more in it.
    void sourceOffForAPaintIsLeftOut()
    {
        show(QStringLiteral("x x\nx"));
        RowPainter painter;
        auto *off = painter.addMark(MarkLayer::OverSelection,
                                    std::make_unique<CharacterMarks>(QStringLiteral("off"), QChar('x'), First, m_log));
        auto *row = painter.addMark(MarkLayer::WithRow,
                                    std::make_unique<CharacterMarks>(QStringLiteral("row"), QChar('x'), Second, m_log));
        off->marksThisPaint = false;
        row->marksThisPaint = false;
        paint(painter);
        // begin() is still called on both, since its answer is what turns a source off; no markRow
        // or draw call may follow.
        QCOMPARE(m_log, QStringList({"off begins", "row begins"}));
        // Only one source is switched back on, which shows that begin() is asked anew in each
        // paint and that one source's answer does not affect the other.
        off->marksThisPaint = true;
        m_log.clear();
        paint(painter);
        QVERIFY(m_log.contains(QStringLiteral("off draws 3")));
        // The pattern picks the lines by the source's name at their start; "off marks row at 0"
        // contains the word too but does not begin with it.
        QCOMPARE(m_log.filter(QRegularExpression(QStringLiteral("^row "))), QStringList({"row begins"}));
    }

    // A repaint of the row below takes the row above too when a mark of the
    // row above reaches into it: the lowest mark of all decides.
    void lowestMarkDecidesWhichRowsAreRedrawn_data()
    {
        QTest::addColumn<int>("lowReach");
        QTest::addColumn<bool>("rowAboveTaken");
        QTest::newRow("marks within their row") << 3 << false;
        QTest::newRow("a mark reaching into the row below") << 20 << true;
    }

    void lowestMarkDecidesWhichRowsAreRedrawn()
    {
        QFETCH(int, lowReach);
        QFETCH(bool, rowAboveTaken);
        show(QStringLiteral("first\nsecond\nthird\nfourth"));
        RowPainter painter;
        // None of the four words contains an "x", and nothing is painted in this test. Which rows
        // are taken thus depends on the reach the sources report, not on marks actually present.
        auto low = std::make_unique<CharacterMarks>(QStringLiteral("low"), QLatin1Char('x'), First, m_log);
        low->markReach = lowReach;
        auto high = std::make_unique<CharacterMarks>(QStringLiteral("high"), QLatin1Char('x'), First, m_log);
        high->markReach = 2;
        // The two sources sit in different layers and the one with the larger reach is added last,
        // so the maximum has to be taken over all of them: 20 and 2 give 20, 3 and 2 give 3.
        painter.addMark(MarkLayer::WithRow, std::move(high));
        painter.addMark(MarkLayer::OverSelection, std::move(low));
        QCOMPARE(painter.marksReach(), std::max(lowReach, 2));

        // The third row alone is repainted.
        painter.findRows(m_edit->document()->firstBlock(), QPointF(0, 0), viewportRect().height(), viewportRect());
        QCOMPARE(painter.rows().size(), std::size_t(4));
        // A copy, because the next findRows() call fills the painter's rows anew.
        const VisibleRow third = painter.rows()[2];
        QVERIFY(third.line.height() > 3 && third.line.height() < 19); // the reaches above lie either side
        // Rounding up keeps the strip out of the second row when the third starts at a fraction: a
        // top of 34.5 gives 35. The strip then ends at most 3 px below the row's top, and the row
        // is higher than that, so it does not touch the fourth row either.
        const int top = int(std::ceil(third.origin.y() + third.line.y()));
        painter.findRows(m_edit->document()->firstBlock(), QPointF(0, 0), viewportRect().height(),
                         QRect(0, top, viewportRect().width(), 2));
        QVERIFY(!painter.rows().empty());
        QCOMPARE(painter.rows().back().block.blockNumber(), 2);
        // Block numbers start at 0. With a reach of 20 the second row, block 1, is found as well;
        // with 3 the third row, block 2, is both first and last.
        QCOMPARE(painter.rows().front().block.blockNumber(), rowAboveTaken ? 1 : 2);
    }
};

QTEST_MAIN(RowPainterTest)
#include "RowPainterTest.moc"
