// The main window as a native Wayland client, run by wayland_test.py under a
// headless weston. That compositor has no input devices, so the window is
// driven from inside (clicks and keys sent to its widgets); what it shows is
// read back from the compositor's own screenshots.

#include "app/AppTestSupport.h"
#include "app/BrowserHost.h"
#include "browser/LocalHttpServer.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int LoadTimeout = 60000;
constexpr QRgb PageColour = qRgb(0x00, 0xc0, 0x00);

// The whole output as the compositor shows it (its screenshooter, allowed
// when weston runs with --debug).
QImage screenshot()
{
    QTemporaryDir folder;
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    // The compositor takes the picture at its next repaint, and repaints
    // only what changed: the windows are drawn again until it is taken.
    QTimer redraw;
    QObject::connect(&redraw, &QTimer::timeout, [] {
        for (QWidget *window : QApplication::topLevelWidgets())
            window->update();
    });
    redraw.start(100);
    QSignalSpy finished(&shooter, &QProcess::finished);
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!finished.wait(20000) || shooter.exitCode() != 0) {
        shooter.kill();
        shooter.waitForFinished();
        return {};
    }
    const QStringList shots = QDir(folder.path()).entryList({QStringLiteral("*.png")});
    return shots.isEmpty() ? QImage() : QImage(folder.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
}

// How many pixels of the screenshot have exactly `colour`.
int pixelsOf(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return count;
}

} // namespace

class WaylandWindowTest : public QObject
{
    Q_OBJECT

    LocalHttpServer m_server;

private slots:
    void initTestCase()
    {
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            QSKIP("runs under a Wayland compositor (tests/desktop/wayland_test.py)");
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_server.start());
        m_server.addPage(QStringLiteral("/page.html"), "<html><body style='background:#00c000'></body></html>");
        app::BrowserHost::setModulePath(QStringLiteral(LARKSPIRE_BROWSER_MODULE));
        app::BrowserHost::setStartPageAddress(m_server.url(QStringLiteral("/page.html")));
    }

    // The web engine paints the served page into the browser tab. (Keys
    // cannot be checked here: without a seat no window is ever active, and
    // the page takes no key then.)
    void browserTabPaintsAServedPage()
    {
        TestWindow w;
        QTabBar *bar = w.window->tabs->tabBar();
        const int index = w.window->tabs->indexOf(w.window->browserTab);
        QVERIFY(index >= 0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCOMPARE(w.window->tabs->currentWidget(), w.window->browserTab);
        // Most of the tab is the page's green once it is painted.
        const int tabArea = w.window->browserTab->width() * w.window->browserTab->height();
        QTRY_VERIFY_WITH_TIMEOUT(pixelsOf(screenshot(), PageColour) > tabArea / 2, LoadTimeout);
    }

    // A menu is a Wayland pop-up of the main window: without that parent it
    // would not open at all.
    void menuOpensOverTheWindow()
    {
        TestWindow w;
        const int before = pixelsOf(screenshot(), qRgb(0xff, 0xff, 0xff));
        QMenuBar *bar = w.window->menuBar();
        const QRect title = bar->actionGeometry(w.window->menus.file.menu->menuAction());
        QVERIFY(withPopup([&] { QTest::mouseClick(bar, Qt::LeftButton, {}, title.center()); },
                          [&](QWidget *popup) {
                              QCOMPARE(popup, w.window->menus.file.menu);
                              QVERIFY(popup->windowHandle());
                              QCOMPARE(popup->windowHandle()->transientParent(), w.window->windowHandle());
                              // The compositor shows it: the screen changes where it opens.
                              QTRY_VERIFY(pixelsOf(screenshot(), qRgb(0xff, 0xff, 0xff)) != before);
                              popup->close();
                          }));
    }
};

QTEST_MAIN(WaylandWindowTest)
#include "WaylandWindowTest.moc"
