#include "editor/PageEndRule.h"

#include "editor/ColoringEditor.h"
#include "editor/DisplayLines.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QTextBlock>
#include <QToolTip>

#include <cmath>

namespace editor {

namespace {

// Grey: no tag is drawn in grey, so the rule is never taken for one.
const QColor PageEndRuleColor(150, 150, 150);
const QString PageEndToolTip = QStringLiteral("Строки ниже не войдут в страницу");

} // namespace

PageEndRule::PageEndRule(ColoringEditor &editor)
    : m_editor(editor)
{
}

std::optional<int> PageEndRule::y() const
{
    // Only when something stands on the line after the page's last one.
    const int next = m_editor.displayLines().lineIndex(ColoringEditor::PageLines);
    const QTextDocument *document = m_editor.document();
    if (next < 0 || next >= document->characterCount() - 1)
        return std::nullopt;
    const QTextBlock block = document->findBlock(next);
    const QTextBlock first = m_editor.firstVisibleBlock();
    if (!block.isValid() || !first.isValid() || block.blockNumber() < first.blockNumber())
        return std::nullopt;
    const QRectF bounds = m_editor.blockArea(block);
    const int height = m_editor.viewport()->height();
    if (bounds.top() > height)
        return std::nullopt;
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout ? layout->lineForTextPosition(next - block.position()) : QTextLine();
    if (!line.isValid())
        return std::nullopt;
    const int y = int(std::lround(bounds.top() + layout->position().y() + line.y()));
    if (y < 0 || y > height)
        return std::nullopt;
    return y;
}

bool PageEndRule::showToolTip(const QHelpEvent &event) const
{
    const std::optional<int> rule = y();
    const int below = int(std::ceil(QFontMetricsF(m_editor.font()).height()));
    if (!rule || event.pos().y() < *rule - 2 || event.pos().y() >= *rule + below)
        return false;
    QToolTip::showText(event.globalPos(), PageEndToolTip, m_editor.viewport());
    return true;
}

int PageEndRule::reach() const
{
    // On the first pixel row of the line after the page, which its glyphs
    // leave free.
    return 1;
}

void PageEndRule::draw(const RowCanvas &canvas, std::span<const MarkSpan>)
{
    // A mark of the page, not of characters. A key repaints a row or two:
    // the rule is drawn only where it shows.
    const std::optional<int> rule = y();
    if (!rule || *rule < canvas.area.top() || *rule > canvas.area.bottom())
        return;
    QPen pen(PageEndRuleColor, 0, Qt::DashLine);
    canvas.painter.setPen(pen);
    canvas.painter.drawLine(0, *rule, canvas.width, *rule);
}

} // namespace editor
