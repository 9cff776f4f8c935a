#include "editor/KeywordUnderline.h"

#include <QPainter>
#include <QVarLengthArray>

#include <cmath>

namespace editor {

int KeywordUnderline::reach() const
{
    // One pixel row, a fixed distance below the row's top: in a small font
    // it lies on the row below.
    return UnderlineOffset + 1;
}

void KeywordUnderline::markRow(const MarkRow &row, std::vector<MarkRange> &ranges)
{
    for (const DrawOperation &op : row.runs) {
        if (op.kind == DrawOperation::Kind::DottedLine)
            ranges.push_back({row.start + op.column, row.start + op.column + op.length});
    }
}

void KeywordUnderline::draw(const RowCanvas &canvas, std::span<const MarkSpan> spans)
{
    QPainter &painter = canvas.painter;
    for (const MarkSpan &span : spans) {
        const int y = int(std::floor(span.rowTop + UnderlineOffset));
        const int left = int(std::lround(span.left));
        const int right = int(std::lround(span.right));
        painter.fillRect(QRect(left, y, right - left, 1), canvas.background);
        painter.setPen(QColor(KeywordUnderlineColor.red, KeywordUnderlineColor.green, KeywordUnderlineColor.blue));
        // Drawn with one call: point by point, each dot went through the
        // painter's state and the paint engine on its own.
        QVarLengthArray<QPoint, 512> dots;
        for (int dot = left; dot < right; dot += 2)
            dots.append(QPoint(dot, y));
        painter.drawPoints(dots.constData(), int(dots.size()));
    }
}

} // namespace editor
