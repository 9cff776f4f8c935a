#pragma once

// Line queries of a plain-text edit counted in display lines: with word wrap
// on, every wrapped row is a line of its own.
//
// QPlainTextEdit lays out only the blocks it has shown, so the rows of every
// block are counted here with the editor's own font, width and text option and
// cached. Blocks that fit on one row are recognised from cached character
// advances without shaping; the rest are laid out like the editor lays them
// out. Edits recount only the blocks they touch; a change of width, font or
// wrap mode recounts everything, on demand for the blocks a query needs and in
// idle time for the rest.

#include <QFont>
#include <QObject>
#include <QString>
#include <QTextOption>
#include <QTimer>

#include <vector>

class QPlainTextEdit;
class QTextBlock;
class QTextDocument;

namespace platform {

class DisplayLines : public QObject
{
    Q_OBJECT

public:
    static constexpr int LineTextLimit = 4096;

    explicit DisplayLines(QPlainTextEdit *edit);

    // Display lines, less one when the last of them is empty.
    int lineCount();
    // Display line holding the character at `position`.
    int lineFromChar(int position);
    // Character index of the first character of `line`, or -1 past the end.
    int lineIndex(int line);
    // Text of `line` without its break, cut to its first `limit` characters.
    QString lineText(int line, int limit = LineTextLimit);

    int rowsBefore(const QTextBlock &block);
    // Start offsets, within the block, of each of its rows.
    std::vector<int> rowStarts(const QTextBlock &block);

    bool isComplete() const { return m_prefixValid == int(m_rows.size()); }
    // Counts rows towards `position` for at most `budgetMs`; true when the
    // line of `position` is then known without further counting.
    bool prepareFor(int position, int budgetMs);
    void completeNow();

signals:
    void completed();

private:
    struct Geometry {
        bool wrap = false;
        qreal width = 0;
        QFont font;
        QTextOption option;
        friend bool operator==(const Geometry &a, const Geometry &b)
        {
            return a.wrap == b.wrap && a.width == b.width && a.font == b.font
                && a.option.wrapMode() == b.option.wrapMode()
                && a.option.tabStopDistance() == b.option.tabStopDistance()
                && a.option.flags() == b.option.flags()
                && a.option.alignment() == b.option.alignment()
                && a.option.textDirection() == b.option.textDirection();
        }
    };

    Geometry currentGeometry() const;
    void checkGeometry();
    void resetAll();
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    int rowsOf(const QTextBlock &block);
    std::vector<int> cachedRowStarts(const QTextBlock &block);
    bool fitsOnOneRow(const QString &text);
    std::vector<int> layoutRows(const QString &text) const;
    // Makes the rows before block `blockNumber` known.
    void extendPrefixTo(int blockNumber);
    // Makes the prefix reach past display line `line`, or the end; returns the
    // block holding it or -1.
    int blockOfLine(int line);
    void fillInIdleTime();

    QPlainTextEdit *m_edit;
    QTextDocument *m_document;
    Geometry m_geometry;
    std::vector<int> m_rows;   // per block; -1 while unknown
    std::vector<int> m_prefix; // m_prefix[i]: rows before block i, valid up to m_prefixValid
    int m_prefixValid = 0;
    std::vector<float> m_advances; // per UTF-16 unit; < 0 while unknown
    QTimer m_idleFill;

    // The rows of the block laid out last: the caret's block is asked for
    // again and again while the member types in it.
    // Emptied by every edit and every change of width, font or wrapping.
    struct CachedRows {
        int blockNumber = -1;
        std::vector<int> starts;
    };
    CachedRows m_cached;
};

} // namespace platform
