/*
 * Shows a real ColoringEditor in a window and judges it by its pixels. A fresh window and editor
 * are made for each test function and data row; a test sets text and cursor, takes a picture with
 * shot(), turns character positions into rectangles with cells() and tallies colours there with
 * count(). Pictures and rectangles share the viewport's coordinates, so both must be taken at the
 * same scroll position and width. Two tests compare pictures pixel by pixel instead: a partial
 * paint, or what is on screen after an edit, against a full render.
 */
#include "editor/ColoringEditor.h"
#include "editor/SpellChecker.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <functional>
#include <vector>

using editor::ColoringEditor;

namespace {

// Classes of colour rather than exact values, because smoothed glyph edges blend the text colour
// with the ground. Highlight is the exception: it is a flat fill and is compared exactly.
enum class Tone { Red, Blue, Green, Black, Orange, Highlight };

// The five fixed ranges do not overlap, so a pixel counts for at most one of them. A red half
// blended into white, (255, 128, 128), falls in none, which is why tests ask for some hits and not
// for a number of them.
bool matches(QColor c, Tone tone, const QPalette &palette)
{
    switch (tone) {
    case Tone::Red:
        return c.red() > 180 && c.green() < 90 && c.blue() < 90;
    case Tone::Blue:
        return c.blue() > 180 && c.red() < 90 && c.green() < 90;
    case Tone::Green:
        return c.green() > 90 && c.red() < 60 && c.blue() < 60;
    case Tone::Black:
        return c.red() < 70 && c.green() < 70 && c.blue() < 70;
    case Tone::Orange:
        return c.red() > 200 && c.green() > 90 && c.green() < 170 && c.blue() < 60;
    case Tone::Highlight:
        return c == palette.color(QPalette::Highlight);
    }
    return false;
}

int count(const QImage &image, const QRect &area, Tone tone, const QPalette &palette)
{
    int hits = 0;
    // Clipping keeps pixelColor() inside the image. An area wholly outside gives an empty
    // rectangle and a count of 0, so an expected 0 says something only when the cells are in view.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            hits += matches(image.pixelColor(x, y), tone, palette) ? 1 : 0;
    return hits;
}

// Every word with "qq" in it is misspelt.
class QqEngine : public editor::SpellEngine
{
public:
    // The language is ignored and the match is case-sensitive, so the result depends on the word
    // alone and needs no installed dictionary.
    bool isCorrect(const QString &word, editor::SpellLanguage) override { return !word.contains(QStringLiteral("qq")); }
    QStringList suggestions(const QString &, editor::SpellLanguage) override { return {}; }
};

} // namespace

class PainterTest : public QObject
{
    Q_OBJECT

    QWidget *m_window = nullptr;
    // A child of m_window, which deletes it; both are replaced before each test function and data
    // row, so no test sees text or fonts left by another.
    ColoringEditor *m_editor = nullptr;
    QPalette m_applicationPalette;

    // Viewport rectangle of the characters [from, to) of one row.
    QRect cells(int from, int to) const
    {
        // Both positions must lie on the same display row, since top and bottom come from the
        // first one only. One pixel is cut off at each side to keep out neighbouring glyphs that
        // reach over the cell's edge.
        QTextCursor a(m_editor->document()), b(m_editor->document());
        a.setPosition(from);
        b.setPosition(to);
        const QRect left = m_editor->cursorRect(a);
        const QRect right = m_editor->cursorRect(b);
        return QRect(QPoint(left.left() + 1, left.top()), QPoint(right.left() - 1, left.bottom()));
    }

    QImage shot() const
    {
        // repaint() paints at once instead of queueing an update, so the editor has gone through a
        // normal paint before grab() renders it into the picture.
        m_editor->viewport()->repaint();
        return m_editor->viewport()->grab().toImage();
    }

    // A dark desktop's colours, with a selection colour no page uses.
    static QPalette darkPalette()
    {
        QPalette dark(QColor(53, 53, 53));
        dark.setColor(QPalette::Base, QColor(42, 42, 42));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        // pageColoursWhateverThePalette looks for this magenta and the green below by their
        // literal values, so a change here has to be made there too.
        dark.setColor(QPalette::Highlight, QColor(255, 0, 255));
        dark.setColor(QPalette::HighlightedText, QColor(0, 255, 0));
        return dark;
    }

private slots:
    void initTestCase() { m_applicationPalette = QApplication::palette(); }

    // Qt Test calls this before every test function and data row; pageColoursWhateverThePalette
    // also calls it directly to build a second editor.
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
        // Waits until the window is really on screen, as the tests depend on its final layout and
        // one of them reads the screen itself.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // The window goes first, so the old editor is no longer there when the application's palette
    // is put back. Restoring the palette matters because some data rows darken it for the whole
    // process.
    void cleanup()
    {
        delete m_window;
        QApplication::setPalette(m_applicationPalette);
    }

    void emptyEditorShowsOnlyTheBackground()
    {
        m_editor->clearFocus(); // no caret
        const QImage image = shot();
        const QColor base = m_editor->palette().color(QPalette::Base);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(
                    image.pixelColor(x, y) == base,
                    qPrintable(QStringLiteral("%1,%2 of %3x%4").arg(x).arg(y).arg(image.width()).arg(image.height())));
    }

    void runsSitOnTheirOwnCharacters()
    {
        // Positions run through the whole text, line breaks included: the breaks are 12 and 13,
        // the third row starts at 14, and its "url" fills 15 to 17, hence cells(15, 18) below.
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
        // A strip one pixel high. The line is dotted, so a third of its width in orange is enough;
        // the caret beside it must have none, which shows that the underline ends with the
        // keyword.
        const QRect underline(br.left(), br.top() + 13, br.width(), 1);
        QVERIFY(count(image, underline, Tone::Orange, p) >= br.width() / 3);
        const QRect caretCell = cells(0, 1);
        QCOMPARE(count(image, QRect(caretCell.left(), caretCell.top() + 13, caretCell.width(), 1), Tone::Orange, p), 0);
    }

    void colouredTextFollowsSidewaysScrolling()
    {
        m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The carets take positions 200 to 205 and the letters b 206 to 210. The cells checked
        // keep at least one character away from each change of colour, so a red pixel among the
        // letters means the runs were drawn at the wrong offset.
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
        // QPlainTextEdit scrolls by display rows, not pixels or paragraphs, so 23 can put the top
        // of the view in the middle of a wrapped paragraph.
        m_editor->verticalScrollBar()->setValue(23);
        const QImage image = shot();
        const QPalette &p = m_editor->palette();
        // Every visible "^br^" has its carets red and its keyword blue.
        int checked = 0;
        for (QTextBlock block = m_editor->document()->begin(); block.isValid(); block = block.next()) {
            const int at = block.position() + int(block.text().indexOf(QStringLiteral("^br^")));
            const QRect caret = cells(at, at + 1);
            // A tag whose first caret is not wholly in view is skipped, as its pixels are not in
            // the picture. The count after the loop keeps the test from passing with nothing
            // checked.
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
        // The glyphs cover part of the fill, so a third of the area is asked for. The check for no
        // blue after it holds only while the palette's highlight colour itself lies outside the
        // Blue range.
        QVERIFY(count(image, selected, Tone::Highlight, p) > selected.width() * selected.height() / 3);
        QCOMPARE(count(image, selected, Tone::Blue, p), 0);
        QVERIFY(count(image, cells(0, 1), Tone::Red, p) > 0);
        QCOMPARE(count(image, cells(5, 10), Tone::Highlight, p), 0);
    }

    void caretIsDrawnWhereTheEditorPutsIt()
    {
        // The text cursor is drawn only in a focused editor of an active window, so both are
        // arranged and waited for before any picture is taken.
        m_window->activateWindow();
        m_editor->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // All the text is carets, which are painted red, so black pixels in the cursor's column
        // can come only from the text cursor.
        m_editor->setPlainText(QStringLiteral("^^^^^^^^^^"));
        QTextCursor cursor = m_editor->textCursor();
        cursor.setPosition(5);
        m_editor->setTextCursor(cursor);
        const QRect caret = m_editor->cursorRect();
        // The caret blinks; one of two repaints half a blink apart shows it.
        QImage image = shot();
        const QPalette &p = m_editor->palette();
        const QRect caretColumn(caret.left(), caret.top() + 2, 1, caret.height() - 4);
        const auto caretPixels = [&](const QImage &img) { return count(img, caretColumn, Tone::Black, p); };
        if (caretPixels(image) == 0) {
            // cursorFlashTime() is a whole on-and-off period. Half of it plus 50 ms lands in the
            // other phase: with a period of 1000 ms the wait is 550 ms.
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
        // The bands cut through rows at their top, bottom and sides, where a painter that skips
        // rows outside the area could leave one out: 31 pixels from y 23, a 7-pixel strip at the
        // top, a small piece in the middle and the last 9 pixels.
        for (const QRect &band : {QRect(0, 23, viewport->width(), 31), QRect(0, 0, viewport->width(), 7),
                                  QRect(40, 101, 90, 3), QRect(0, viewport->height() - 9, viewport->width(), 9)}) {
            QImage part(viewport->size(), QImage::Format_ARGB32);
            // Pixels the partial paint fails to cover keep this colour and so differ from the
            // whole picture.
            part.fill(marker);
            viewport->render(&part, band.topLeft(), QRegion(band)); // the band lands at its own place
            for (int y = band.top(); y <= band.bottom(); ++y)
                for (int x = band.left(); x <= band.right(); ++x)
                    QVERIFY2(part.pixel(x, y) == whole.pixel(x, y),
                             qPrintable(QStringLiteral("%1,%2 in band at y %3").arg(x).arg(y).arg(band.top())));
        }
    }

    // The text area is a page: white ground, black plain text and the usual
    // selection, which the tag colours were chosen for, whatever palette the
    // desktop gives or changes to later.
    void pageColoursWhateverThePalette_data()
    {
        QTest::addColumn<QString>("darkened");
        QTest::newRow("application, before the editor") << "application before";
        QTest::newRow("application, later") << "application later";
        QTest::newRow("window, later") << "window";
        QTest::newRow("editor, later") << "editor";
    }

    void pageColoursWhateverThePalette()
    {
        QFETCH(QString, darkened);

        if (darkened == QLatin1String("application before")) {
            // init() has already made an editor under the normal palette, so it is thrown away and
            // made again with the dark one in force from the start.
            cleanup();
            QApplication::setPalette(darkPalette());
            init();
        }
        m_editor->setPlainText(QStringLiteral("plain words here\nmore plain words"));
        QTextCursor cursor = m_editor->textCursor();
        // The first row has 16 characters and its line break is at 16, so 17 to 21 selects "more"
        // on the second row and leaves the first row free for the check of plain text.
        cursor.setPosition(17);
        cursor.setPosition(21, QTextCursor::KeepAnchor);
        m_editor->setTextCursor(cursor);
        m_editor->clearFocus();
        QCoreApplication::processEvents();
        if (darkened == QLatin1String("application later"))
            QApplication::setPalette(darkPalette());
        else if (darkened == QLatin1String("window"))
            m_window->setPalette(darkPalette());
        else if (darkened == QLatin1String("editor"))
            m_editor->setPalette(darkPalette());
        // Lets the editor handle whatever the change of palette has queued before the picture is
        // taken.
        QCoreApplication::processEvents();

        const QImage image = shot();
        const QRect text = cells(0, 16);
        // The empty area to the right of the first row's text, down to the last pixel. Its corners
        // and centre are probed, and the bottom left corner as well.
        QRect ground(QPoint(text.right() + 10, 0), QPoint(image.width() - 1, image.height() - 1));
        for (const QPoint at : {ground.topLeft(), ground.center(), ground.bottomRight(), QPoint(0, image.height() - 1)})
            QCOMPARE(image.pixelColor(at), QColor(Qt::white));
        const QPalette &p = m_editor->palette();
        QVERIFY(count(image, text, Tone::Black, p) > 0);
        // The selection is not drawn in the dark palette's colours.
        const QRect selected = cells(17, 21);
        // The Highlight check below uses the editor's own palette, so it would pass even if the
        // editor had taken over the dark one. Counting the dark colours by value closes that gap.
        int darkSelection = 0;
        for (int y = selected.top(); y <= selected.bottom(); ++y)
            for (int x = selected.left(); x <= selected.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                darkSelection += (c == QColor(255, 0, 255) || c == QColor(0, 255, 0)) ? 1 : 0;
            }
        QCOMPARE(darkSelection, 0);
        QVERIFY(count(image, selected, Tone::Highlight, p) > selected.width() * selected.height() / 3);
    }

    // The editor repaints only what an edit changes: after each kind of key,
    // the window's pixels are those a repaint of the whole text area gives.
    void editsRepaintWhatTheyChange_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("10 pt") << 10;
        // Rows lower than the keyword underline's offset: the underline lies
        // on the row below.
        QTest::newRow("6 pt") << 6;
    }

    void editsRepaintWhatTheyChange()
    {
        QFETCH(int, pointSize);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(pointSize);
        m_editor->setEditorFont(font);
        // Spelling waves lie below the keyword underline, on the row below
        // where rows are short.
        auto *checker = new editor::SpellChecker({true, [] { return std::make_unique<QqEngine>(); }}, m_editor);
        m_editor->setSpellChecker(checker);
        // The checker becomes ready some time after it is made; waiting here lets the spelling
        // waves be part of the pictures from the first edit on.
        QTRY_VERIFY(checker->isReady());
        QStringList lines;
        // Even paragraphs are rows of tags and odd ones are long wrapping text, twelve in all; the
        // paragraph numbers in the edits below rely on this order.
        for (int i = 0; i < 6; ++i)
            lines << QStringLiteral("^br^ %1 woqqrd ^url^x.example/%1^text^ ^u:login%1^ aqqa").arg(i * 37)
                  << QStringLiteral("^b^ bold word and a long paragraph that wraps ^i^ over several rows of "
                                    "the narrow qqeditor, with ^url^links^ and 12345 numbers in it qqend");
        m_editor->setPlainText(lines.join(QLatin1Char('\n')));
        m_editor->clearFocus(); // no caret blinking between the pictures
        QWidget *viewport = m_editor->viewport();
        QCoreApplication::processEvents();

        // A cursor made from a block stands at its start, so the offset counts characters within
        // the paragraph. Setting it also drops any earlier selection.
        const auto at = [&](int block, int offset) {
            QTextCursor cursor(m_editor->document()->findBlockByNumber(block));
            cursor.setPosition(cursor.position() + offset);
            m_editor->setTextCursor(cursor);
        };
        struct Edit {
            const char *what;
            std::function<void()> run;
        };
        // The edits run in this order on one document, each on the text the earlier ones left, so
        // moving or adding one can shift the positions of those after it.
        const std::vector<Edit> edits = {
            // The first edit, after the caret's own repaint: nothing but the
            // letter's paragraph is repainted, under a row with waves.
            {"a letter under a misspelt word",
             [&] {
                 at(3, 1);
                 QCoreApplication::processEvents();
                 QTest::keyClicks(m_editor, QStringLiteral("q"));
             }},
            {"a letter in a tag row",
             [&] {
                 at(2, 6);
                 QTest::keyClicks(m_editor, QStringLiteral("x"));
             }},
            {"a caret that splits a word",
             [&] {
                 at(2, 9);
                 QTest::keyClicks(m_editor, QStringLiteral("^"));
             }},
            {"a letter under a keyword row",
             [&] {
                 // Same place as in the first edit, but no events are processed between moving the
                 // caret and typing, so both changes can fall into one repaint. The two letters
                 // now stand together as "qq".
                 at(3, 1);
                 QTest::keyClicks(m_editor, QStringLiteral("q"));
             }},
            {"a word that wraps on",
             [&] {
                 at(1, 30);
                 QTest::keyClicks(m_editor, QStringLiteral(" longer words"));
             }},
            {"Backspace",
             [&] {
                 // The cursor is just behind "br", so Backspace takes the r and leaves "^b^".
                 at(4, 3);
                 QTest::keyClick(m_editor, Qt::Key_Backspace);
             }},
            {"Enter",
             [&] {
                 // Position 10 is between the two q of "woqqrd" in "^br^ 0 woqqrd", so the split
                 // leaves "woq" and "qrd", neither of which the engine calls misspelt.
                 at(0, 10);
                 QTest::keyClick(m_editor, Qt::Key_Return);
             }},
            {"Delete joining rows",
             [&] {
                 // After the split the first paragraph is 10 characters long, so this is its end.
                 // Delete removes the break, which brings the misspelt word back and restores the
                 // paragraph numbers for the edits that follow.
                 at(0, 10);
                 QTest::keyClick(m_editor, Qt::Key_Delete);
             }},
            {"a misspelling that ends a paragraph mended",
             [&] {
                 const QTextBlock block = m_editor->document()->findBlockByNumber(5);
                 QTextCursor cursor(block);
                 // length() counts the paragraph's separator too, so the closing "qqend" starts at
                 // length() - 6. Only its first q is selected, and deleting it leaves "qend",
                 // which the engine accepts.
                 cursor.setPosition(block.position() + block.length() - 6);
                 cursor.setPosition(block.position() + block.length() - 5, QTextCursor::KeepAnchor);
                 m_editor->setTextCursor(cursor);
                 QCoreApplication::processEvents();
                 QTest::keyClick(m_editor, Qt::Key_Delete);
             }},
            {"a letter in a one-row paragraph that then wraps",
             [&] {
                 at(4, 20);
                 QTest::keyClicks(m_editor, QStringLiteral("wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"));
             }},
        };
        for (const Edit &edit : edits) {
            edit.run();
            QCoreApplication::processEvents();
            // Takes the blinking caret out of both pictures. The next edit still works, because
            // QTest sends its keys straight to the editor it is given.
            m_editor->clearFocus();
            QCoreApplication::processEvents();
            const QPoint origin = viewport->mapTo(m_window, QPoint(0, 0));
            // The screen holds what the editor's own partial repaints left there, while render()
            // below draws everything anew; an area the editor forgot to update differs between the
            // two.
            const QImage shown = m_window->screen()
                                     ->grabWindow(m_window->winId(), origin.x(), origin.y(), viewport->width(),
                                                  viewport->height())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            QImage whole(viewport->size(), QImage::Format_RGB32);
            viewport->render(&whole);
            // grabWindow() returns device pixels and the viewport's size is in logical ones, so
            // the sizes agree only at a display scale of 1.
            QCOMPARE(shown.size(), whole.size());
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    QVERIFY2(shown.pixel(x, y) == whole.pixel(x, y),
                             qPrintable(QStringLiteral("%1: %2,%3").arg(QLatin1String(edit.what)).arg(x).arg(y)));
        }
    }

    void boldFontStillPaintsRegularAlignedText()
    {
        QFont bold(QStringLiteral("DejaVu Sans Mono"));
        bold.setPointSize(10);
        bold.setBold(true);
        m_editor->setEditorFont(bold);
        // The widget's own font is kept regular while editorFont() still reports the bold that was
        // asked for. Red in the fourth cell then shows that the painted text lines up with the
        // layout cursorRect() uses.
        QVERIFY(!m_editor->font().bold());
        QCOMPARE(m_editor->editorFont().bold(), true);
        m_editor->setPlainText(QStringLiteral("abc^def"));
        const QImage image = shot();
        QVERIFY(count(image, cells(3, 4), Tone::Red, m_editor->palette()) > 0);
    }
};

// Makes the QApplication and runs the private slots. The .moc file is included below because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(PainterTest)
#include "PainterTest.moc"
