#pragma once

// A status bar split into fixed panels, each with its own width and
// alignment, written and read by index.

#include <QFont>
#include <QHash>
#include <QStatusBar>

#include <vector>

class QLabel;

namespace platform {

struct PanelFormat {
    int width;
    Qt::Alignment alignment;
    // The panel widens when its text does not fit the width, and returns to
    // the width when it fits again.
    bool growsToFitText = false;
    // The longest text a growing panel holds: the bar keeps room for it.
    QString widestText = {};
};

class StatusPanels : public QStatusBar
{
    Q_OBJECT

public:
    StatusPanels(const std::vector<PanelFormat> &panels, QWidget *parent = nullptr);

    int panelCount() const { return int(m_panels.size()); }
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);
    // Gives a panel a fixed name for screen readers; its text then goes out
    // as the description, and each change of it is announced.
    void setPanelAccessibleName(int index, const QString &name);
    QLabel *panel(int index) const { return m_panels.at(std::size_t(index)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int fittingWidth(std::size_t index, const QString &text) const;
    int textWidth(const QLabel *label, const QString &text) const;
    void reserveRoom();
    // Measures every panel's text, then places them.
    void arrangePanels();
    // Places the panels side by side at their fitting widths.
    void placePanels();

    std::vector<PanelFormat> m_formats;
    std::vector<QLabel *> m_panels;
    QWidget *m_row = nullptr;
    std::vector<int> m_fitting; // each panel's width for its present text
    // Widths of numbers by their shape (each digit taken as "0"), kept while
    // the digits of m_measuredFont share one width.
    mutable QHash<QString, int> m_numberWidths;
    mutable QFont m_measuredFont;
    mutable bool m_digitsMeasured = false;
    mutable bool m_evenDigits = false;
};

} // namespace platform
