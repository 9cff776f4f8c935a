/*
 * Checks what becomes of a window's stored bounds when the screens may have changed, at two
 * levels. The first calls the placement function with the screens as plain rectangles, so layouts
 * that the test machine lacks can be tried. The second writes bounds into a settings file, builds
 * a real main window from it, shows and destroys it, and reads the file back. Its expected values
 * come from the primary screen, so it needs a running GUI application.
 */
#include "AppTestSupport.h"

#include "app/WindowPlacement.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

using Screens = QList<QRect>;

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    // The position of the title bar decides: bounds may hang off the bottom or span two screens
    // and stay as they are. Otherwise the window moves just far enough to lie wholly on one
    // screen, and its size changes only where it exceeds that screen.
    void boundsAreKeptOrPlacedOnAScreen_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<QRect>("placed");

        const QRect desktop(0, 0, 1280, 1024);
        // 1280 × 900 at scale 2.
        const QRect laptop(0, 0, 640, 450);
        QTest::newRow("fits: kept") << QRect(371, 328, 535, 368) << Screens{desktop} << QRect(371, 328, 535, 368);
        QTest::newRow("bottom off the screen, title bar on it: kept")
            << QRect(100, 900, 535, 368) << Screens{desktop} << QRect(100, 900, 535, 368);
        QTest::newRow("no screens: kept") << QRect(5000, 5000, 535, 368) << Screens{} << QRect(5000, 5000, 535, 368);
        QTest::newRow("across two screens: kept")
            << QRect(1000, 100, 600, 400) << Screens{desktop, desktop.translated(1280, 0)}
            << QRect(1000, 100, 600, 400);
        QTest::newRow("on a screen left of the first: kept")
            << QRect(-1000, 100, 500, 400) << Screens{desktop.translated(-1280, 0), desktop}
            << QRect(-1000, 100, 500, 400);

        // The right edge would be at 371 + 535 = 906, past 640, so left becomes 640 - 535 = 105;
        // likewise top becomes 450 - 368 = 82.
        QTest::newRow("smaller screen in logical pixels: moved in")
            << QRect(371, 328, 535, 368) << Screens{laptop} << QRect(105, 82, 535, 368);
        QTest::newRow("larger than the screen: moved in and cut")
            << QRect(0, 0, 825, 542) << Screens{laptop} << QRect(0, 0, 640, 450);
        QTest::newRow("title bar above the screen")
            << QRect(100, -10, 500, 400) << Screens{desktop} << QRect(100, 0, 500, 400);
        QTest::newRow("title bar partly left of the screen")
            << QRect(-50, 100, 500, 400) << Screens{desktop} << QRect(0, 100, 500, 400);
        // The top edge at 1010 is still within the 1024 rows, but only 14 rows of the window show,
        // too few to keep it there; top becomes 1024 - 400 = 624.
        QTest::newRow("title bar below the screen")
            << QRect(100, 1010, 500, 400) << Screens{desktop} << QRect(100, 624, 500, 400);
        QTest::newRow("monitor gone: onto the nearest screen")
            << QRect(2000, 100, 600, 400) << Screens{desktop} << QRect(680, 100, 600, 400);
        // The window starts at x = 1500, beyond the first screen's 1280 columns, and shares 420 ×
        // 180 pixels with the second, which ends at 1920 and 480: hence 1920 - 600 = 1320 and 480
        // - 400 = 80.
        QTest::newRow("onto the screen it overlaps most")
            << QRect(1500, 300, 600, 400) << Screens{desktop, QRect(1280, 0, 640, 480)} << QRect(1320, 80, 600, 400);
        QTest::newRow("under a panel: into the free area")
            << QRect(100, 10, 500, 400) << Screens{QRect(0, 30, 1280, 994)} << QRect(100, 30, 500, 400);
        // These coordinates still fit an int, but products of distances this large do not fit in
        // 32 bits.
        QTest::newRow("numbers far beyond every screen")
            << QRect(2147483000, -2147483000, 535, 368) << Screens{desktop} << QRect(745, 0, 535, 368);
    }

    void boundsAreKeptOrPlacedOnAScreen()
    {
        QFETCH(QRect, stored);
        QFETCH(Screens, screens);
        QFETCH(QRect, placed);
        QCOMPARE(app::placeOnScreens(stored, screens), placed);
    }

    // Through the start-up: the settings file's bounds, placed on the
    // screen, are the window's, and those written at exit.
    void startUpPlacesAWindowLeftOffTheScreen_data()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("shown");
        // QRect::right() is left + width - 1, so the + 1 gives the edge just past the screen. The
        // expected bounds hold only if the available area is at least 700 × 500.
        QTest::newRow("off the bottom right") << QRect(screen.right() + 200, screen.bottom() + 100, 700, 500)
                                              << QRect(screen.right() + 1 - 700, screen.bottom() + 1 - 500, 700, 500);
        QTest::newRow("fits") << QRect(screen.left() + 40, screen.top() + 50, 300, 200)
                              << QRect(screen.left() + 40, screen.top() + 50, 300, 200);
    }

    void startUpPlacesAWindowLeftOffTheScreen()
    {
        QFETCH(QRect, stored);
        QFETCH(QRect, shown);
        QTemporaryDir folder;
        const QString settings = folder.filePath(QStringLiteral("Settings.ini"));
        {
            // The inner scope closes the file, which flushes it to disk before the window reads
            // it.
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("[Position]\r\nLeft=%1\r\nWidth=%2\r\nTop=%3\r\nHeight=%4\r\n")
                           .arg(stored.left())
                           .arg(stored.width())
                           .arg(stored.top())
                           .arg(stored.height())
                           .toLatin1());
        }
        QCoreApplication::setApplicationName(app::ApplicationTitle);
        auto window = std::make_unique<app::MainWindow>(settings);
        QCOMPARE(window->outerBounds(), shown);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The window system may apply the geometry some time after the window is exposed, so the
        // comparison is retried.
        QTRY_COMPARE(window->frameGeometry(), shown);
        // The bounds are looked for in the file only after the window is destroyed, since they are
        // written by then.
        window.reset();
        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        for (const QString &entry :
             {QStringLiteral("Left=%1").arg(shown.left()), QStringLiteral("Top=%1").arg(shown.top()),
              QStringLiteral("Width=%1").arg(shown.width()), QStringLiteral("Height=%1").arg(shown.height())})
            QVERIFY2(written.contains(entry.toLatin1()),
                     qPrintable(entry + QStringLiteral(" in ") + QString::fromLatin1(written)));
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
