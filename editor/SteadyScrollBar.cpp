#include "editor/SteadyScrollBar.h"

#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionSlider>

namespace editor {

void SteadyScrollBar::install(QPlainTextEdit *edit)
{
    // The text edit pages through the bar with a slot of its own, connected
    // to the bar it made; the bar put in its place is connected to it again.
    const int pageSlot = edit->metaObject()->indexOfSlot("_q_verticalScrollbarActionTriggered(int)");
    if (pageSlot < 0)
        return;
    auto *bar = new SteadyScrollBar(Qt::Vertical, edit);
    edit->setVerticalScrollBar(bar);
    const QMetaObject *barClass = bar->metaObject();
    connect(bar, barClass->method(barClass->indexOfSignal("actionTriggered(int)")), edit,
            edit->metaObject()->method(pageSlot));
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
    // A pending repaint, if any, paints the new state anyway; so does the
    // first paint of a bar not painted yet.
    if ((change == SliderRangeChange || change == SliderValueChange) && look() == m_painted)
        return;
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent *event)
{
    m_painted = look();
    QScrollBar::paintEvent(event);
}

} // namespace editor
