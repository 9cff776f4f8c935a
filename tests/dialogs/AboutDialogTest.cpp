/*
 * Drives the about box through its public widgets and compares it with fixed expectations:
 * geometry, fonts, texts, header painting, links, the error report and keyboard use. Addresses
 * leave the dialog by one of two replacements: a ScopedUrlOpener that records the URL inside the
 * process and returns a chosen result, or a shell script named xdg-open in a temporary folder that
 * PATH is narrowed to. Modal windows go through withModal, which takes the action that raises them
 * and a handler that inspects and closes them, and returns a ModalOutcome. Widgets in the data
 * tables are looked up by object name, so renaming one in the dialog means changing its rows here.
 */
#include "support/DialogTestSupport.h"

#include "site/SiteAddresses.h"
#include "dialogs/AboutDialog.h"
#include "platform/ShellOpen.h"

#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace {

// The colours expected in the first and last header rows. From top to bottom red falls by 88,
// green falls by 46 and blue rises by 16, the directions gradientBands() checks between
// neighbouring bands.
const QColor HeaderTop(159, 182, 227);
const QColor HeaderBottom(71, 136, 243);

// The link as the mail program gets it, read back field by field.
struct MailLink {
    // The path of the URL: in a mailto link that is what stands between the scheme and the
    // question mark.
    QString address;
    QString subject;
    // Fully decoded, so an escaped %0d appears here as a real carriage return.
    QString body;
};

// Takes a mailto URL apart the way its receiver would. Full decoding matters: QUrlQuery's default
// form may leave some escapes standing, and the comparison with real control characters would then
// fail.
MailLink readMailLink(const QUrl &url)
{
    const QUrlQuery query(url);
    return {url.path(), query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)};
}

// A stand-in for the desktop's opener: an xdg-open in `folder` running the
// shell commands `body` with the system's own PATH.
bool writeOpener(const QTemporaryDir &folder, const QString &body)
{
    // The name must be exactly this, since the program is found by searching PATH for it.
    QFile script(folder.filePath(QStringLiteral("xdg-open")));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // The script inherits the PATH narrowed by openerFolderOnly(), where touch and sleep cannot be
    // found, so it sets its own before running the body.
    script.write(QStringLiteral("#!/bin/sh\nPATH=/usr/bin:/bin\n%1\n").arg(body).toUtf8());
    // Closing writes out the buffered text, and Linux refuses to execute a file that is still open
    // for writing.
    script.close();
    // Without the execute bit the script could not be started, and a test of a working opener
    // would turn into one with no opener at all.
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Makes `folder` the only one on PATH until the result is destroyed.
auto openerFolderOnly(const QTemporaryDir &folder)
{
    // Copied into the guard by value, because the guard is run after this function has returned.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder.path()));
    // The caller has to keep the guard in a named variable; a discarded result would restore PATH
    // at once. Declared after the temporary folder, it is destroyed first, so PATH no longer names
    // the folder when that is deleted.
    return qScopeGuard([path] { qputenv("PATH", path); });
}

QColor textColour(const QWidget *widget)
{
    // Reads the colour from the palette, not from painted pixels, so a widget need not be shown
    // and font smoothing plays no part.
    return widget->palette().color(QPalette::WindowText);
}

} // namespace

// Qt Test runs the private slots in the order of declaration, with initTestCase() once before the
// others. A slot ending in _data fills the table for the slot of the same name, which then runs
// once per row and reads its row with QFETCH.
class AboutDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void window();
    void centredOnTheScreen();
    void layout_data();
    void layout();
    void everythingFitsTheClientArea();
    void fonts_data();
    void fonts();
    void texts_data();
    void texts();
    void buildDateIsOnlyTheVersionTooltip();

    void gradientBands_data();
    void gradientBands();
    void headerIsPaintedInTheGradient();

    void linkTurnsRedOnHoverAndBlueOnLeave_data();
    void linkTurnsRedOnHoverAndBlueOnLeave();
    void linkClickOpensAddressAndIgnoresFailure_data();
    void linkClickOpensAddressAndIgnoresFailure();

    void errorReportLinkIsJoinedExactly();
    void errorReportReachesMailProgramIntact();
    void errorReportFailureShowsMessageAndBoxStays();
    void desktopOpenerOutcome_data();
    void desktopOpenerOutcome();
    void errorReportAnswerWaitsForTheOpener();

    void closeIsDefaultAndFirstInTabOrder();
    void linksWorkFromTheKeyboard_data();
    void linksWorkFromTheKeyboard();
    void enterClosesJustOpenedBox();
    void escapeDoesNothing();
};

void AboutDialogTest::initTestCase()
{
    // errorReportFailureShowsMessageAndBoxStays() expects this same string as the title of the
    // message box.
    QCoreApplication::setApplicationName(QStringLiteral("Larkspire Page Editor"));
}

void AboutDialogTest::window()
{
    AboutDialog about;
    QCOMPARE(about.windowTitle(), QStringLiteral("AboutF"));
    QCOMPARE(about.size(), QSize(344, 175));
    // Equal minimum and maximum sizes keep the box from being resized, so the absolute positions
    // in layout_data() hold for as long as it is open.
    QCOMPARE(about.minimumSize(), QSize(344, 175));
    QCOMPARE(about.maximumSize(), QSize(344, 175));
    // A size in pixels does not change with the screen's resolution, unlike one in points, which
    // would upset the fixed layout.
    QCOMPARE(about.font().pixelSize(), 11);
}

void AboutDialogTest::centredOnTheScreen()
{
    // Centred on the screen, not on the window that owns it.
    QWidget owner;
    // Puts the owner in a corner with its centre near (100, 75), so a box centred on its owner
    // would land far from the screen centre and fail the check below.
    owner.setGeometry(0, 0, 200, 150);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    AboutDialog about(&owner);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QPoint screenCentre = about.screen()->availableGeometry().center();
    // Polls, since the window manager may place and frame the window after it is first exposed.
    // manhattanLength() adds both offsets, so one pixel off in each direction, as rounding may
    // give, still passes with 2.
    QTRY_VERIFY((about.frameGeometry().center() - screenCentre).manhattanLength() <= 2);
}

void AboutDialogTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("position"); // in its parent: the header panel or the client area
    QTest::addColumn<QSize>("size");      // invalid: sized by its text

    QTest::newRow("header") << "bannerPanel" << QPoint(0, 0) << QSize(344, 49);
    QTest::newRow("name") << "productLabel" << QPoint(8, 5) << QSize();
    QTest::newRow("name, second part") << "productKindLabel" << QPoint(136, 5) << QSize();
    QTest::newRow("version") << "versionLabel" << QPoint(26, 30) << QSize();
    QTest::newRow("edition") << "editionLabel" << QPoint(104, 30) << QSize();
    // Ends at x 336 and y 41, which keeps it inside the 344 by 49 header panel it is positioned
    // in.
    QTest::newRow("icon") << "iconLabel" << QPoint(304, 9) << QSize(32, 32);
    QTest::newRow("author line") << "authorLabel" << QPoint(8, 64) << QSize();
    QTest::newRow("mail line") << "mailCaptionLabel" << QPoint(16, 80) << QSize();
    QTest::newRow("site line") << "siteCaptionLabel" << QPoint(16, 112) << QSize();
    QTest::newRow("mail link") << "mailLink" << QPoint(232, 80) << QSize();
    QTest::newRow("site link") << "siteLink" << QPoint(224, 112) << QSize();
    QTest::newRow("rule") << "separatorLine" << QPoint(16, 136) << QSize(313, 2);
    // This button ends at y 169, six pixels above the bottom of the 175-pixel client area; the
    // close button shares its top and height.
    QTest::newRow("report button") << "reportButton" << QPoint(8, 144) << QSize(129, 25);
    QTest::newRow("close button") << "closeButton" << QPoint(256, 144) << QSize(75, 25);
}

void AboutDialogTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    AboutDialog about;
    auto *widget = about.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->pos(), position);
    // A default QSize is -1 by -1 and thus invalid. Rows with it check the position alone, because
    // the width of a text depends on the fonts installed.
    if (size.isValid())
        QCOMPARE(widget->size(), size);
}

void AboutDialogTest::everythingFitsTheClientArea()
{
    AboutDialog about;
    const QRect client = about.rect();
    // geometry() is relative to the parent, so it can be compared with the client rectangle for
    // direct children only; the labels in the header are compared with the panel's own rectangle
    // below. This also covers the text-sized labels whose size layout() leaves out.
    for (QWidget *widget : about.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QVERIFY2(client.contains(widget->geometry()), qPrintable(widget->objectName()));
    for (QWidget *widget : about.bannerPanel->findChildren<QWidget *>())
        QVERIFY2(about.bannerPanel->rect().contains(widget->geometry()), qPrintable(widget->objectName()));
}

void AboutDialogTest::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QColor>("colour"); // invalid: the window's text colour

    // clang-format off
    QTest::newRow("productLabel") << "productLabel" << "Courier New" << 24 << true << false << QColor(Qt::white);
    QTest::newRow("productKindLabel")
        << "productKindLabel" << "Courier New" << 19 << false << false << QColor(Qt::white);
    QTest::newRow("versionLabel") << "versionLabel" << "Courier New" << 12 << true << false << QColor();
    QTest::newRow("editionLabel") << "editionLabel" << "Courier New" << 12 << true << false << QColor(Qt::black);
    QTest::newRow("authorLabel") << "authorLabel" << "Courier New" << 12 << true << false << QColor();
    QTest::newRow("mailCaptionLabel") << "mailCaptionLabel" << "Courier New" << 12 << true << false << QColor();
    QTest::newRow("siteCaptionLabel") << "siteCaptionLabel" << "Courier New" << 12 << true << false << QColor();
    QTest::newRow("mailLink") << "mailLink" << "Tahoma" << 12 << false << true << QColor(0, 0, 255);
    QTest::newRow("siteLink") << "siteLink" << "Tahoma" << 12 << false << true << QColor(0, 0, 255);
    // clang-format on
}

void AboutDialogTest::fonts()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(bool, underline);
    QFETCH(QColor, colour);
    AboutDialog about;
    auto *label = about.findChild<QLabel *>(name);
    QVERIFY(label);
    // The family asked for, not the one the system resolves it to, so the test passes on a machine
    // without Courier New or Tahoma. value(0) gives an empty string for an empty list, which fails
    // the comparison cleanly.
    QCOMPARE(label->font().families().value(0), family);
    QCOMPARE(label->font().pixelSize(), pixelSize);
    QCOMPARE(label->font().bold(), bold);
    QCOMPARE(label->font().underline(), underline);
    // An invalid colour in the row stands for a label that keeps the dialog's own text colour,
    // whatever the desktop theme makes it.
    QCOMPARE(textColour(label), colour.isValid() ? colour : about.palette().color(QPalette::WindowText));
}

void AboutDialogTest::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("productLabel") << "productLabel" << "Larkspire";
    QTest::newRow("productKindLabel") << "productKindLabel" << "Page Editor";
    QTest::newRow("versionLabel") << "versionLabel" << "Версия 1.0";
    QTest::newRow("editionLabel") << "editionLabel" << "Quorvex Larkspire Edition";
    QTest::newRow("mail link shows the address") << "mailLink" << site::ContactMailAddress;
    // The label shows the host alone, while a click opens the full address, as
    // linkClickOpensAddressAndIgnoresFailure() checks.
    QTest::newRow("site link shows the site") << "siteLink" << QUrl(site::MakerSiteAddress).host();
    QTest::newRow("reportButton") << "reportButton" << "Сообщить об ошибке";
    QTest::newRow("closeButton") << "closeButton" << "Закрыть";
    // clang-format on
}

void AboutDialogTest::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    AboutDialog about;
    QWidget *widget = about.findChild<QWidget *>(name);
    QVERIFY(widget);
    // Rows of texts_data() may name labels and push buttons: what is not a QLabel is taken to be a
    // QPushButton.
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), text);
    else
        QCOMPARE(qobject_cast<QPushButton *>(widget)->text(), text);
}

void AboutDialogTest::buildDateIsOnlyTheVersionTooltip()
{
    AboutDialog about;
    QCOMPARE(about.versionLabel->toolTip(), QStringLiteral("Дата сборки - 9 ноября 2008"));
    // The search is recursive, so the labels inside the header panel are checked too: no label may
    // show the year, and no label but the version may have a tooltip.
    for (QLabel *label : about.findChildren<QLabel *>()) {
        QVERIFY2(!label->text().contains(QStringLiteral("2008")), qPrintable(label->objectName()));
        if (label != about.versionLabel)
            QVERIFY2(label->toolTip().isEmpty(), qPrintable(label->objectName()));
    }
}

void AboutDialogTest::gradientBands_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");

    // The numbers the dialog's header is expected to use: about one and a half rows to a band, so
    // bands must differ in height.
    QTest::newRow("the header") << 32 << 49;
    QTest::newRow("one band") << 1 << 49;
    QTest::newRow("as many bands as rows") << 49 << 49;
    // Ten rows are too few for 32 bands with at least a row each, so fewer bands than asked for
    // must come back.
    QTest::newRow("more bands than rows") << 32 << 10;
}

void AboutDialogTest::gradientBands()
{
    QFETCH(int, count);
    QFETCH(int, height);
    const std::vector<GradientBand> bands = GradientBands(HeaderTop, HeaderBottom, count, height);
    QVERIFY(!bands.empty());
    QVERIFY(int(bands.size()) <= count);
    // With the checks in the loop this proves full cover: the first band starts at 0, each later
    // one starts where the one before ends, and the last ends at the height. The bottom is
    // exclusive, so a band from 0 to 2 fills rows 0 and 1.
    QCOMPARE(bands.front().top, 0);
    QCOMPARE(bands.back().bottom, height);
    // With fewer rows than bands some bands have no row to fill.
    if (count <= height) {
        // The end colours are demanded only when there is a row for each band; otherwise an end
        // band may be among those left out. A single band has to be the top colour, so the bottom
        // colour is not asked of it.
        QCOMPARE(bands.front().colour, HeaderTop);
        if (count > 1)
            QCOMPARE(bands.back().colour, HeaderBottom);
    }
    for (std::size_t i = 1; i < bands.size(); ++i) {
        // No gap and no overlap: a gap would leave rows of the header unpainted.
        QCOMPARE(bands[i].top, bands[i - 1].bottom);
        QVERIFY(bands[i].bottom > bands[i].top);
        // Red and green fall, blue rises, band by band.
        QVERIFY(bands[i].colour.red() <= bands[i - 1].colour.red());
        QVERIFY(bands[i].colour.green() <= bands[i - 1].colour.green());
        QVERIFY(bands[i].colour.blue() >= bands[i - 1].colour.blue());
    }
    // With 49 rows for 32 bands none may be dropped or merged, which the upper limit checked above
    // would let pass.
    if (count == 32 && height == 49)
        QCOMPARE(int(bands.size()), 32);
}

void AboutDialogTest::headerIsPaintedInTheGradient()
{
    AboutDialog about;
    // grab() renders the panel into a pixmap without the dialog being shown. The pixmap is
    // measured in device pixels, so the size below presumes a device pixel ratio of 1.
    const QImage header = about.bannerPanel->grab().toImage();
    QCOMPARE(header.size(), QSize(344, 49));
    // Column 2 holds no label.
    QCOMPARE(QColor(header.pixel(2, 0)), HeaderTop);
    // Row 48 is the last of the 49, counted from 0.
    QCOMPARE(QColor(header.pixel(2, 48)), HeaderBottom);
    // A row in the middle must differ from both ends, which rules out a flat fill and a header
    // split into two plain halves.
    QVERIFY(QColor(header.pixel(2, 24)) != HeaderTop);
    QVERIFY(QColor(header.pixel(2, 24)) != HeaderBottom);
}

void AboutDialogTest::linkTurnsRedOnHoverAndBlueOnLeave_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("mail link") << "mailLink";
    QTest::newRow("site link") << "siteLink";
}

void AboutDialogTest::linkTurnsRedOnHoverAndBlueOnLeave()
{
    QFETCH(QString, name);
    AboutDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto *link = about.findChild<QLabel *>(name);
    QVERIFY(link);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(textColour(link), QColor(0, 0, 255));

    // The event is sent straight to the label, so the result does not hang on where the real
    // pointer is or on the platform plugin. sendEvent() returns once the event is handled, and the
    // colour can be compared at once.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), link->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(link, &move);
    QCOMPARE(textColour(link), QColor(255, 0, 0));

    // The link has to go back to blue on this event alone, since no further mouse movement reaches
    // a widget the pointer has left.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    QCOMPARE(textColour(link), QColor(0, 0, 255));
}

void AboutDialogTest::linkClickOpensAddressAndIgnoresFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<QString>("address");

    // The plain address, without the subject and body that the report button adds.
    const QString mail = QStringLiteral("mailto:") + site::ContactMailAddress;
    QTest::newRow("mail link") << "mailLink" << true << mail;
    QTest::newRow("mail link, no mail program") << "mailLink" << false << mail;
    QTest::newRow("site link") << "siteLink" << true << site::MakerSiteAddress;
    QTest::newRow("site link, no browser") << "siteLink" << false << site::MakerSiteAddress;
}

void AboutDialogTest::linkClickOpensAddressAndIgnoresFailure()
{
    QFETCH(QString, name);
    QFETCH(bool, desktopOpens);
    QFETCH(QString, address);
    // Declared before the opener, whose callback writes to it by reference, so that it outlives
    // the callback.
    QList<QUrl> opened;
    platform::ScopedUrlOpener opener([&](const QUrl &url) {
        opened << url;
        return desktopOpens;
    });
    AboutDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    // A failure is not reported: no message box may come up.
    const auto click = [&] { QTest::mouseClick(about.findChild<QLabel *>(name), Qt::LeftButton, {}, QPoint(3, 3)); };
    const ModalOutcome outcome = withModal<QMessageBox>(click, {}, 1000);
    QVERIFY(!outcome.shown);
    // One click must open the address once: a press and a release both acted upon would give two
    // entries.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first(), QUrl(address));
    QVERIFY(about.isVisible());
}

void AboutDialogTest::errorReportLinkIsJoinedExactly()
{
    // The edition goes into the subject twice, once after the opening words and once after the
    // version.
    const QString subject = ErrorReportSubject(QStringLiteral("Версия 1.0"),
                                               QStringLiteral("Quorvex Larkspire Edition"));
    QCOMPARE(subject,
             QStringLiteral("Ошибка приложения Quorvex Larkspire Edition. Версия 1.0 Quorvex Larkspire Edition"));
    // The link is compared as raw text: spaces and Cyrillic letters are still unescaped, and the
    // line break alone is written as %0d. Its encoding for the mail program is checked in
    // errorReportReachesMailProgramIntact().
    QCOMPARE(ErrorReportLink(QStringLiteral("author@test.example"), subject),
             QStringLiteral("mailto:author@test.example?subject=Ошибка приложения Quorvex Larkspire Edition. "
                            "Версия 1.0 Quorvex Larkspire Edition&body=Уважаемый автор программы Quorvex "
                            "Larkspire Edition!%0dМною была обнаружена ошибка. Адрес ошибки - ..."));
}

void AboutDialogTest::errorReportReachesMailProgramIntact()
{
    QList<QUrl> opened;
    platform::ScopedUrlOpener opener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    AboutDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const auto click = [&] { QTest::mouseClick(about.reportButton, Qt::LeftButton); };
    const ModalOutcome outcome = withModal<QMessageBox>(click, {}, 1000);
    QVERIFY(!outcome.shown);
    QVERIFY(about.isVisible());

    QCOMPARE(opened.size(), 1);
    const QUrl url = opened.first();
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    // What a mail program reads: plain ASCII, with the escapes it decodes.
    const QByteArray encoded = url.toEncoded();
    // Spaces must have become escapes as well. Where char is signed, bytes from 0x80 up are
    // negative and already fail the first comparison; where it is unsigned, the second one catches
    // them.
    for (char ch : encoded)
        QVERIFY2(ch > ' ' && uchar(ch) < 0x80, encoded.constData());
    const MailLink mail = readMailLink(url);
    QCOMPARE(mail.address, site::ContactMailAddress);
    QCOMPARE(mail.subject,
             QStringLiteral("Ошибка приложения Quorvex Larkspire Edition. Версия 1.0 Quorvex Larkspire Edition"));
    // The %0d of the link has to arrive as one carriage return. Escaped a second time, as %250d,
    // it would decode to the literal text %0d and fail here.
    QCOMPARE(mail.body,
             QStringLiteral("Уважаемый автор программы Quorvex Larkspire Edition!\rМною была обнаружена ошибка. "
                            "Адрес ошибки - ..."));
}

void AboutDialogTest::errorReportFailureShowsMessageAndBoxStays()
{
    // Reports failure for any URL, which stands for a desktop without a mail program and starts no
    // process.
    platform::ScopedUrlOpener opener([](const QUrl &) { return false; });
    AboutDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    // The handler copies what it sees into these variables and the checks come after withModal():
    // a failed QCOMPARE inside the lambda would return from the lambda only and leave the box
    // open. Icon and standard button start with values other than the expected ones, so a handler
    // that never ran cannot pass.
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::Critical;
    // Only the number of buttons is used after the box has closed; the pointers themselves may be
    // dangling by then.
    QList<QAbstractButton *> buttons;
    QMessageBox::StandardButton standard = QMessageBox::NoButton;
    int width = 0;
    const auto click = [&] { QTest::mouseClick(about.reportButton, Qt::LeftButton); };
    const ModalOutcome outcome = withModal<QMessageBox>(click, [&](QMessageBox *box) {
        width = box->width();
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->buttons();
        if (!buttons.isEmpty())
            standard = box->standardButton(buttons.first());
        box->button(QMessageBox::Ok)->click();
    });
    QVERIFY(outcome.shown);
    QVERIFY(!outcome.closedByForce);
    QCOMPARE(title, QStringLiteral("Larkspire Page Editor"));
    // Wide enough for the whole title in a bold 11-point title-bar font.
    QFont titleFont(QStringLiteral("Sans Serif"));
    titleFont.setPointSize(11);
    titleFont.setBold(true);
    QVERIFY(width >= QFontMetrics(titleFont).horizontalAdvance(title) + 100);
    QCOMPARE(text, QStringLiteral("Авто метод потерпел неудачу."));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(standard, QMessageBox::Ok);
    QVERIFY(about.isVisible());
}

void AboutDialogTest::desktopOpenerOutcome_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("exitStatus"); // of the xdg-open first on PATH; -1: there is none
    QTest::addColumn<bool>("failureShown");

    // A non-zero exit status and a missing program are two separate ways to fail, and the report
    // button must show the same message for both.
    QTest::newRow("report, xdg-open finds no mail program") << "reportButton" << 3 << true;
    QTest::newRow("report, xdg-open hands the link over") << "reportButton" << 0 << false;
    QTest::newRow("report, no xdg-open") << "reportButton" << -1 << true;
    // A link's failure is not reported.
    QTest::newRow("mail link, xdg-open finds no mail program") << "mailLink" << 3 << false;
    QTest::newRow("site link, no xdg-open") << "siteLink" << -1 << false;
}

// The desktop's opener, a stand-in xdg-open first on PATH, gets the address
// as its one argument; the report tells the member when it could not be
// handed over, the links never do.
void AboutDialogTest::desktopOpenerOutcome()
{
    QFETCH(QString, control);
    QFETCH(int, exitStatus);
    QFETCH(bool, failureShown);

    QTemporaryDir bin(QDir::tempPath() + QStringLiteral("/fake-opener-XXXXXX"));
    QVERIFY(bin.isValid());
    // The script writes the number of its arguments on the first line and then each argument on a
    // line of its own. With status 3 it still writes the file before it exits, so the address can
    // be checked for failures too.
    const QString arguments = bin.filePath(QStringLiteral("arguments"));
    // For -1 the folder stays empty, and as it is the only one on PATH, no xdg-open of the real
    // desktop can be found.
    if (exitStatus >= 0)
        QVERIFY(writeOpener(
            bin, QStringLiteral("printf '%s\\n' \"$#\" \"$@\" > '%1'\nexit %2").arg(arguments).arg(exitStatus)));
    const auto restorePath = openerFolderOnly(bin);

    AboutDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto *widget = about.findChild<QWidget *>(control);
    QVERIFY(widget);
    QString text;
    const auto click = [&] { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(3, 3)); };
    const ModalOutcome outcome = withModal<QMessageBox>(
        click,
        [&](QMessageBox *box) {
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        },
        2000);
    // Compared with the row, so a link that reports its failure is caught as well as a report
    // button that keeps quiet.
    QCOMPARE(outcome.shown, failureShown);
    QVERIFY(!outcome.closedByForce);
    if (failureShown)
        QCOMPARE(text, QStringLiteral("Авто метод потерпел неудачу."));
    QVERIFY(about.isVisible());

    if (exitStatus >= 0) {
        // Builds the expected address from the same labels the dialog shows, so the row need not
        // repeat the version and edition.
        const QString address = control == QLatin1String("reportButton")
                                  ? ErrorReportLink(site::ContactMailAddress,
                                                    ErrorReportSubject(about.versionLabel->text(),
                                                                       about.editionLabel->text()))
                              : control == QLatin1String("mailLink")
                                  ? QStringLiteral("mailto:") + site::ContactMailAddress
                                  : site::MakerSiteAddress;
        // Nothing tells the test when the script for a link has run, so the file is waited for.
        QTRY_VERIFY(QFile::exists(arguments));
        QFile file(arguments);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // A count of 1 shows that the address, with its spaces and ampersand, was not split into
        // words on its way to the script.
        QCOMPARE(lines.value(0), QByteArray("1"));
        // The expected side passes through shellUrl() and both are compared as URLs, so the check
        // is about the address, not about one spelling of its escapes.
        QCOMPARE(QUrl::fromEncoded(lines.value(1)), platform::shellUrl(address));
    }
}

// The box goes on working while the opener runs, and the failure is told
// when the opener ends, even with the box closed by then.
void AboutDialogTest::errorReportAnswerWaitsForTheOpener()
{
    QTemporaryDir bin(QDir::tempPath() + QStringLiteral("/fake-opener-XXXXXX"));
    QVERIFY(bin.isValid());
    // Files serve as signals between the two processes: the script creates this one to say it is
    // running, and the test creates the release file to let it end.
    const QString started = bin.filePath(QStringLiteral("started"));
    const QString release = bin.filePath(QStringLiteral("release"));
    // Created when 400 rounds of 0.05 s, about 20 s, pass without a release. The exit status is 3
    // either way, so this file is the only trace of a program that blocked while waiting for the
    // opener.
    const QString waitedOut = bin.filePath(QStringLiteral("waited-out"));
    // Ends when released, or after 20 s, noting that the program held it.
    QVERIFY(writeOpener(bin, QStringLiteral("touch '%1'\ni=0\nwhile [ ! -e '%2' ]; do\n"
                                            "  i=$((i + 1)); [ $i -gt 400 ] && { touch '%3'; exit 3; }\n"
                                            "  sleep 0.05\ndone\nexit 3")
                                 .arg(started, release, waitedOut)));
    const auto restorePath = openerFolderOnly(bin);

    AboutDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // The order is the point of the test: the box is closed only once the opener is known to run,
    // and the opener is released only once the box is hidden. If the click on the report button
    // blocked, the release would come too late and the script would give up by itself.
    const auto click = [&] {
        QTest::mouseClick(about.reportButton, Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(started));
        QTest::mouseClick(about.closeButton, Qt::LeftButton);
        QVERIFY(!about.isVisible());
        // Opening for writing creates the empty file, and the temporary QFile closes it again at
        // once; the script looks only for its existence.
        QFile(release).open(QIODevice::WriteOnly);
    };
    QString text;
    const ModalOutcome outcome = withModal<QMessageBox>(click, [&](QMessageBox *box) {
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    QVERIFY(outcome);
    QCOMPARE(text, QStringLiteral("Авто метод потерпел неудачу."));
    // Proves that the script ended because it was released, not because its own time limit ran
    // out.
    QVERIFY(!QFile::exists(waitedOut));
}

void AboutDialogTest::closeIsDefaultAndFirstInTabOrder()
{
    AboutDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(about.closeButton->isDefault());
    // Focus arrives when the window is activated, which may be after it is exposed, so this one is
    // polled.
    QTRY_COMPARE(QApplication::focusWidget(), about.closeButton);
    // The start of the chain that linksWorkFromTheKeyboard() counts along: close button, report
    // button, mail link, site link.
    QCOMPARE(about.closeButton->nextInFocusChain(), about.reportButton);
}

void AboutDialogTest::enterClosesJustOpenedBox()
{
    AboutDialog about;
    // Opened twice, as the Help menu does: Enter closes it each time.
    for (int round = 0; round < 2; ++round) {
        // Reset in each round, so a pointer kept from the first opening cannot satisfy the check
        // of the second.
        QWidget *focused = nullptr;
        // exec() returns only when the box has closed, so the key has to be sent from the handler
        // while it is running.
        const ModalOutcome outcome = withModal<AboutDialog>([&] { about.exec(); },
                                                            [&](QWidget *widget) {
                                                                // The dialog's own focus: the offscreen platform does
                                                                // not always tell the application that a window shown
                                                                // again is active.
                                                                focused = widget->focusWidget();
                                                                // With no focused widget no key is sent, and the
                                                                // comparison with the close button below then fails.
                                                                if (focused)
                                                                    QTest::keyClick(focused, Qt::Key_Return);
                                                            });
        QVERIFY(outcome.shown);
        QVERIFY(!outcome.closedByForce);
        QCOMPARE(focused, about.closeButton);
        QVERIFY(!about.isVisible());
    }
}

void AboutDialogTest::escapeDoesNothing()
{
    AboutDialog about;
    bool stillShown = false;
    const ModalOutcome outcome = withModal<AboutDialog>([&] { about.exec(); },
                                                        [&](AboutDialog *shown) {
                                                            // A QDialog rejects itself on Escape unless told
                                                            // otherwise, so the box has to take the key and do
                                                            // nothing. The key is delivered before keyClick()
                                                            // returns, which lets the next line see its effect.
                                                            QTest::keyClick(shown, Qt::Key_Escape);
                                                            stillShown = shown->isVisible();
                                                            // Ends exec() the regular way, so that closedByForce
                                                            // stays false.
                                                            shown->closeButton->click();
                                                        });
    QVERIFY(outcome.shown);
    QVERIFY(!outcome.closedByForce);
    QVERIFY(stillShown);
}

void AboutDialogTest::linksWorkFromTheKeyboard_data()
{
    QTest::addColumn<int>("tabs"); // from Закрыть, focused on opening
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("address");
    const QString mail = QStringLiteral("mailto:") + site::ContactMailAddress;
    // Two steps from the close button: the first Tab reaches the report button, the second the
    // mail link. The site link is one further.
    QTest::newRow("mail link, Enter") << 2 << int(Qt::Key_Return) << mail;
    QTest::newRow("mail link, Space") << 2 << int(Qt::Key_Space) << mail;
    QTest::newRow("site link, Enter") << 3 << int(Qt::Key_Return) << site::MakerSiteAddress;
}

void AboutDialogTest::linksWorkFromTheKeyboard()
{
    QFETCH(int, tabs);
    QFETCH(int, key);
    QFETCH(QString, address);
    QList<QUrl> opened;
    platform::ScopedUrlOpener opener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    AboutDialog about;
    about.show();
    // Active, not merely exposed: QApplication::focusWidget() is null until a window of the
    // program has the focus, and the loop below sends its keys there.
    QVERIFY(QTest::qWaitForWindowActive(&about));
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto *link = qobject_cast<QLabel *>(QApplication::focusWidget());
    QVERIFY(link);
    // Keyboard focus turns a link red just as hovering does, so the user can see which one a key
    // would open.
    QCOMPARE(textColour(link), QColor(255, 0, 0));
    QTest::keyClick(link, Qt::Key(key));
    // Comparing whole lists checks the address and also that the key opened it exactly once.
    QCOMPARE(opened, QList<QUrl>{QUrl(address)});
    // The key went to the link, not to the default button.
    QVERIFY(about.isVisible());
    // Moving on takes the focus from the link, which must restore its colour without any mouse
    // event.
    QTest::keyClick(link, Qt::Key_Tab);
    QCOMPARE(textColour(link), QColor(0, 0, 255));
}

QTEST_MAIN(AboutDialogTest)
#include "AboutDialogTest.moc"
