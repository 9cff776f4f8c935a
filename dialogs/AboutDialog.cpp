/*
 * Builds the about box by hand, in fixed pixel coordinates without a layout, and wires up its
 * actions. Helper functions make the fonts, labels, gradient bands and icon, and join the
 * error-report link. The two links are plain labels: the dialog filters their events, recolours
 * them and opens the mail or site address through platform::ShellOpen. The report button takes its
 * subject from the version and edition labels, so their text is both shown and mailed. The close
 * button only hides the box, and each showing sets the focus and the position anew.
 */
#include "dialogs/AboutDialog.h"

#include "site/SiteAddresses.h"
#include "platform/CaptionWidth.h"
#include "platform/ShellOpen.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <cmath>

const QColor AboutDialog::LinkColour(0, 0, 255);
const QColor AboutDialog::HoverColour(255, 0, 0);

namespace {

const QColor HeaderTop(159, 182, 227);
const QColor HeaderBottom(71, 136, 243);
constexpr int HeaderBandCount = 32;

// The families are tried in the order given, and the style hint guides the substitute when none is
// installed. Sizes are in pixels rather than points, so the text keeps to the dialog's pixel
// coordinates whatever the desktop's font resolution is.
QFont courierNew(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Courier New"));
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("DejaVu Sans Mono")});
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

// The label belongs to its parent, and `position` is counted from the parent's corner. The font
// must be set before adjustSize(), which fits the label to its text in that font; without a layout
// nothing else would size it. Left out, `colour` is an invalid QColor and the label keeps the
// palette it inherits.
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
    result->adjustSize();
    result->move(position);
    return result;
}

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
        // The bands are worked out at each paint from the current height. They meet without gaps,
        // so no row of the panel stays unpainted.
        for (const GradientBand &band : GradientBands(HeaderTop, HeaderBottom, HeaderBandCount, height()))
            painter.fillRect(0, band.top, width(), band.bottom - band.top, band.colour);
    }
};

// The program's icon: a page with a red caret, 32 pixels square, drawn at
// `ratio` device pixels to the pixel so that it stays sharp on a dense screen.
QPixmap programIcon(qreal ratio)
{
    // At a ratio of 2 the pixmap has 64 by 64 device pixels, but once the ratio is set the painter
    // still works in 32 by 32 units, so the coordinates below need no scaling.
    QPixmap pixmap(QSize(32, 32) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 60, 120), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(5.5, 2.5, 21, 27), 2, 2);
    painter.setPen(QPen(QColor(150, 165, 200), 1));
    // Five lines, at y = 9, 13, 17, 21 and 25. At a ratio of 1 the added half puts the one-pixel
    // pen on the centre of a pixel row, where antialiasing does not smear it over two.
    for (int y = 9; y <= 25; y += 4)
        painter.drawLine(QPointF(9, y + 0.5), QPointF(23, y + 0.5));
    painter.setPen(QPen(QColor(220, 30, 30), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(11, 19), QPointF(16, 11), QPointF(21, 19)}));
    return pixmap;
}

} // namespace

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

// Both edges of a band come from one formula, so a band's bottom is the next one's top and the
// last ends at `height`. With 32 bands in 49 rows the first edges are 0, 2, 3 and 5, so bands are
// one or two rows high. A count of 0 gives an empty list without dividing.
std::vector<GradientBand> GradientBands(const QColor &first, const QColor &last, int count, int height)
{
    std::vector<GradientBand> bands;
    const auto step = [count](int from, int to, int index) {
        // A lone band takes the first colour, which also avoids a division by zero. Otherwise the
        // last index lands exactly on `to`: for red from 159 to 71 in 32 bands, index 1 gives 159
        // - 3 = 156 and index 31 gives 71.
        return count < 2 ? from : from + int(std::lround(double(to - from) * index / (count - 1)));
    };
    for (int i = 0; i < count; ++i) {
        const int top = int(std::lround(double(i) * height / count));
        const int bottom = int(std::lround(double(i + 1) * height / count));
        // With fewer rows than bands some bands round to nothing and are left out: with 32 bands
        // in 16 rows, band 1 would run from 1 to 1.
        if (bottom > top)
            bands.push_back({top, bottom,
                             QColor(step(first.red(), last.red(), i), step(first.green(), last.green(), i),
                                    step(first.blue(), last.blue(), i))});
    }
    return bands;
}

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutF"));
    setWindowTitle(QStringLiteral("AboutF"));
    setFont(tahoma(11));
    setFixedSize(344, 175);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    bannerPanel = new GradientPanel(this);
    bannerPanel->setObjectName(QStringLiteral("bannerPanel"));
    bannerPanel->setGeometry(0, 0, 344, 49);

    productLabel = label(bannerPanel, "productLabel", QStringLiteral("Larkspire"), {8, 5}, courierNew(24, true),
                         Qt::white);
    productKindLabel = label(bannerPanel, "productKindLabel", QStringLiteral("Page Editor"), {136, 5},
                             courierNew(19, false), Qt::white);
    // reportError() reads this text and the edition's back, so the mail's subject ends in "Версия
    // 1.0 Quorvex Larkspire Edition". A change to either label changes the subject too.
    versionLabel = label(bannerPanel, "versionLabel", QStringLiteral("Версия 1.0"), {26, 30}, courierNew(12, true));
    versionLabel->setToolTip(QStringLiteral("Дата сборки - 9 ноября 2008"));
    editionLabel = label(bannerPanel, "editionLabel", QStringLiteral("Quorvex Larkspire Edition"), {104, 30},
                         courierNew(12, true), Qt::black);
    iconLabel = new QLabel(bannerPanel);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setGeometry(304, 9, 32, 32);
    // For the densest screen: the box may be shown on any of them.
    iconLabel->setPixmap(programIcon(qGuiApp->devicePixelRatio()));

    authorLabel = label(this, "authorLabel", QStringLiteral("Автор: команда разработчиков Quorvex"), {8, 64},
                        courierNew(12, true));
    mailCaptionLabel = label(this, "mailCaptionLabel", QStringLiteral("Написать автору:"), {16, 80},
                             courierNew(12, true));
    siteCaptionLabel = label(this, "siteCaptionLabel", QStringLiteral("Сайт производителя:"), {16, 112},
                             courierNew(12, true));

    QFont linkFont = tahoma(12);
    linkFont.setUnderline(true);
    mailLink = label(this, "mailLink", site::ContactMailAddress, {232, 80}, linkFont, LinkColour);
    // Only the host is shown, while openMakerSite() opens the whole address. QUrl finds no host in
    // an address without a scheme, so the constant needs one.
    siteLink = label(this, "siteLink", QUrl(site::MakerSiteAddress).host(), {224, 112}, linkFont, LinkColour);
    for (QLabel *link : {mailLink, siteLink}) {
        link->setCursor(Qt::PointingHandCursor);
        // Without tracking, MouseMove comes only while a button is held, and the link would not
        // change colour under a passing mouse.
        link->setMouseTracking(true);
        // Reachable with Tab and followed with Enter or Space, for a member
        // without a mouse; a screen reader reads the caption with it.
        link->setFocusPolicy(Qt::TabFocus);
        link->installEventFilter(this);
    }
    mailLink->setAccessibleDescription(mailCaptionLabel->text());
    siteLink->setAccessibleDescription(siteCaptionLabel->text());

    separatorLine = new QFrame(this);
    separatorLine->setObjectName(QStringLiteral("separatorLine"));
    separatorLine->setFrameShape(QFrame::HLine);
    separatorLine->setFrameShadow(QFrame::Sunken);
    separatorLine->setGeometry(16, 136, 313, 2);

    closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(256, 144, 75, 25);
    closeButton->setDefault(true);
    reportButton = new QPushButton(QStringLiteral("Сообщить об ошибке"), this);
    reportButton->setObjectName(QStringLiteral("reportButton"));
    reportButton->setGeometry(8, 144, 129, 25);
    // By default Tab follows the order of creation, which would put the links before the buttons.
    // This chain makes it close, report, mail, site.
    setTabOrder(closeButton, reportButton);
    setTabOrder(reportButton, mailLink);
    setTabOrder(mailLink, siteLink);
    closeButton->setFocus();

    connect(closeButton, &QPushButton::clicked, this, &AboutDialog::dismiss);
    connect(reportButton, &QPushButton::clicked, this, &AboutDialog::reportError);
}

// Recolouring and clicks leave the event to go on to the label as usual; only a key that follows a
// link is consumed.
bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *link = qobject_cast<QLabel *>(watched);
    if (link != mailLink && link != siteLink)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        setTextColour(link, HoverColour);
        break;
    case QEvent::Leave:
        // A focused link keeps the hover colour when the mouse goes; FocusOut resets it later.
        if (!link->hasFocus())
            setTextColour(link, LinkColour);
        break;
    // The focused link is shown as a link under the mouse is.
    case QEvent::FocusIn:
        setTextColour(link, HoverColour);
        break;
    case QEvent::FocusOut:
        setTextColour(link, LinkColour);
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (link == mailLink)
                writeToAuthor();
            else
                openMakerSite();
            // Passed on, Enter would climb from the label to the dialog and press its default
            // button, closing the box.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The widget that got the press also gets the release, wherever the mouse is by then.
        // Checking the position lets a member cancel a click by dragging off the link.
        if (mouse->button() == Qt::LeftButton && link->rect().contains(mouse->position().toPoint())) {
            if (link == mailLink)
                writeToAuthor();
            else
                openMakerSite();
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog itself would reject, and so hide, the box on the cancel key. Other keys still go to it,
// which keeps Enter working for the default button.
void AboutDialog::keyPressEvent(QKeyEvent *event)
{
    // The box has no cancel button: Esc does nothing.
    if (event->matches(QKeySequence::Cancel))
        return;
    QDialog::keyPressEvent(event);
}

// The object can outlive dismiss(), so a later showing must not start with the focus where it was
// left. The whole frame, title bar included, is centred in the screen's available area, and move()
// takes the frame's corner.
void AboutDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    closeButton->setFocus();
    if (QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void AboutDialog::writeToAuthor()
{
    platform::ShellOpen(QStringLiteral("mailto:") + site::ContactMailAddress);
}

void AboutDialog::openMakerSite()
{
    platform::ShellOpen(site::MakerSiteAddress);
}

// Unlike done(), hide() emits none of accepted(), rejected() and finished(), so a caller cannot
// wait for those signals after the close button.
void AboutDialog::dismiss()
{
    hide();
}

void AboutDialog::reportError()
{
    const QString link = ErrorReportLink(site::ContactMailAddress,
                                         ErrorReportSubject(versionLabel->text(), editionLabel->text()));
    // The answer comes once the desktop's opener has ended; the box stays
    // usable meanwhile.
    platform::ShellOpen(link, this, [this](bool opened) {
        // Success is silent; only a false result brings the message.
        if (!opened)
            tellReportFailed();
    });
}

void AboutDialog::tellReportFailed()
{
    QMessageBox message(QMessageBox::NoIcon, QCoreApplication::applicationName(),
                        QStringLiteral("Авто метод потерпел неудачу."), QMessageBox::Ok);
    message.setObjectName(QStringLiteral("autoMethodFailed"));
    // Has to come before exec(), which returns only once the message is closed.
    platform::fitCaption(&message);
    message.exec();
}
