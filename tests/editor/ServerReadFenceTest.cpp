// What an X server shows of a window whose repaints are fenced ahead of time:
// the window's pixels there must be those its widgets draw, also where Qt
// moved pixels on the server alone. Runs on an X server (xvfb-run, xcb).

#include "editor/ColoringEditor.h"
#include "editor/ServerReadFence.h"

#include <QApplication>
#include <QBackingStore>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Long enough for a fence to have settled after the last repaint.
constexpr int SettleMs = 40;

// Rows of colour that follow a scroll offset, so that pixels moved on the
// server differ from the rows painted before the move.
class Bands : public QWidget
{
public:
    Bands()
        : fence(this, [this] {
            return editor::ServerReadFence::ViewState{double(offset), 0, 0, 0};
        })
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(240, 200);
    }

    int offset = 0;
    editor::ServerReadFence fence;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        for (const QRect &rect : event->region())
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                painter.fillRect(rect.left(), y, rect.width(), 1, QColor::fromHsv((y + offset) * 7 % 360, 255, 200));
        fence.painted(event->region());
    }
};

// The window as the X server holds it, after the backing store sent it all.
QImage onScreen(QWidget *window)
{
    window->backingStore()->flush(QRegion(window->rect()), window->windowHandle());
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage rendered(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class ServerReadFenceTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
    }

    // The fence was armed by a paint, then the widget's pixels were moved on
    // the server: the fence must not take the widget's old pixels for what
    // the server shows.
    void pixelsMovedOnTheServerAfterAPaintStay()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("above")));
        auto *bands = new Bands;
        layout->addWidget(bands);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(SettleMs);

        bands->repaint();
        // What QWidget::scroll does to the backing store, without the repaint
        // of the uncovered rows that follows it.
        const QRect area(bands->mapTo(&window, QPoint()), bands->size());
        const int dy = 30;
        bands->offset += dy;
        QVERIFY(window.backingStore()->scroll(QRegion(area), 0, -dy));
        QTest::qWait(SettleMs);

        const QImage shown = onScreen(&window);
        const QImage expected = rendered(bands);
        const qreal ratio = window.devicePixelRatio();
        const QRect moved(QPoint(), QSize(bands->width(), bands->height() - dy) * ratio);
        QCOMPARE(shown.copy(QRect(area.topLeft() * ratio, moved.size())), expected.copy(moved));
    }

    // The editor repaints its whole view when it scrolls or moves; another
    // widget of the window may move its pixels on the server instead. Typing,
    // scrolling and moving: the server shows what the widgets draw.
    void windowOnScreenMatchesItsRendering()
    {
        QApplication::setCursorFlashTime(0);
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *list = new QListWidget;
        for (int i = 0; i < 100; ++i)
            list->addItem(QStringLiteral("item %1").arg(i));
        list->setFixedWidth(150);
        layout->addWidget(list);
        auto *editor = new editor::ColoringEditor;
        layout->addWidget(editor);
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("line %1 ^br^ ^url^site^text^ words and more words").arg(i);
        editor->setPlainText(lines.join(QLatin1Char('\n')));
        editor->setTextCursor(QTextCursor(editor->document()->findBlockByNumber(6)));
        window.resize(600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        editor->setFocus();
        QTest::qWait(SettleMs);

        const auto sameOnScreen = [&] {
            QTest::qWait(SettleMs);
            return onScreen(&window) == rendered(&window);
        };
        QTest::keyClicks(editor, QStringLiteral("abc"));
        QVERIFY2(sameOnScreen(), "typing");
        list->verticalScrollBar()->setValue(3);
        QVERIFY2(sameOnScreen(), "a scroll of the list");
        QTest::keyClicks(editor, QStringLiteral("de"));
        QVERIFY2(sameOnScreen(), "typing after the list scrolled");
        editor->verticalScrollBar()->setValue(2);
        QTest::keyClicks(editor, QStringLiteral("fg"));
        QVERIFY2(sameOnScreen(), "typing after the editor scrolled");
        list->hide();
        QTest::keyClicks(editor, QStringLiteral("hi"));
        QVERIFY2(sameOnScreen(), "typing after the editor moved");
    }
};

QTEST_MAIN(ServerReadFenceTest)
#include "ServerReadFenceTest.moc"
