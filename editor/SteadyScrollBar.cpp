#include "editor/SteadyScrollBar.h"

#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionSlider>

namespace editor {

namespace {

// The text edit pages through the bar with a slot of its own, connected to
// the bar it made; a bar put in its place is connected to it again.
constexpr char PageSlot[] = "_q_verticalScrollbarActionTriggered(int)";

} // namespace

void SteadyScrollBar::install(QPlainTextEdit *edit)
{
    if (edit->metaObject()->indexOfSlot(PageSlot) < 0)
        return;
    auto *bar = new SteadyScrollBar(Qt::Vertical, edit);
    edit->setVerticalScrollBar(bar);
    connect(bar, SIGNAL(actionTriggered(int)), edit, SLOT(_q_verticalScrollbarActionTriggered(int)));
}

SteadyScrollBar::Look SteadyScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look look;
    look.handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    look.atMinimum = value() == minimum();
    look.atMaximum = value() == maximum();
    return look;
}

void SteadyScrollBar::sliderChange(SliderChange change)
{
    // A pending repaint, if any, paints the new state anyway.
    if ((change == SliderRangeChange || change == SliderValueChange) && m_hasPainted && look() == m_painted)
        return;
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent *event)
{
    m_painted = look();
    m_hasPainted = true;
    QScrollBar::paintEvent(event);
}

} // namespace editor
