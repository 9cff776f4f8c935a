#include "editor/RowPainter.h"

#include "editor/DisplayLines.h"
#include "platform/Cp1251Text.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace editor {

namespace {

QColor toQColor(Color color)
{
    return QColor(color.red, color.green, color.blue);
}

// The resolution the painter's font is sized for.
qreal primaryScreenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Draws characters [from, to) of a block with the glyphs the control itself
// laid out, so they sit exactly on its character positions.
void drawGlyphs(QPainter &painter, const QTextLine &line, QPointF origin, int from, int to)
{
    const QList<QGlyphRun> runs = line.glyphRuns(from, to - from);
    for (const QGlyphRun &run : runs)
        painter.drawGlyphRun(origin, run);
}

// The glyphs the control laid out for one row, read once. Every query of a
// text line walks the line's text item from its start, which in a long
// paragraph is far behind a late row; a row with one glyph per character,
// left to right, is therefore read once and cut into runs here. Such is
// every row of this editor's text (Windows-1251 characters in a monospaced
// font) but for rows with characters that draw no glyph of their own, which
// fall back to the text line's queries.
class RowGlyphs
{
public:
    RowGlyphs(const QTextLine &line, int start, int length, const QString &blockText)
    {
        const QList<QGlyphRun> runs = line.glyphRuns(start, length);
        for (int r = 0; r < int(runs.size()); ++r) {
            m_indexes.push_back(runs[r].glyphIndexes());
            m_positions.push_back(runs[r].positions());
            const QList<QPointF> &positions = m_positions.back();
            if (positions.size() != m_indexes.back().size())
                return;
            for (int g = 0; g < int(positions.size()); ++g) {
                if (!m_edges.empty() && positions[g].x() <= m_edges.back())
                    return; // not left to right, one glyph per character
                m_edges.push_back(positions[g].x());
                m_glyphs.push_back({r, g});
            }
        }
        // The line leaves out only the spaces that end it.
        const int count = int(m_glyphs.size());
        if (count > length)
            return;
        for (int k = start + count; k < start + length; ++k) {
            if (!blockText.at(k).isSpace())
                return;
        }
        m_runs = runs;
        m_start = start;
        m_edges.push_back(line.cursorToX(start + count));
        m_valid = true;
    }

    bool isValid() const { return m_valid; }

    // The x of the left edge of character `position` of the block; characters
    // past the last glyph share its right edge.
    qreal x(int position) const
    {
        const int k = std::clamp(position - m_start, 0, int(m_glyphs.size()));
        return m_edges[std::size_t(k)];
    }

    struct ColouredRange {
        int from = 0; // characters [from, to) of the block
        int to = 0;
        QRgb color = 0;
    };

    // Draws each range's characters in its colour, with one call per colour
    // and font, however many ranges there are.
    void draw(QPainter &painter, QPointF origin, const std::vector<ColouredRange> &ranges) const
    {
        struct Batch {
            QRgb color;
            int run;
            QList<quint32> glyphs;
            QList<QPointF> positions;
        };
        std::vector<Batch> batches;
        for (const ColouredRange &range : ranges) {
            const int first = std::max(0, range.from - m_start);
            const int last = std::min(int(m_glyphs.size()), range.to - m_start);
            for (int k = first; k < last; ++k) {
                const auto [run, glyph] = m_glyphs[std::size_t(k)];
                auto batch = std::find_if(batches.begin(), batches.end(),
                                          [&](const Batch &b) { return b.color == range.color && b.run == run; });
                if (batch == batches.end()) {
                    batch = batches.insert(batches.end(), Batch{range.color, run, {}, {}});
                    // A batch holds at most the row's glyphs: no list grows twice.
                    batch->glyphs.reserve(qsizetype(m_glyphs.size()));
                    batch->positions.reserve(qsizetype(m_glyphs.size()));
                }
                batch->glyphs.append(m_indexes[std::size_t(run)][glyph]);
                batch->positions.append(m_positions[std::size_t(run)][glyph]);
            }
        }
        for (Batch &batch : batches) {
            QGlyphRun piece = m_runs[batch.run];
            piece.setGlyphIndexes(batch.glyphs);
            piece.setPositions(batch.positions);
            painter.setPen(QColor::fromRgb(batch.color));
            painter.drawGlyphRun(origin, piece);
        }
    }

private:
    QList<QGlyphRun> m_runs;
    std::vector<QList<quint32>> m_indexes;     // per run
    std::vector<QList<QPointF>> m_positions;   // per run
    std::vector<std::pair<int, int>> m_glyphs; // per character: run, glyph within it
    std::vector<qreal> m_edges;                // left edges, then the last right edge
    int m_start = 0;
    bool m_valid = false;
};

} // namespace

QFont RowPainter::fontFor(const QFont &editorFont)
{
    const QFontInfo info(editorFont);
    const qreal dpi = primaryScreenDpi();
    QFont painterFont;
    painterFont.setFamilies(editorFont.families().isEmpty() ? QStringList{editorFont.family()} : editorFont.families());
    painterFont.setStyleHint(editorFont.styleHint());
    painterFont.setPointSize(std::max(1, int(std::lround(info.pixelSize() * 72.0 / dpi))));
    // Windows-1251 text needs no shaping; without it a long paragraph lays
    // out several times faster, for the editor and for the row counts alike.
    painterFont.setStyleStrategy(QFont::PreferNoShaping);
    return painterFont;
}

void RowPainter::addSource(MarkLayer layer, std::unique_ptr<MarkSource> source)
{
    m_reach = std::max(m_reach, source->reach());
    m_marks.push_back(Mark{layer, std::move(source), false, {}, {}});
}

void RowPainter::findRows(const QTextBlock &firstVisible, QPointF contentOffset, int viewportHeight, const QRect &area)
{
    m_rows.clear();
    // Rows are laid out and drawn independently of each other, so only those
    // the repainted area touches are taken (a keystroke repaints one block).
    const int areaTop = std::max(0, area.top());
    const int areaBottom = std::min(viewportHeight, area.bottom() + 1);
    // A row whose marks reach into the row below is drawn again when only
    // the row below is repainted.
    const int reach = m_reach;
    const auto drawnBottom = [reach](qreal top, qreal height) { return top + std::max<qreal>(height, reach); };
    if (!firstVisible.isValid())
        return;
    const QAbstractTextDocumentLayout *documentLayout = firstVisible.document()->documentLayout();
    QPointF offset = contentOffset;
    for (QTextBlock block = firstVisible; block.isValid(); block = block.next()) {
        const QRectF bounds = documentLayout->blockBoundingRect(block).translated(offset);
        if (block.isVisible() && bounds.bottom() + reach > areaTop) {
            const QTextLayout *layout = block.layout();
            const QPointF origin = offset + layout->position();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const qreal top = origin.y() + line.y();
                if (drawnBottom(top, line.height()) <= areaTop)
                    continue;
                if (top >= areaBottom)
                    return;
                m_rows.push_back({block, line, origin, line.textStart(), line.textLength()});
            }
        }
        offset.ry() += bounds.height();
        if (offset.y() >= areaBottom)
            break;
    }
}

void RowPainter::paintColours(const RowCanvas &canvas, const QFont &textFont)
{
    QPainter &painter = canvas.painter;
    const std::vector<VisibleRow> &rows = m_rows;
    // The font follows from the editor's own and the screen's resolution; it
    // is derived again only when either changes.
    const qreal dpi = primaryScreenDpi();
    if (!m_rowFont || m_rowFont->source != textFont || m_rowFont->dpi != dpi)
        m_rowFont = RowFont{textFont, dpi, fontFor(textFont)};
    const QFont &font = m_rowFont->font;

    const QFontMetricsF metrics(font);
    if (m_advances.empty() || m_advanceFont != font) {
        m_advanceFont = font;
        m_advances.assign(256, -1.0f);
    }
    // Runs are measured byte by byte from cached advances: the font is the
    // control's own and has no kerning between the characters of a run.
    const int lineHeight = int(std::ceil(metrics.height()));
    const MeasureText measure = [&](const std::string &text) {
        qreal width = 0;
        for (unsigned char byte : text) {
            float &advance = m_advances[byte];
            if (advance < 0)
                advance = float(metrics.horizontalAdvance(
                    platform::fromCp1251(std::string_view(reinterpret_cast<const char *>(&byte), 1))[0]));
            width += advance;
        }
        return TextExtent{int(std::lround(width)), lineHeight};
    };

    std::vector<std::string> texts;
    texts.reserve(rows.size());
    // A long paragraph fills many rows: its text is read once.
    QTextBlock textBlock;
    QString blockText;
    for (const VisibleRow &row : rows) {
        if (row.block != textBlock) {
            textBlock = row.block;
            blockText = textBlock.text();
        }
        const int length = std::min(row.length, DisplayLines::LineTextLimit);
        texts.push_back(platform::toCp1251(QStringView(blockText).mid(row.start, length).toString()));
    }

    const std::vector<DrawOperation> operations = LayoutVisibleLines(texts, measure);
    for (Mark &mark : m_marks) {
        mark.active = mark.source->begin();
        mark.spans.clear();
    }

    // Operations come row by row; each row's glyphs are read once.
    for (std::size_t first = 0; first < operations.size();) {
        const int line = operations[first].line;
        std::size_t end = first;
        while (end < operations.size() && operations[end].line == line)
            ++end;
        const VisibleRow &row = rows[std::size_t(line)];
        if (row.block != textBlock) {
            textBlock = row.block;
            blockText = textBlock.text();
        }
        const RowGlyphs glyphs(row.line, row.start, row.length, blockText);
        const int layoutLineTop = LayoutTop + line * lineHeight;
        const auto topOf = [&](const DrawOperation &op) {
            return row.origin.y() + row.line.y() + (op.y - layoutLineTop);
        };
        const auto xOf = [&](int position) {
            return row.origin.x() + (glyphs.isValid() ? glyphs.x(position) : row.line.cursorToX(position));
        };

        // The row's marks: those drawn with the row are kept for this row
        // alone, the others gather for the whole paint.
        const MarkRow markRow{row.block,
                              blockText,
                              row.line,
                              row.origin,
                              row.start,
                              row.length,
                              std::span<const DrawOperation>(operations.data() + first, end - first)};
        for (Mark &mark : m_marks) {
            if (!mark.active)
                continue;
            if (mark.layer == MarkLayer::WithRow)
                mark.spans.clear();
            mark.ranges.clear();
            mark.source->markRow(markRow, mark.ranges);
            for (const MarkRange &range : mark.ranges)
                mark.spans.push_back({xOf(range.from), xOf(range.to), row.origin.y() + row.line.y(),
                                      row.line.height()});
        }
        // The WithRow marks of ranges that begin in characters [from, to).
        const auto paintRowMarks = [&](int from, int to) {
            for (Mark &mark : m_marks) {
                if (!mark.active || mark.layer != MarkLayer::WithRow || mark.spans.empty())
                    continue;
                m_someSpans.clear();
                for (std::size_t i = 0; i < mark.ranges.size(); ++i) {
                    if (mark.ranges[i].from >= from && mark.ranges[i].from < to)
                        m_someSpans.push_back(mark.spans[i]);
                }
                if (!m_someSpans.empty())
                    mark.source->draw(canvas, m_someSpans);
            }
        };

        if (glyphs.isValid()) {
            // The background is already filled: the row's text goes out in
            // one run per colour, and its marks after it.
            std::vector<RowGlyphs::ColouredRange> ranges;
            for (std::size_t i = first; i < end; ++i) {
                const DrawOperation &op = operations[i];
                if (op.kind == DrawOperation::Kind::Text)
                    ranges.push_back({row.start + op.column, row.start + op.column + op.length,
                                      toQColor(op.color).rgb()});
            }
            glyphs.draw(painter, row.origin, ranges);
            for (Mark &mark : m_marks) {
                if (mark.active && mark.layer == MarkLayer::WithRow && !mark.spans.empty())
                    mark.source->draw(canvas, mark.spans);
            }
        } else {
            // Run by run, each followed by the marks that begin in it.
            int textEnd = row.start;
            for (std::size_t i = first; i < end; ++i) {
                const DrawOperation &op = operations[i];
                if (op.kind != DrawOperation::Kind::Text)
                    continue;
                const qreal top = topOf(op);
                const int from = row.start + op.column;
                const int to = from + op.length;
                const qreal x = xOf(from);
                painter.fillRect(QRectF(x, top, xOf(to) - x, row.line.height()), canvas.background);
                painter.setPen(toQColor(op.color));
                drawGlyphs(painter, row.line, QPointF(row.origin.x(), top - row.line.y()), from, to);
                paintRowMarks(from, to);
                textEnd = std::max(textEnd, to);
            }
            paintRowMarks(std::numeric_limits<int>::min(), row.start);
            paintRowMarks(textEnd, std::numeric_limits<int>::max());
        }
        first = end;
    }

    // Past the first 4096 characters of a very long row the text is drawn
    // uncoloured, so nothing the member typed is hidden.
    painter.setPen(toQColor(WordColor));
    for (const VisibleRow &row : rows) {
        if (row.length <= DisplayLines::LineTextLimit)
            continue;
        const int from = std::max(row.start + DisplayLines::LineTextLimit, row.line.xToCursor(-row.origin.x()) - 1);
        const int to = std::min(row.start + row.length, row.line.xToCursor(canvas.width - row.origin.x()) + 1);
        if (from < to)
            drawGlyphs(painter, row.line, row.origin, from, to);
    }
}

void RowPainter::paintSelection(const RowCanvas &canvas, const Selection &selection)
{
    if (selection.start == selection.end)
        return;
    QPainter &painter = canvas.painter;
    for (const VisibleRow &row : m_rows) {
        const int blockPosition = row.block.position();
        const int from = std::max(selection.start - blockPosition, row.start);
        const int to = std::min(selection.end - blockPosition, row.start + row.length);
        if (from >= to)
            continue;
        const qreal x = row.origin.x() + row.line.cursorToX(from);
        const qreal x2 = row.origin.x() + row.line.cursorToX(to);
        const QRectF area(x, row.origin.y() + row.line.y(), x2 - x, row.line.height());
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
        painter.fillRect(area, selection.highlight);
        painter.setPen(selection.text);
        drawGlyphs(painter, row.line, row.origin, from, to);
        painter.restore();
    }
}

void RowPainter::paintMarks(const RowCanvas &canvas)
{
    for (Mark &mark : m_marks) {
        if (mark.active && mark.layer == MarkLayer::OverSelection)
            mark.source->draw(canvas, mark.spans);
    }
}

} // namespace editor
