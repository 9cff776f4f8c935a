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
    // hand, not by a layout: where the window is too narrow for them all,
    // the first panel (the document name, clipped anyway) gives way, so the
    // others stay whole.
    m_row = new QWidget(this);
    m_row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (const PanelFormat &format : panels) {
        auto *label = new QLabel(m_row);
        // A file name such as "<i>page.lrk" is shown as it is spelt.
        label->setTextFormat(Qt::PlainText);
        // The caret's numbers change at every key: drawn without shaping
        // they cost a lookup per character rather than a shaping plan. Only
        // this property is set here; the rest of the font still comes from
        // the bar, and scripts that need shaping keep it.
        QFont font;
        font.setStyleStrategy(QFont::PreferNoShaping);
        label->setFont(font);
        label->setAlignment(format.alignment | Qt::AlignVCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setObjectName(QStringLiteral("panel%1").arg(m_panels.size()));
        m_panels.push_back(label);
    }
    reserveRoom();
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
    // A named label announces nothing when its text changes: the new text
    // goes out as a changed description.
    if (!label->accessibleName().isEmpty())
        label->setAccessibleDescription(text);
    // Most new texts fit where the old one did: nothing moves.
    if (m_formats[std::size_t(index)].growsToFitText) {
        const int width = fittingWidth(std::size_t(index), text);
        if (width != m_fitting[std::size_t(index)]) {
            m_fitting[std::size_t(index)] = width;
            placePanels();
        }
    }
}

void StatusPanels::setPanelAccessibleName(int index, const QString &name)
{
    QLabel *label = m_panels.at(std::size_t(index));
    label->setAccessibleName(name);
    label->setAccessibleDescription(label->text());
}

bool StatusPanels::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_row && event->type() == QEvent::FontChange) {
        reserveRoom();
        arrangePanels();
    }
    if (watched == m_row && event->type() == QEvent::Resize)
        arrangePanels();
    return QStatusBar::eventFilter(watched, event);
}

int StatusPanels::fittingWidth(std::size_t index, const QString &text) const
{
    const PanelFormat &format = m_formats[index];
    if (!format.growsToFitText)
        return format.width;
    const QLabel *label = m_panels[index];
    FontMeasures &measures = measuresFor(label);
    const int room = 2 * label->frameWidth() + 2 * label->margin() + measures.averageCharWidth;
    // An ASCII text (the font's own characters, no fallback's) that fits even
    // in the font's widest characters, rounded up, is not measured: the
    // caret's numbers, at every key.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x80; });
    if (ascii && text.size() * qsizetype(measures.maxWidth + 1) + room <= format.width)
        return format.width;
    return std::max(format.width, textWidth(label, measures, text) + room);
}

StatusPanels::FontMeasures &StatusPanels::measuresFor(const QLabel *label) const
{
    if (m_measures && m_measures->font == label->font() && m_measures->dpi == label->logicalDpiY())
        return *m_measures;
    const QFontMetrics metrics = label->fontMetrics();
    FontMeasures &measures = m_measures.emplace();
    measures.font = label->font();
    measures.dpi = label->logicalDpiY();
    measures.averageCharWidth = metrics.averageCharWidth();
    measures.maxWidth = metrics.maxWidth();
    // Every digit alike, alone, after one another and after a "~".
    const QString digits = QStringLiteral("0123456789");
    const int ten = metrics.horizontalAdvance(QString(10, u'0'));
    const int tilde = metrics.horizontalAdvance(QStringLiteral("~0"));
    measures.evenDigits = metrics.horizontalAdvance(digits) == ten
                       && std::all_of(digits.begin(), digits.end(), [&](QChar digit) {
                              return metrics.horizontalAdvance(QString(10, digit)) == ten
                                  && metrics.horizontalAdvance(QStringLiteral("~") + digit) == tilde;
                          });
    return measures;
}

// The caret's numbers change at every key. In a font whose digits share one
// width (most interface fonts) a number is as wide as any other of its
// shape, so each shape is measured once rather than shaped at every key.
int StatusPanels::textWidth(const QLabel *label, FontMeasures &measures, const QString &text) const
{
    const bool number = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar ch) {
        return (ch >= u'0' && ch <= u'9') || ch == u'~';
    });
    if (!number || !measures.evenDigits)
        return label->fontMetrics().horizontalAdvance(text);
    QString shape = text;
    std::replace_if(
        shape.begin(), shape.end(), [](QChar ch) { return ch != u'~'; }, u'0');
    const auto known = measures.numberWidths.constFind(shape);
    if (known != measures.numberWidths.constEnd())
        return *known;
    const int width = label->fontMetrics().horizontalAdvance(text);
    measures.numberWidths.insert(shape, width);
    return width;
}

void StatusPanels::reserveRoom()
{
    // The window can be no narrower than the panels after the first need
    // with their widest texts. The minimum does not follow the texts, so a
    // growing number never widens the window.
    int reserved = 1;
    for (std::size_t i = 1; i < m_panels.size(); ++i)
        reserved += PanelSpacing + fittingWidth(i, m_formats[i].widestText);
    m_row->setMinimumWidth(reserved);
}

void StatusPanels::arrangePanels()
{
    m_fitting.clear();
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        m_fitting.push_back(fittingWidth(i, m_panels[i]->text()));
    placePanels();
}

void StatusPanels::placePanels()
{
    std::vector<int> widths = m_fitting;
    // The first panel takes what the others leave, up to its own width.
    if (!widths.empty()) {
        int others = 0;
        for (std::size_t i = 1; i < widths.size(); ++i)
            others += PanelSpacing + widths[i];
        widths[0] = std::clamp(m_row->width() - others, 0, widths[0]);
    }
    int x = 0;
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i]->setGeometry(x, 0, widths[i], m_row->height());
        x += widths[i] + PanelSpacing;
    }
}

} // namespace platform
