#pragma once

// A kind of mark drawn over the coloured rows: it says which characters of
// a row it marks, the row painter finds where they lie, and it draws them.

#include "editor/LineLayout.h"

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTextBlock>
#include <QTextLayout>

#include <span>
#include <vector>

class QPainter;

namespace editor {

// A row with characters, as the marks see it.
struct MarkRow {
    const QTextBlock &block;
    const QString &text; // the block's
    const QTextLine &line;
    QPointF origin; // viewport position of the block's layout
    int start = 0;  // the row's characters [start, start + length) of the block
    int length = 0;
    // The row's coloured runs and underlines; their columns count from start.
    std::span<const DrawOperation> runs;
};

// Characters [from, to) of the row's block.
struct MarkRange {
    int from = 0;
    int to = 0;
};

// Where the characters of a range lie in the viewport.
struct MarkSpan {
    qreal left = 0;
    qreal right = 0;
    qreal rowTop = 0;
    qreal rowHeight = 0;
};

// What one paint draws on.
struct RowCanvas {
    QPainter &painter;
    QRect area;    // the part of the viewport repainted
    int width = 0; // of the viewport
    QColor background;
};

// When a kind of mark is drawn.
enum class MarkLayer {
    // Right after its row's text: the rows below and the selection cover it.
    WithRow,
    // Once every row and the selection are drawn.
    OverSelection,
};

class MarkSource
{
public:
    virtual ~MarkSource() = default;

    // How far below the top of its row a mark reaches, in pixels: where rows
    // are lower, the row above is drawn again with the row below.
    virtual int reach() const = 0;
    // Called at the start of each paint; a source that marks nothing this
    // time returns false and is asked nothing more until the next one.
    virtual bool begin() { return true; }
    // Adds the ranges of `row` that get this mark.
    virtual void markRow(const MarkRow &, std::vector<MarkRange> &) {}
    // Draws the marks found: those of one row for WithRow, else those of
    // every row, once. A mark of the page finds its place itself.
    virtual void draw(const RowCanvas &canvas, std::span<const MarkSpan> spans) = 0;
};

} // namespace editor
