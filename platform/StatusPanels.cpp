#include "platform/StatusPanels.h"

#include <QHBoxLayout>
#include <QLabel>

namespace platform {

StatusPanels::StatusPanels(const std::vector<PanelFormat> &panels, QWidget *parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    // The panels sit side by side from the left edge with their own widths,
    // rather than QStatusBar's stretched message area.
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (const PanelFormat &format : panels) {
        auto *label = new QLabel(row);
        label->setFixedWidth(format.width);
        label->setAlignment(format.alignment | Qt::AlignVCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setObjectName(QStringLiteral("panel%1").arg(m_panels.size()));
        layout->addWidget(label);
        m_panels.push_back(label);
    }
    layout->addStretch(1);
    // A narrow window clips the panels instead of being held wide by them.
    row->setMinimumWidth(1);
    row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(row, 1);
}

QString StatusPanels::panelText(int index) const
{
    return m_panels.at(std::size_t(index))->text();
}

void StatusPanels::setPanelText(int index, const QString &text)
{
    m_panels.at(std::size_t(index))->setText(text);
}

} // namespace platform
