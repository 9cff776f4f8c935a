#pragma once

// A status bar split into fixed panels, each with its own width and
// alignment, written and read by index.

#include <QFont>
#include <QHash>
#include <QStatusBar>

#include <optional>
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
    // What the panels' font gives every measure: read once per font and
    // screen resolution.
    struct FontMeasures {
        QFont font;
        int dpi = 0;
        int averageCharWidth = 0;
        int maxWidth = 0;
        // The digits share one width: a number is then as wide as any other
        // of its shape (each digit taken as "0").
        bool evenDigits = false;
        QHash<QString, int> numberWidths; // by shape, while evenDigits
    };

    int fittingWidth(std::size_t index, const QString &text) const;
    FontMeasures &measuresFor(const QLabel *label) const;
    int textWidth(const QLabel *label, FontMeasures &measures, const QString &text) const;
    void reserveRoom();
    // Measures every panel's text, then places them.
    void arrangePanels();
    // Places the panels side by side at their fitting widths.
    void placePanels();

    std::vector<PanelFormat> m_formats;
    std::vector<QLabel *> m_panels;
    QWidget *m_row = nullptr;
    std::vector<int> m_fitting; // each panel's width for its present text
    mutable std::optional<FontMeasures> m_measures;
};

} // namespace platform
