/*
 * Shows the current colour on a split button and offers others in a drop-down panel: the automatic
 * colour, a plain grid, a grid of palette roles, and the colour dialog. A choice ends in
 * setColor(), which marks the matching cell, repaints the button and emits colorChanged().
 * buildPanel() fills two lists that the rest relies on: m_swatches ties a cell to its colour, and
 * m_rows holds the cells as they stand on the panel. While the panel is open, eventFilter() takes
 * the cells' key presses, and the arrows move m_row and m_column through m_rows.
 */
#include "dialogs/ColorDropDown.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaEnum>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Used for both the grid layout and the rows of m_rows, so the arrow keys move as the cells are
// seen.
constexpr int GridColumns = 8;

// The usual forty-colour office palette, row by row.
// clang-format off
constexpr std::array<std::uint32_t, 40> PlainColors = {
    0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333,
    0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,
    0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x969696,
    0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,
    0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF,
};
// clang-format on

struct SystemEntry {
    // A role rather than a colour, so the cell can look up the palette's present value when it
    // paints.
    QPalette::ColorRole role;
    const char *hint;
};

// Shown in this order, eight to a row. The array's size sets the number of cells, so a new entry
// needs it raised.
const std::array<SystemEntry, 16> SystemColors = {{
    {QPalette::Window, "Фон окна"},
    {QPalette::WindowText, "Текст окна"},
    {QPalette::Base, "Фон поля"},
    {QPalette::AlternateBase, "Чередующийся фон поля"},
    {QPalette::Text, "Текст поля"},
    {QPalette::PlaceholderText, "Текст-подсказка поля"},
    {QPalette::Button, "Кнопка"},
    {QPalette::ButtonText, "Текст кнопки"},
    {QPalette::Light, "Светлая граница"},
    {QPalette::Mid, "Средняя граница"},
    {QPalette::Dark, "Тёмная граница"},
    {QPalette::Shadow, "Тень"},
    {QPalette::Highlight, "Выделение"},
    {QPalette::HighlightedText, "Выделенный текст"},
    {QPalette::ToolTipBase, "Фон всплывающей подсказки"},
    {QPalette::ToolTipText, "Текст всплывающей подсказки"},
}};

// Alpha is dropped; only the three channels are kept.
markup::Rgb toRgb(const QColor &color)
{
    return {std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue())};
}

QString htmlOf(std::uint32_t rgb)
{
    // Padded to six digits, so 0x003366 gives "003366" and not "3366". There is no leading "#".
    return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

// A choice of the panel. The one with the focus, where the keys act, has a
// frame that shows on any colour: the style's own focus mark is faint or
// shown only after Tab.
class PanelButton : public QToolButton
{
public:
    explicit PanelButton(QWidget *parent)
        : QToolButton(parent)
    {
        setAutoRaise(true);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QToolButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(Qt::black);
        // A one-pixel pen draws a rectangle one pixel wider and higher than the one given, hence
        // -1 here and -2 for the white frame just inside.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(Qt::white);
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};

// A grid cell or the automatic choice: paints its colour as it is now, so a
// system colour follows palette changes without being told.
class SwatchButton : public PanelButton
{
public:
    SwatchButton(const markup::ColorChoice &color, QWidget *parent)
        : PanelButton(parent)
        , m_color(color)
    {
        // A checkable button also toggles itself on a click; setColor() puts the mark right
        // afterwards.
        setCheckable(true);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        PanelButton::paintEvent(event);
        QPainter painter(this);
        // In an 18-pixel cell the side is 11 and the outline covers 12, leaving 3 pixels at each
        // edge, clear of the two-pixel focus frame already painted. In the 22-pixel automatic row
        // the swatch ends at 19, just short of the text's padding of 20.
        const int side = height() - 7;
        const QRect swatch(3, 3, side, side);
        painter.fillRect(swatch, ColorDropDown::displayColor(m_color));
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(swatch);
    }

private:
    markup::ColorChoice m_color;
};

} // namespace

ColorDropDown::ColorDropDown(QWidget *parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::MenuButtonPopup);
    setFocusPolicy(Qt::StrongFocus);
    // Must come before setMenu(), as it creates m_panel. The menu is a child of this button and is
    // deleted with it; setMenu() takes no ownership.
    buildPanel();
    setMenu(m_panel);
    // The colour part opens the panel too; there is no "apply" action.
    connect(this, &QToolButton::clicked, this, &QToolButton::showMenu);
}

void ColorDropDown::setColor(const markup::ColorChoice &color)
{
    // Done even when the colour stays the same: clicking the chosen cell has just unchecked it,
    // and this checks it again. A colour that has no cell leaves them all unchecked.
    for (const Swatch &swatch : m_swatches)
        swatch.button->setChecked(swatch.choice == color);
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged(m_color);
}

markup::Rgb ColorDropDown::resolveSystemColor(markup::SystemColor color)
{
    // A number that is no palette role gives a default Rgb and never reaches the palette.
    if (color.role < 0 || color.role >= QPalette::NColorRoles)
        return {};
    return toRgb(QGuiApplication::palette().color(QPalette::ColorRole(color.role)));
}

QColor ColorDropDown::displayColor(const markup::ColorChoice &color)
{
    if (const auto *plain = std::get_if<markup::Rgb>(&color))
        return QColor(plain->red, plain->green, plain->blue);
    if (const auto *system = std::get_if<markup::SystemColor>(&color)) {
        const markup::Rgb rgb = resolveSystemColor(*system);
        return QColor(rgb.red, rgb.green, rgb.blue);
    }
    // The automatic choice is drawn black, yet it is not the plain colour 000000: the two compare
    // unequal and have separate cells.
    return Qt::black;
}

void ColorDropDown::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);

    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The button part alone, without the arrow beside it, so the swatch does not cover the arrow.
    // The outline adds a pixel on the right and below, so insets of 4 and 5 leave an even margin
    // of 4.
    const QRect button = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
    const QRect swatch = button.adjusted(4, 4, -5, -5);
    QPainter painter(this);
    painter.fillRect(swatch, isEnabled() ? displayColor(m_color) : palette().color(QPalette::Mid));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(swatch);
}

// Rows must be added to m_rows from top to bottom, as moveFocus() and focusChosenCell() take their
// order for the order on screen. The result is nine rows: the automatic choice, five plain rows,
// two system rows and the button for other colours.
void ColorDropDown::buildPanel()
{
    m_panel = new QMenu(this);
    m_panel->setObjectName(QStringLiteral("colorPanel"));
    m_panel->setTearOffEnabled(false);

    auto *content = new QWidget(m_panel);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    auto *automatic = new SwatchButton(markup::AutomaticColor{}, content);
    automatic->setObjectName(QStringLiteral("automaticChoice"));
    automatic->setText(QStringLiteral("Автоматически"));
    automatic->setToolTip(QStringLiteral("Автоматически"));
    automatic->setChecked(true);
    // Room on the left for the swatch that SwatchButton paints.
    automatic->setStyleSheet(QStringLiteral("QToolButton { padding-left: 20px; }"));
    automatic->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    automatic->setFixedHeight(22);
    column->addWidget(automatic);
    m_swatches.push_back({automatic, markup::AutomaticColor{}});
    m_rows.push_back({automatic});
    connect(automatic, &QToolButton::clicked, this, [this] { pick(markup::AutomaticColor{}); });

    auto addGrid = [&](auto makeCell, int count) {
        auto *grid = new QGridLayout;
        grid->setSpacing(1);
        for (int i = 0; i < count; ++i) {
            QToolButton *cell = makeCell(i);
            grid->addWidget(cell, i / GridColumns, i % GridColumns);
            // A new row is opened before its first cell is added, or the cell would join the row
            // above. Plain colour 10, 0x808000, goes to grid row 1, column 2, which is
            // m_rows[2][2] since the automatic choice is row 0.
            if (i % GridColumns == 0)
                m_rows.emplace_back();
            m_rows.back().push_back(cell);
        }
        column->addLayout(grid);
    };
    auto makeSwatch = [&](const markup::ColorChoice &choice, const QString &name,
                          const QString &hint) -> QToolButton * {
        auto *swatch = new SwatchButton(choice, content);
        swatch->setObjectName(name);
        swatch->setToolTip(hint);
        swatch->setFixedSize(18, 18);
        m_swatches.push_back({swatch, choice});
        // `choice` is captured by value: the reference passed in is gone by the time of a click.
        connect(swatch, &QToolButton::clicked, this, [this, choice] { pick(choice); });
        return swatch;
    };

    addGrid(
        [&](int i) {
            const std::uint32_t rgb = PlainColors[i];
            // The casts keep the low byte: 0xFF6600 shifted by 8 is 0xFF66, which leaves 0x66 for
            // green.
            const markup::Rgb color{std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)};
            return makeSwatch(color, QStringLiteral("color_") + htmlOf(rgb), htmlOf(rgb));
        },
        int(PlainColors.size()));

    column->addWidget(new QLabel(QStringLiteral("Системные цвета:"), content));

    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    addGrid(
        [&](int i) {
            const SystemEntry &entry = SystemColors[i];
            // The role travels as a plain int, which resolveSystemColor() checks and turns back
            // into a role. The object name uses the enum's key, as in "systemColor_Highlight".
            return makeSwatch(markup::SystemColor{int(entry.role)},
                              QStringLiteral("systemColor_") + QLatin1String(roles.valueToKey(entry.role)),
                              QString::fromUtf8(entry.hint));
        },
        int(SystemColors.size()));

    // Has no colour of its own, so it is in m_rows for the keys but not in m_swatches.
    auto *other = new PanelButton(content);
    other->setObjectName(QStringLiteral("otherColorsChoice"));
    other->setText(QStringLiteral("Другие цвета..."));
    other->setToolTip(QStringLiteral("Другие цвета"));
    other->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(other);
    m_rows.push_back({other});
    // The chooser opens once the panel's own event loop has ended.
    connect(other, &QToolButton::clicked, this, [this] {
        // A click on a widget inside a menu does not close the menu, so it is hidden by hand, here
        // as in pick().
        m_panel->hide();
        QMetaObject::invokeMethod(this, &ColorDropDown::chooseOtherColor, Qt::QueuedConnection);
    });

    auto *action = new QWidgetAction(m_panel);
    action->setDefaultWidget(content);
    m_panel->addAction(action);

    // The keys of the panel are the choices' own: they reach the choice
    // with the focus before the menu around them.
    for (const auto &row : m_rows)
        for (QToolButton *cell : row)
            cell->installEventFilter(this);
    connect(m_panel, &QMenu::aboutToShow, this, &ColorDropDown::focusChosenCell);
}

void ColorDropDown::focusChosenCell()
{
    // Starts from the last row, the button for other colours, which keeps the focus when the
    // current colour has no cell, such as one taken from the colour dialog.
    m_row = int(m_rows.size()) - 1;
    m_column = 0;
    for (const Swatch &swatch : m_swatches) {
        if (!(swatch.choice == m_color))
            continue;
        for (std::size_t row = 0; row < m_rows.size(); ++row) {
            const auto &cells = m_rows[row];
            const auto found = std::find(cells.begin(), cells.end(), swatch.button);
            if (found != cells.end()) {
                m_row = int(row);
                m_column = int(found - cells.begin());
            }
        }
        break;
    }
    // Given before the panel shows, the focus goes to the cell as it opens.
    m_rows[std::size_t(m_row)][std::size_t(m_column)]->setFocus(Qt::PopupFocusReason);
}

// Expects m_row and m_column to name an existing cell, and leaves them so. Callers pass a step in
// one direction, with the other 0.
void ColorDropDown::moveFocus(int rows, int columns)
{
    const int rowCount = int(m_rows.size());
    if (columns != 0) {
        // Left and Right run on through the rows, as the cells are read.
        const int width = int(m_rows[std::size_t(m_row)].size());
        // Left from column 0 of row 2 goes to column 7 of row 1. At the first and the last choice
        // of the panel the focus stays where it is.
        const int column = m_column + columns;
        if (column >= 0 && column < width) {
            m_column = column;
        } else if (columns < 0 && m_row > 0) {
            --m_row;
            m_column = int(m_rows[std::size_t(m_row)].size()) - 1;
        } else if (columns > 0 && m_row + 1 < rowCount) {
            ++m_row;
            m_column = 0;
        }
    } else {
        // Up and Down keep the column; a single choice spans all columns.
        const int column = m_rows[std::size_t(m_row)].size() > 1 ? m_column : m_lastGridColumn;
        // Going Down from row 7, column 3, reached with the arrows, lands on the single choice in
        // row 8 at column 0. m_lastGridColumn still holds 3, so Up returns to column 3.
        m_row = std::clamp(m_row + rows, 0, rowCount - 1);
        m_column = std::min(column, int(m_rows[std::size_t(m_row)].size()) - 1);
    }
    if (m_rows[std::size_t(m_row)].size() > 1)
        m_lastGridColumn = m_column;
    m_rows[std::size_t(m_row)][std::size_t(m_column)]->setFocus(Qt::TabFocusReason);
}

// Returning true keeps the key from both the cell and the menu, which would otherwise act on the
// arrows, Enter and Escape itself. Keys not listed go on as usual.
bool ColorDropDown::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QToolButton::eventFilter(watched, event);
    auto *cell = qobject_cast<QToolButton *>(watched);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Left:
        moveFocus(0, -1);
        return true;
    case Qt::Key_Right:
        moveFocus(0, 1);
        return true;
    case Qt::Key_Up:
        moveFocus(-1, 0);
        return true;
    case Qt::Key_Down:
        moveFocus(1, 0);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Acts on the cell that got the key, not on m_row and m_column, and runs the same handler
        // as a mouse click.
        if (cell)
            cell->click();
        return true;
    case Qt::Key_Escape:
        // Closes the panel only; the dialog stays.
        m_panel->hide();
        return true;
    default:
        return QToolButton::eventFilter(watched, event);
    }
}

void ColorDropDown::keyPressEvent(QKeyEvent *event)
{
    // Alt+Down or F4 drops the panel down, as in a combo box; Space, the
    // button's own key, opens it through its click.
    const bool altArrow = (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)
                       && (event->modifiers() & Qt::AltModifier);
    // Modifiers other than the keypad flag rule F4 out, so Alt+F4 goes on to the base class and
    // can still close the window.
    if (altArrow || (event->key() == Qt::Key_F4 && !(event->modifiers() & ~Qt::KeypadModifier))) {
        showMenu();
        return;
    }
    QToolButton::keyPressEvent(event);
}

// The panel is hidden first, so receivers of colorChanged() do not run with it still open.
void ColorDropDown::pick(const markup::ColorChoice &color)
{
    m_panel->hide();
    setColor(color);
}

void ColorDropDown::chooseOtherColor()
{
    // The dialog starts from the colour as shown, so black for the automatic choice. Accepting
    // gives a plain colour even if nothing was altered: a system colour becomes fixed and stops
    // following the palette. Cancelling returns an invalid QColor, and the choice stays.
    const QColor chosen = QColorDialog::getColor(displayColor(m_color), this);
    if (chosen.isValid())
        setColor(toRgb(chosen));
}
