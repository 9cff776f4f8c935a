#pragma once

// Draws the rows of the text area: their text in the tag colours with the
// glyphs the control laid out, the selection over it, and the marks of the
// kinds added, in the order they were added.

#include "editor/MarkSource.h"

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

namespace editor {

struct VisibleRow {
    QTextBlock block;
    QTextLine line;
    QPointF origin; // viewport position of the block's layout
    int start = 0;  // offset of the row's first character within the block
    int length = 0;
};

class RowPainter
{
public:
    // The font of the coloured text: the editor font's family and its size
    // in whole points, regular.
    static QFont fontFor(const QFont &editorFont);

    // Adds a kind of mark, drawn in its layer after the kinds added before.
    template <class Source>
    Source *addMark(MarkLayer layer, std::unique_ptr<Source> source)
    {
        Source *added = source.get();
        addSource(layer, std::move(source));
        return added;
    }
    // How far below the top of its row the lowest mark reaches.
    int marksReach() const { return m_reach; }

    // Takes the rows the repainted area touches, rows whose marks reach into
    // it included. Rows are laid out and drawn independently of each other.
    void findRows(const QTextBlock &firstVisible, QPointF contentOffset, int viewportHeight, const QRect &area);
    const std::vector<VisibleRow> &rows() const { return m_rows; }

    // The rows' text in the tag colours, measured in the text edit's `font`;
    // each row's WithRow marks follow its text.
    void paintColours(const RowCanvas &canvas, const QFont &font);

    struct Selection {
        int start = 0; // in the document
        int end = 0;
        QColor highlight;
        QColor text;
    };
    // The selected characters in the selection colours, over their text.
    void paintSelection(const RowCanvas &canvas, const Selection &selection);

    // The OverSelection marks.
    void paintMarks(const RowCanvas &canvas);

private:
    struct Mark {
        MarkLayer layer;
        std::unique_ptr<MarkSource> source;
        bool active = false; // marks something in this paint
        // Kept from row to row and paint to paint, so that marks allocate
        // nothing once the first paints are done.
        std::vector<MarkRange> ranges; // of the row being drawn
        std::vector<MarkSpan> spans;   // of that row for WithRow, else of the paint
    };
    void addSource(MarkLayer layer, std::unique_ptr<MarkSource> source);

    struct RowFont {
        QFont source;
        qreal dpi = 0;
        QFont font; // fontFor(source) at dpi
    };
    std::optional<RowFont> m_rowFont;
    QFont m_advanceFont;
    std::vector<float> m_advances; // per Windows-1251 byte, in m_advanceFont
    std::vector<VisibleRow> m_rows;
    std::vector<Mark> m_marks;
    int m_reach = 0;
    std::vector<MarkSpan> m_someSpans; // a row's marks that begin in one run
};

} // namespace editor
