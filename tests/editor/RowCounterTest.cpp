/*
 * Compares the row starts and row count that RowCounter gives for a paragraph with those of a
 * QTextLayout set up from the same geometry. Both sides get the same font and width, so a wrapped
 * case needs no row positions written by hand; unwrapped text is expected to be one row starting
 * at 0. One test varies the kind of text at a fixed width, the other keeps 30 equal characters and
 * shifts the width around their advance.
 */
#include "editor/RowCounter.h"

#include <QTest>
#include <QTextLayout>

using editor::RowCounter;

// The rows of one paragraph against Qt's own layout of it: the shortcut for
// text that fits on a row must never disagree with the layout.
class RowCounterTest : public QObject
{
    Q_OBJECT

private:
    // The wrap flag, the width and the option's wrap mode have to agree, since qtRowStarts()
    // passes the option to Qt but picks the line width by the flag. The wrap mode may break inside
    // a word, so a word longer than a row still continues on the next one.
    static RowCounter::Geometry geometry(bool wrap)
    {
        RowCounter::Geometry geometry;
        geometry.wrap = wrap;
        geometry.width = wrap ? 300 : 0;
        geometry.font = QFont(QStringLiteral("DejaVu Sans Mono"));
        geometry.font.setPointSize(10);
        geometry.option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        return geometry;
    }

    static std::vector<int> qtRowStarts(const QString &text, const RowCounter::Geometry &geometry)
    {
        QTextLayout layout(text, geometry.font);
        layout.setTextOption(geometry.option);
        std::vector<int> starts;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text this line takes, so it has to be set before the next
            // createLine() call, which goes on from where this line ends.
            line.setLineWidth(geometry.wrap ? geometry.width : qreal(INT_MAX));
            starts.push_back(line.textStart());
        }
        layout.endLayout();
        // The result has at least one entry: a layout without lines still counts as one row
        // starting at 0.
        if (starts.empty())
            starts.push_back(0);
        return starts;
    }

    static QString repeated(const QString &piece, int times)
    {
        QString text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    }

private slots:
    void rowsAreQtsRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrap");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("short") << QStringLiteral("^url^http://site.example^Главная^") << true;
        QTest::newRow("words that wrap") << repeated(QStringLiteral("word "), 60) << true;
        QTest::newRow("one long word") << repeated(QStringLiteral("x"), 200) << true;
        QTest::newRow("cyrillic that wraps") << repeated(QStringLiteral("Привет всем "), 20) << true;
        QTest::newRow("short with tabs") << QStringLiteral("a\tb\tc\td\te") << true;
        QTest::newRow("tabs that wrap") << repeated(QStringLiteral("ab\t"), 12) << true;
        QTest::newRow("short with combining marks") << repeated(QStringLiteral("e\u0301"), 30) << true;
        // Row starts are QChar indexes, and each piece here is three of them: two surrogates and a
        // space.
        QTest::newRow("surrogate pairs") << repeated(QStringLiteral("\U0001F600 "), 20) << true;
        QTest::newRow("soft hyphens") << repeated(QStringLiteral("abc\u00AD"), 12) << true;
        QTest::newRow("long without wrapping") << repeated(QStringLiteral("word "), 60) << false;
    }

    void rowsAreQtsRows()
    {
        QFETCH(QString, text);
        QFETCH(bool, wrap);
        const RowCounter::Geometry g = geometry(wrap);
        RowCounter counter(g);
        const std::vector<int> expected = wrap ? qtRowStarts(text, g) : std::vector<int>{0};
        QCOMPARE(counter.rowStarts(text), expected);
        QCOMPARE(counter.rows(text), int(expected.size()));
    }

    // A paragraph whose text ends a little before, at or a little after the
    // right edge.
    void textAtTheRightEdge_data()
    {
        QTest::addColumn<QChar>("ch");
        QTest::addColumn<qreal>("overhang");
        for (const QChar ch : {QChar(u'a'), QChar(0x0416)}) {
            for (const qreal overhang : {-2.0, -1.5, -0.5, 0.0, 0.5, 1.5, 2.5}) {
                const QString name =
                    QStringLiteral("U+%1 %2 px past").arg(ch.unicode(), 4, 16, QLatin1Char('0')).arg(overhang);
                QTest::newRow(qPrintable(name)) << ch << overhang;
            }
        }
    }

    void textAtTheRightEdge()
    {
        QFETCH(QChar, ch);
        QFETCH(qreal, overhang);
        RowCounter::Geometry g = geometry(true);
        const QString text(30, ch);
        // A positive overhang makes the row narrower than the text: 1.5 leaves it 1.5 px short, -2
        // leaves 2 px to spare, and 0 is an exact fit.
        g.width = QFontMetricsF(g.font).horizontalAdvance(text) - overhang;
        RowCounter counter(g);
        const std::vector<int> expected = qtRowStarts(text, g);
        QCOMPARE(counter.rowStarts(text), expected);
        QCOMPARE(counter.rows(text), int(expected.size()));
    }
};

QTEST_MAIN(RowCounterTest)
#include "RowCounterTest.moc"
