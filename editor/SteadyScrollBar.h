#pragma once

#include <QRect>
#include <QScrollBar>

class QPlainTextEdit;

namespace editor {

// A scroll bar that repaints for a new range or value only when its look
// changes. In a long page a typed row grows the range at many keys without
// moving the handle by a pixel, and a repaint of the bar costs more than the
// row's own: the raster engine hands each of its tall fills to worker
// threads and waits for them.
class SteadyScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    using QScrollBar::QScrollBar;

    // Puts a steady bar in place of the edit's vertical one, keeping the
    // edit's own paging by its rows on a click in the bar's trough; leaves the
    // edit's bar where that paging cannot be kept.
    static void install(QPlainTextEdit *edit);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look &) const = default;
    };
    Look look() const;

    Look m_painted;
};

} // namespace editor
