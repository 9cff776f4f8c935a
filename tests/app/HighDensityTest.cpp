/*
 * Checks at a device pixel ratio of 2 that the About dialog's icon carries full-resolution pixels
 * and that a tag's opening caret is painted where accessibility reports it. The caret test takes
 * the reported rectangle in window pixels, doubles it to address a grabbed image of the viewport,
 * and looks for red pixels around it. A failed ratio check in initTestCase keeps Qt Test from
 * running the other slots, whose arithmetic has the factor 2 built in.
 */
#include "AppTestSupport.h"

#include "dialogs/AboutDialog.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QtTest>

// Runs at QT_SCALE_FACTOR=2: two device pixels to each pixel of the window.
class HighDensityTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aboutIconIsDrawnAtDevicePixels();
    void tagCaretsArePaintedWhereReported_data();
    void tagCaretsArePaintedWhereReported();
};

void HighDensityTest::initTestCase()
{
    QCOMPARE(qGuiApp->devicePixelRatio(), 2.0);
}

void HighDensityTest::aboutIconIsDrawnAtDevicePixels()
{
    AboutDialog about;
    auto *icon = about.findChild<QLabel *>(QStringLiteral("iconLabel"));
    QVERIFY(icon);
    const QPixmap pixmap = icon->pixmap();
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    QCOMPARE(pixmap.size(), QSize(64, 64));
    QCOMPARE(icon->size(), QSize(32, 32));
}

void HighDensityTest::tagCaretsArePaintedWhereReported_data()
{
    QTest::addColumn<int>("scroll");
    QTest::newRow("top") << 0;
    QTest::newRow("scrolled by three rows") << 3;
}

void HighDensityTest::tagCaretsArePaintedWhereReported()
{
    QFETCH(int, scroll);
    TestWindow test;
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("line %1 text ^br^ more").arg(i);
    test.editor()->setText(lines.join(QLatin1Char('\n')));
    test.editor()->verticalScrollBar()->setValue(scroll);
    QWidget *viewport = test.editor()->viewport();

    // The red "^" that opens the tag on line 5, where a screen reader is told it is.
    const int caret = test.editor()->document()->findBlockByNumber(4).position() + lines[4].indexOf(QLatin1Char('^'));
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(test.editor())->textInterface();
    const QRect reported(viewport->mapFromGlobal(text->characterRect(caret).topLeft()),
                         text->characterRect(caret).size());
    // The scan below reads the image at twice these coordinates, so a rectangle partly outside the
    // viewport would ask for pixels that don't exist.
    QVERIFY(viewport->rect().contains(reported));

    const QImage image = viewport->grab().toImage();
    QCOMPARE(image.devicePixelRatio(), 2.0);
    QCOMPARE(image.size(), viewport->size() * 2);
    // The red pixels of the row band in the glyph's column and its neighbours'.
    int left = image.width();
    int right = -1;
    // The search reaches one glyph width beyond each side so that a misplaced caret is still found
    // and measured: left 100 and width 8 give columns 184 up to, but not including, 232.
    const int from = std::max(0, 2 * reported.left() - 2 * reported.width());
    const int to = std::min(image.width(), 2 * (reported.right() + 1) + 2 * reported.width());
    for (int y = 2 * reported.top(); y < 2 * (reported.bottom() + 1); ++y) {
        for (int x = from; x < to; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() > 160 && pixel.green() < 110 && pixel.blue() < 110) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QVERIFY2(right >= 0, "no red caret painted on the reported row");
    // One device pixel of spill is allowed on each side: reported columns 100 to 107 accept red
    // from 199 to 216.
    QVERIFY2(left >= 2 * reported.left() - 1 && right <= 2 * (reported.right() + 1),
             qPrintable(QStringLiteral("red from x %1 to %2 in device pixels, reported %3 to %4")
                            .arg(left)
                            .arg(right)
                            .arg(2 * reported.left())
                            .arg(2 * (reported.right() + 1))));
}

QTEST_MAIN(HighDensityTest)
#include "HighDensityTest.moc"
