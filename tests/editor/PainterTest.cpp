#include "editor/ColoringEditor.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

using editor::ColoringEditor;

namespace {

enum class Tone { Red, Blue, Green, Black, Orange, Highlight };

bool matches(QColor c, Tone tone, const QPalette &palette)
{
    switch (tone) {
    case Tone::Red: return c.red() > 180 && c.green() < 90 && c.blue() < 90;
    case Tone::Blue: return c.blue() > 180 && c.red() < 90 && c.green() < 90;
    case Tone::Green: return c.green() > 90 && c.red() < 60 && c.blue() < 60;
    case Tone::Black: return c.red() < 70 && c.green() < 70 && c.blue() < 70;
    case Tone::Orange: return c.red() > 200 && c.green() > 90 && c.green() < 170 && c.blue() < 60;
    case Tone::Highlight: return c == palette.color(QPalette::Highlight);
    }
    return false;
}

int count(const QImage &image, const QRect &area, Tone tone, const QPalette &palette)
{
    int hits = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            hits += matches(image.pixelColor(x, y), tone, palette) ? 1 : 0;
    return hits;
}

} // namespace

class PainterTest : public QObject
{
    Q_OBJECT

    QWidget *m_window = nullptr;
    ColoringEditor *m_editor = nullptr;

    // Viewport rectangle of the characters [from, to) of one row.
    QRect cells(int from, int to) const
    {
        QTextCursor a(m_editor->document()), b(m_editor->document());
        a.setPosition(from);
        b.setPosition(to);
        const QRect left = m_editor->cursorRect(a);
        const QRect right = m_editor->cursorRect(b);
        return QRect(QPoint(left.left() + 1, left.top()), QPoint(right.left() - 1, left.bottom()));
    }

    QImage shot() const
    {
        m_editor->viewport()->repaint();
        return m_editor->viewport()->grab().toImage();
    }

private slots:
    void init()
    {
        m_window = new QWidget;
        m_editor = new ColoringEditor(m_window);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(10);
        m_editor->setEditorFont(font);
        m_editor->setGeometry(0, 0, 420, 240);
        m_window->resize(420, 240);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup()
    {
        delete m_window;
    }

    void emptyEditorShowsOnlyTheBackground()
    {
        m_editor->clearFocus(); // no caret
        const QImage image = shot();
        const QColor base = m_editor->palette().color(QPalette::Base);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(image.pixelColor(x, y) == base, qPrintable(QStringLiteral("%1,%2 of %3x%4").arg(x).arg(y).arg(image.width()).arg(image.height())));
    }

    void runsSitOnTheirOwnCharacters()
    {
        m_editor->setPlainText(QStringLiteral("^br^ 42 word\n\n^url^x^"));
        const QImage image = shot();
        const QPalette &p = m_editor->palette();
        QVERIFY(count(image, cells(0, 1), Tone::Red, p) > 0);
        QCOMPARE(count(image, cells(0, 1), Tone::Blue, p), 0);
        QVERIFY(count(image, cells(1, 3), Tone::Blue, p) > 0);
        QCOMPARE(count(image, cells(1, 3), Tone::Red, p), 0);
        QVERIFY(count(image, cells(3, 4), Tone::Red, p) > 0);
        QVERIFY(count(image, cells(5, 7), Tone::Green, p) > 0);
        QVERIFY(count(image, cells(8, 12), Tone::Black, p) > 0);
        QCOMPARE(count(image, cells(8, 12), Tone::Red, p), 0);
        // "url" on the third row, after the empty second row.
        QVERIFY(count(image, cells(15, 18), Tone::Blue, p) > 0);

        // The keyword's dotted underline, 13 pixels below the top of its row.
        const QRect br = cells(1, 3);
        const QRect underline(br.left(), br.top() + 13, br.width(), 1);
        QVERIFY(count(image, underline, Tone::Orange, p) >= br.width() / 3);
        const QRect caretCell = cells(0, 1);
        QCOMPARE(count(image, QRect(caretCell.left(), caretCell.top() + 13, caretCell.width(), 1),
                       Tone::Orange, p), 0);
    }

    void colouredTextFollowsSidewaysScrolling()
    {
        m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const QString line = QString(200, QLatin1Char('a')) + QStringLiteral("^^^^^^") + QString(5, QLatin1Char('b'));
        m_editor->setPlainText(line);
        m_editor->moveCursor(QTextCursor::End);
        QVERIFY(m_editor->horizontalScrollBar()->value() > 0);
        const QImage image = shot();
        const QPalette &p = m_editor->palette();
        QVERIFY(count(image, cells(202, 204), Tone::Red, p) > 0);
        QCOMPARE(count(image, cells(207, 210), Tone::Red, p), 0);
        QVERIFY(count(image, cells(207, 210), Tone::Black, p) > 0);
        QCOMPARE(count(image, cells(196, 199), Tone::Red, p), 0);
    }

    void wrappedRowsAndVerticalScrollStayAligned()
    {
        QString text;
        for (int i = 0; i < 80; ++i)
            text += QStringLiteral("word word word word word word word word word word ^br^\n");
        m_editor->resize(260, 240);
        m_editor->setPlainText(text);
        m_editor->verticalScrollBar()->setValue(23);
        const QImage image = shot();
        const QPalette &p = m_editor->palette();
        // Every visible "^br^" has its carets red and its keyword blue.
        int checked = 0;
        for (QTextBlock block = m_editor->document()->begin(); block.isValid(); block = block.next()) {
            const int at = block.position() + int(block.text().indexOf(QStringLiteral("^br^")));
            const QRect caret = cells(at, at + 1);
            if (!image.rect().contains(caret))
                continue;
            QVERIFY(count(image, caret, Tone::Red, p) > 0);
            QVERIFY(count(image, cells(at + 1, at + 3), Tone::Blue, p) > 0);
            ++checked;
        }
        QVERIFY(checked >= 3);
    }

    void selectionStaysVisibleAfterARepaint()
    {
        m_editor->setPlainText(QStringLiteral("^br^ plain"));
        QTextCursor cursor = m_editor->textCursor();
        cursor.setPosition(1);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        m_editor->setTextCursor(cursor);
        const QImage image = shot();
        const QPalette &p = m_editor->palette();
        const QRect selected = cells(1, 3);
        QVERIFY(count(image, selected, Tone::Highlight, p) > selected.width() * selected.height() / 3);
        QCOMPARE(count(image, selected, Tone::Blue, p), 0);
        QVERIFY(count(image, cells(0, 1), Tone::Red, p) > 0);
        QCOMPARE(count(image, cells(5, 10), Tone::Highlight, p), 0);
    }

    void caretIsDrawnWhereTheEditorPutsIt()
    {
        m_window->activateWindow();
        m_editor->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        m_editor->setPlainText(QStringLiteral("^^^^^^^^^^"));
        QTextCursor cursor = m_editor->textCursor();
        cursor.setPosition(5);
        m_editor->setTextCursor(cursor);
        const QRect caret = m_editor->cursorRect();
        // The caret blinks; one of two repaints half a blink apart shows it.
        QImage image = shot();
        const QPalette &p = m_editor->palette();
        const QRect caretColumn(caret.left(), caret.top() + 2, 1, caret.height() - 4);
        const auto caretPixels = [&](const QImage &img) {
            return count(img, caretColumn, Tone::Black, p);
        };
        if (caretPixels(image) == 0) {
            QTest::qWait(QApplication::cursorFlashTime() / 2 + 50);
            image = shot();
        }
        QVERIFY(caretPixels(image) > 0);
    }

    // A repaint of part of the viewport (as for one typed key) draws there
    // exactly what a whole repaint draws, rows cut by its edges included.
    void partOfTheViewportPaintsAsTheWhole()
    {
        QStringList lines;
        for (int i = 0; i < 12; ++i)
            lines << QStringLiteral("^br^ %1 word ^url^x.example/%1^text^ ^u:login%1^").arg(i * 37);
        m_editor->setPlainText(lines.join(QLatin1Char('\n')));
        m_editor->clearFocus(); // no caret blinking between the pictures
        QWidget *viewport = m_editor->viewport();
        QImage whole(viewport->size(), QImage::Format_ARGB32);
        viewport->render(&whole);

        const QColor marker(12, 34, 56);
        for (const QRect &band : {QRect(0, 23, viewport->width(), 31), QRect(0, 0, viewport->width(), 7),
                                  QRect(40, 101, 90, 3), QRect(0, viewport->height() - 9, viewport->width(), 9)}) {
            QImage part(viewport->size(), QImage::Format_ARGB32);
            part.fill(marker);
            viewport->render(&part, band.topLeft(), QRegion(band)); // the band lands at its own place
            for (int y = band.top(); y <= band.bottom(); ++y)
                for (int x = band.left(); x <= band.right(); ++x)
                    QVERIFY2(part.pixel(x, y) == whole.pixel(x, y),
                             qPrintable(QStringLiteral("%1,%2 in band at y %3").arg(x).arg(y).arg(band.top())));
        }
    }

    void boldFontStillPaintsRegularAlignedText()
    {
        QFont bold(QStringLiteral("DejaVu Sans Mono"));
        bold.setPointSize(10);
        bold.setBold(true);
        m_editor->setEditorFont(bold);
        QVERIFY(!m_editor->font().bold());
        QCOMPARE(m_editor->editorFont().bold(), true);
        m_editor->setPlainText(QStringLiteral("abc^def"));
        const QImage image = shot();
        QVERIFY(count(image, cells(3, 4), Tone::Red, m_editor->palette()) > 0);
    }
};

QTEST_MAIN(PainterTest)
#include "PainterTest.moc"
