#include "dialogs/ColorDropDown.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMetaEnum>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <array>
#include <cstdint>

namespace {

constexpr int GridColumns = 8;

// The usual forty-colour office palette, row by row.
constexpr std::array<std::uint32_t, 40> PlainColors = {
    0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333,
    0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,
    0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x969696,
    0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,
    0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF,
};

struct SystemEntry {
    QPalette::ColorRole role;
    const char *hint;
};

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

markup::Rgb toRgb(const QColor &color)
{
    return {std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue())};
}

QString htmlOf(std::uint32_t rgb)
{
    return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

// A grid cell or the automatic choice: paints its colour as it is now, so a
// system colour follows palette changes without being told.
class SwatchButton : public QToolButton
{
public:
    SwatchButton(const markup::ColorChoice &color, QWidget *parent)
        : QToolButton(parent), m_color(color)
    {
        setAutoRaise(true);
        setCheckable(true);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QToolButton::paintEvent(event);
        QPainter painter(this);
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
    buildPanel();
    setMenu(m_panel);
    // The colour part opens the panel too; there is no "apply" action.
    connect(this, &QToolButton::clicked, this, &QToolButton::showMenu);
}

void ColorDropDown::setColor(const markup::ColorChoice &color)
{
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
    return Qt::black;
}

void ColorDropDown::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);

    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QRect button = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
    const QRect swatch = button.adjusted(4, 4, -5, -5);
    QPainter painter(this);
    painter.fillRect(swatch, isEnabled() ? displayColor(m_color) : palette().color(QPalette::Mid));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(swatch);
}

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
    connect(automatic, &QToolButton::clicked, this, [this] { pick(markup::AutomaticColor{}); });

    auto addGrid = [&](auto makeCell, int count) {
        auto *grid = new QGridLayout;
        grid->setSpacing(1);
        for (int i = 0; i < count; ++i)
            grid->addWidget(makeCell(i), i / GridColumns, i % GridColumns);
        column->addLayout(grid);
    };
    auto makeSwatch = [&](const markup::ColorChoice &choice, const QString &name, const QString &hint) {
        auto *swatch = new SwatchButton(choice, content);
        swatch->setObjectName(name);
        swatch->setToolTip(hint);
        swatch->setFixedSize(18, 18);
        m_swatches.push_back({swatch, choice});
        connect(swatch, &QToolButton::clicked, this, [this, choice] { pick(choice); });
        return swatch;
    };

    addGrid([&](int i) {
        const std::uint32_t rgb = PlainColors[i];
        const markup::Rgb color{std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)};
        return makeSwatch(color, QStringLiteral("color_") + htmlOf(rgb), htmlOf(rgb));
    }, int(PlainColors.size()));

    column->addWidget(new QLabel(QStringLiteral("Системные цвета:"), content));

    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    addGrid([&](int i) {
        const SystemEntry &entry = SystemColors[i];
        return makeSwatch(markup::SystemColor{int(entry.role)},
                          QStringLiteral("systemColor_") + QLatin1String(roles.valueToKey(entry.role)),
                          QString::fromUtf8(entry.hint));
    }, int(SystemColors.size()));

    auto *other = new QToolButton(content);
    other->setObjectName(QStringLiteral("otherColorsChoice"));
    other->setText(QStringLiteral("Другие цвета..."));
    other->setToolTip(QStringLiteral("Другие цвета"));
    other->setAutoRaise(true);
    other->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(other);
    // The chooser opens once the panel's own event loop has ended.
    connect(other, &QToolButton::clicked, this, [this] {
        m_panel->hide();
        QMetaObject::invokeMethod(this, &ColorDropDown::chooseOtherColor, Qt::QueuedConnection);
    });

    auto *action = new QWidgetAction(m_panel);
    action->setDefaultWidget(content);
    m_panel->addAction(action);
}

void ColorDropDown::pick(const markup::ColorChoice &color)
{
    m_panel->hide();
    setColor(color);
}

void ColorDropDown::chooseOtherColor()
{
    const QColor chosen = QColorDialog::getColor(displayColor(m_color), this);
    if (chosen.isValid())
        setColor(toRgb(chosen));
}
