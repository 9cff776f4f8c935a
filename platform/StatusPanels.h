#pragma once

// A status bar split into fixed panels, each with its own width and
// alignment, written and read by index.

#include <QStatusBar>

#include <vector>

class QLabel;

namespace platform {

struct PanelFormat {
    int width;
    Qt::Alignment alignment;
};

class StatusPanels : public QStatusBar
{
    Q_OBJECT

public:
    StatusPanels(const std::vector<PanelFormat> &panels, QWidget *parent = nullptr);

    int panelCount() const { return int(m_panels.size()); }
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);
    QLabel *panel(int index) const { return m_panels.at(std::size_t(index)); }

private:
    std::vector<QLabel *> m_panels;
};

} // namespace platform
