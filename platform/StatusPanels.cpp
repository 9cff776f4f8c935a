#include "platform/StatusPanels.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace platform {

namespace {

constexpr int PanelSpacing = 2;

} // namespace

StatusPanels::StatusPanels(const std::vector<PanelFormat> &panels, QWidget *parent)
    : QStatusBar(parent)
    , m_formats(panels)
{
    setSizeGripEnabled(true);
    // The panels sit side by side from the left edge with their own widths,
    // rather than in QStatusBar's stretched message area. They are placed by
    // hand, not by a layout: a narrow window clips them at its right edge
    // instead of squeezing them or being held wide by them.
    m_row = new QWidget(this);
    m_row->setMinimumWidth(1);
    m_row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (const PanelFormat &format : panels) {
        auto *label = new QLabel(m_row);
        label->setAlignment(format.alignment | Qt::AlignVCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setObjectName(QStringLiteral("panel%1").arg(m_panels.size()));
        m_panels.push_back(label);
    }
    m_row->installEventFilter(this);
    addWidget(m_row, 1);
    arrangePanels();
}

QString StatusPanels::panelText(int index) const
{
    return m_panels.at(std::size_t(index))->text();
}

void StatusPanels::setPanelText(int index, const QString &text)
{
    QLabel *label = m_panels.at(std::size_t(index));
    if (label->text() == text)
        return;
    label->setText(text);
    if (m_formats[std::size_t(index)].growsToFitText)
        arrangePanels();
}

bool StatusPanels::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_row && event->type() == QEvent::Resize)
        arrangePanels();
    return QStatusBar::eventFilter(watched, event);
}

void StatusPanels::arrangePanels()
{
    int x = 0;
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        QLabel *label = m_panels[i];
        int width = m_formats[i].width;
        if (m_formats[i].growsToFitText) {
            const int frame = label->frameWidth();
            const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 2 * frame + 2 * label->margin()
                + label->fontMetrics().averageCharWidth();
            width = std::max(width, needed);
        }
        label->setGeometry(x, 0, width, m_row->height());
        x += width + PanelSpacing;
    }
}

} // namespace platform
