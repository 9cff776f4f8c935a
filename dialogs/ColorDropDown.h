#pragma once

#include "markup/Tags.h"

#include <QColor>
#include <QToolButton>

#include <vector>

class QMenu;

// A raised button that shows the chosen colour and drops down a panel with
// the automatic choice, a grid of plain and system colours, and the colour
// chooser for any other colour.
//
// System colours are QPalette roles (markup::SystemColor::role holds the
// QPalette::ColorRole); they stand for whatever the application palette gives
// that role at the moment they are resolved.
class ColorDropDown : public QToolButton
{
    Q_OBJECT

public:
    explicit ColorDropDown(QWidget *parent = nullptr);

    markup::ColorChoice color() const { return m_color; }
    // Makes `color` the selected colour; emits colorChanged when it differs.
    void setColor(const markup::ColorChoice &color);

    // The resolver for markup::ColorToHtml: the palette's current RGB value
    // of the role (black for a role the palette does not have).
    static markup::Rgb resolveSystemColor(markup::SystemColor color);
    // What a choice looks like now; the automatic colour shows as black.
    static QColor displayColor(const markup::ColorChoice &color);

signals:
    void colorChanged(const markup::ColorChoice &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanel();
    void pick(const markup::ColorChoice &color);
    void chooseOtherColor();
    // The panel opens with the focus on the chosen colour's cell, or on
    // "other colours" for a colour the grid does not hold.
    void focusChosenCell();
    void moveFocus(int rows, int columns);

    struct Swatch {
        QToolButton *button;
        markup::ColorChoice choice;
    };

    markup::ColorChoice m_color = markup::AutomaticColor{};
    QMenu *m_panel = nullptr;
    // The automatic choice and every grid cell, checked when their colour is chosen.
    std::vector<Swatch> m_swatches;
    // The panel's choices as the arrow keys walk them, row by row: the
    // automatic choice, the grid rows and "other colours".
    std::vector<std::vector<QToolButton *>> m_rows;
    int m_row = 0;
    int m_column = 0;
    int m_lastGridColumn = 0; // where Down from a single choice lands
};
