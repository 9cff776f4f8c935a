#include "platform/CaptionWidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

namespace platform {

namespace {

// Title bars use a bold sans font of up to 11 points (the larger desktops);
// the icon, the three buttons and the padding take about this much beside it.
constexpr qreal TitlePointSize = 11;
constexpr int TitleBarDecoration = 150;

} // namespace

int captionFitWidth(const QString &caption)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(TitlePointSize);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) + TitleBarDecoration;
}

void fitCaption(QWidget *window, QWidget *spanning)
{
    int around = 0;
    if (const QLayout *layout = window->layout()) {
        const QMargins margins = layout->contentsMargins();
        around = margins.left() + margins.right();
    }
    const int width = captionFitWidth(window->windowTitle()) - around;
    spanning->setMinimumWidth(std::max(spanning->minimumWidth(), width));
}

void fitCaption(QMessageBox *box)
{
    // A message box resets its own minimum size from its text; a spacer
    // across its grid widens it for good.
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width = captionFitWidth(box->windowTitle()) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace platform
