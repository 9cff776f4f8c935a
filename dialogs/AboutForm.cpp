/*
 * Puts together an about box of fixed size and answers its two links and two buttons. The
 * constructor creates all the widgets, then routes the buttons through signals and the link labels
 * through eventFilter, which recolours them on hover and turns a left click into a call. Those
 * calls, and the error report, hand an address to platform::ShellOpen. Label2 and Label7 are read
 * again when a report is made, so changing their text changes the mail's subject. The close button
 * hides the dialog without destroying it.
 */
#include "dialogs/AboutForm.h"

#include "browser/SiteAddresses.h"
#include "platform/CaptionWidth.h"
#include "platform/ShellOpen.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <cmath>

const QColor TAboutF::LinkColour(0, 0, 255);
// Shown while the mouse is over a link; Leave puts LinkColour back.
const QColor TAboutF::HoverColour(255, 0, 0);

namespace {

const QColor HeaderTop(159, 182, 227);
const QColor HeaderBottom(71, 136, 243);
// More bands than this gains little: over the panel's 49 rows, 32 bands are already only one or
// two rows high.
constexpr int HeaderBandCount = 32;

// The families are tried in order, and the TypeWriter hint guides the match if none is installed.
// The size is in pixels because the labels sit at fixed pixel positions.
QFont courierNew(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Courier New"));
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont tahoma(int pixelSize)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, QPoint position, const QFont &font,
              const QColor &colour = QColor())
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(QLatin1String(name));
    result->setFont(font);
    if (colour.isValid()) {
        QPalette palette = result->palette();
        palette.setColor(QPalette::WindowText, colour);
        result->setPalette(palette);
    }
    // The size follows from text and font, so both must be set by now; a later font change would
    // need another adjustSize().
    result->adjustSize();
    result->move(position);
    return result;
}

// Changes one role in a copy of the label's palette, so its other colours stay as they are.
void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The header: a vertical gradient drawn in bands.
class GradientPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The bands are worked out from the current height at each paint and together cover every
        // row, so no background is drawn first.
        for (const GradientBand &band : GradientBands(HeaderTop, HeaderBottom, HeaderBandCount, height()))
            painter.fillRect(0, band.top, width(), band.bottom - band.top, band.colour);
    }
};

// The program's icon: a page with a red caret.
QPixmap programIcon()
{
    QPixmap pixmap(32, 32);
    // A new pixmap's content is undefined; clearing it lets the panel's gradient show around the
    // page.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 60, 120), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(5.5, 2.5, 21, 27), 2, 2);
    painter.setPen(QPen(QColor(150, 165, 200), 1));
    // Draws five lines, at y 9, 13, 17, 21 and 25. The half pixel centres the one-pixel pen on a
    // row, which keeps the lines crisp under antialiasing.
    for (int y = 9; y <= 25; y += 4)
        painter.drawLine(QPointF(9, y + 0.5), QPointF(23, y + 0.5));
    painter.setPen(QPen(QColor(220, 30, 30), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(11, 19), QPointF(16, 11), QPointF(21, 19)}));
    return pixmap;
}

} // namespace

// Both arguments are label texts, so the subject carries the word for "version" as well as the
// number, just as the box shows it.
QString ErrorReportSubject(const QString &version, const QString &edition)
{
    return QStringLiteral("Ошибка приложения Quorvex Larkspire Edition. ") + version + QLatin1Char(' ') + edition;
}

QString ErrorReportLink(const QString &address, const QString &subject)
{
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + subject + QStringLiteral("&body=")
           + QStringLiteral("Уважаемый автор программы Quorvex Larkspire Edition!") + QStringLiteral("%0d")
           + QStringLiteral("Мною была обнаружена ошибка. Адрес ошибки - ...");
}

// Edges are rounded from the band's index rather than added up, so rounding errors do not pile up
// and the last band ends exactly at `height`. Of 32 bands over 49 rows, band 16 covers row 25
// alone: 24.5 rounds up to 25 and 26.03 down to 26.
std::vector<GradientBand> GradientBands(const QColor &first, const QColor &last, int count, int height)
{
    std::vector<GradientBand> bands;
    // Moves one colour channel along by index / (count - 1). For the header's band 16, red is 159
    // - 45 = 114 and blue is 227 + 8 = 235. With one band there is no distance to divide, so
    // `from` is used.
    const auto step = [count](int from, int to, int index) {
        return count < 2 ? from : from + int(std::lround(double(to - from) * index / (count - 1)));
    };
    for (int i = 0; i < count; ++i) {
        const int top = int(std::lround(double(i) * height / count));
        const int bottom = int(std::lround(double(i + 1) * height / count));
        // Skips bands that rounding has left without a row, which happens when `count` exceeds
        // `height`; a height of zero yields no bands.
        if (bottom > top)
            bands.push_back({top, bottom,
                             QColor(step(first.red(), last.red(), i), step(first.green(), last.green(), i),
                                    step(first.blue(), last.blue(), i))});
    }
    return bands;
}

TAboutF::TAboutF(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutF"));
    setWindowTitle(QStringLiteral("AboutF"));
    setFont(tahoma(11));
    setFixedSize(344, 175);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Panel1 = new GradientPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 344, 49);

    Label1 = label(Panel1, "Label1", QStringLiteral("Larkspire"), {8, 5}, courierNew(24, true), Qt::white);
    Label8 = label(Panel1, "Label8", QStringLiteral("Page Editor"), {136, 5}, courierNew(19, false), Qt::white);
    Label2 = label(Panel1, "Label2", QStringLiteral("Версия 1.0"), {26, 30}, courierNew(12, true));
    Label2->setToolTip(QStringLiteral("Дата сборки - 9 ноября 2008"));
    Label7 = label(Panel1, "Label7", QStringLiteral("Quorvex Larkspire Edition"), {104, 30}, courierNew(12, true),
                   Qt::black);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(304, 9, 32, 32);
    Image1->setPixmap(programIcon());

    Label3 = label(this, "Label3", QStringLiteral("Автор: команда разработчиков Quorvex"), {8, 64},
                   courierNew(12, true));
    Label5 = label(this, "Label5", QStringLiteral("Написать автору:"), {16, 80}, courierNew(12, true));
    Label6 = label(this, "Label6", QStringLiteral("Сайт производителя:"), {16, 112}, courierNew(12, true));

    QFont linkFont = tahoma(12);
    linkFont.setUnderline(true);
    Label4 = label(this, "Label4", site::ContactMailAddress, {232, 80}, linkFont, LinkColour);
    // The text is the host part alone; Label9Click opens the full address.
    Label9 = label(this, "Label9", QUrl(site::MakerSiteAddress).host(), {224, 112}, linkFont, LinkColour);
    for (QLabel *link : {Label4, Label9}) {
        link->setCursor(Qt::PointingHandCursor);
        // Needed for the hover colour: untracked widgets get MouseMove only with a button pressed.
        link->setMouseTracking(true);
        link->installEventFilter(this);
    }

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(16, 136, 313, 2);

    Button1 = new QPushButton(QStringLiteral("Закрыть"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(256, 144, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Сообщить об ошибке"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(8, 144, 129, 25);
    setTabOrder(Button1, Button2);
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, &TAboutF::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAboutF::Button2Click);
}

// Tells the two links apart by pointer and leaves every other object to the base class. No event
// is swallowed: after the colour change or click, the label still receives it.
bool TAboutF::eventFilter(QObject *watched, QEvent *event)
{
    auto *link = qobject_cast<QLabel *>(watched);
    if (link != Label4 && link != Label9)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: // Label4MouseMove, Label9MouseMove
        setTextColour(link, HoverColour);
        break;
    case QEvent::Leave: // Label4MouseLeave, Label9MouseLeave
        setTextColour(link, LinkColour);
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A release also arrives when the button went down on the link and came up elsewhere; such
        // a drag does not count as a click.
        if (mouse->button() == Qt::LeftButton && link->rect().contains(mouse->position().toPoint())) {
            if (link == Label4)
                Label4Click();
            else
                Label9Click();
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutF::keyPressEvent(QKeyEvent *event)
{
    // The box has no cancel button: Esc does nothing.
    if (event->matches(QKeySequence::Cancel))
        return;
    // The base class would turn Esc into reject(), so that key must not get this far.
    QDialog::keyPressEvent(event);
}

void TAboutF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Button1->setFocus();
    if (QScreen *screen = this->screen()) {
        // Measures with the window frame, since move() also places the frame's corner. The
        // available area leaves out taskbars and docks.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TAboutF::Label4Click()
{
    platform::ShellOpen(QStringLiteral("mailto:") + site::ContactMailAddress);
}

void TAboutF::Label9Click()
{
    platform::ShellOpen(site::MakerSiteAddress);
}

// Hiding keeps the widgets for the next showing, where showEvent restores the focus and the
// centred position.
void TAboutF::Button1Click()
{
    hide();
}

void TAboutF::Button2Click()
{
    const QString link = ErrorReportLink(site::ContactMailAddress, ErrorReportSubject(Label2->text(), Label7->text()));
    if (platform::ShellOpen(link))
        return;
    QMessageBox message(QMessageBox::NoIcon, QCoreApplication::applicationName(),
                        QStringLiteral("Авто метод потерпел неудачу."), QMessageBox::Ok);
    message.setObjectName(QStringLiteral("autoMethodFailed"));
    // Done before exec(), which shows the box and does not return until it is closed.
    platform::fitCaption(&message);
    message.exec();
}
