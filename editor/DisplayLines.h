#pragma once

// Line queries of a plain-text edit counted in display lines: with word wrap
// on, every wrapped row is a line of its own.
//
// QPlainTextEdit lays out only the blocks it has shown, so the rows of every
// block are counted here, by a RowCounter with the editor's own font, width
// and text option, and kept per block, with a prefix sum over them. Edits
// recount only the blocks they touch; a change of width, font or wrap mode
// recounts everything.
//
// Rows not yet known are counted by a BackgroundLineCount, on a worker
// thread, and applied here when they come back. The synchronous queries count
// whatever they still need themselves; locate() never counts more than a few
// short paragraphs and says whether its line is exact.

#include "editor/BackgroundLineCount.h"
#include "editor/RowCounter.h"

#include <QObject>
#include <QString>

#include <climits>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QTextBlock;
class QTextDocument;

namespace editor {

class DisplayLines : public QObject
{
    Q_OBJECT

public:
    static constexpr int LineTextLimit = 4096;

    explicit DisplayLines(QPlainTextEdit *edit);
    ~DisplayLines() override;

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

    struct Location {
        int line = 0;   // display line, from 0; an estimate unless exact
        int column = 0; // characters before `position` on its display line
        bool exact = true;
    };
    // Where `position` is, without waiting for the background count: the
    // column is always exact; the line is exact once the rows of every block
    // before it are known, and an estimate until then.
    Location locate(int position);

    bool isComplete() const { return m_unknown == 0; }
    // The member is typing: the background count sends no new work for a
    // moment, so that its layouts do not contend with the keys' repaints.
    void holdForTyping();
    // Counts every row that is still unknown, here and now.
    void completeNow();

    // Bumped by every change of text, geometry or counted rows; a new
    // geometry is noticed here.
    quint64 revision();

signals:
    // Rows counted in the background have been applied, or the text or the
    // geometry changed: what locate() says may have changed.
    void progressed();
    // Every row is known.
    void completed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    using Geometry = RowCounter::Geometry;

private:
    Geometry currentGeometry() const;
    void checkGeometry();
    // Forgets every count. With the geometry counted before, the guesses of
    // the rows start from the rows it had; otherwise from the text's length.
    void resetAll(const Geometry *before = nullptr);
    // Rows a paragraph of `length` characters is expected to take.
    float guessRows(int length) const;
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    RowCounter &counter();
    std::vector<int> cachedRowStarts(const QTextBlock &block);
    // Rows of a block from the editor's own layout, when that layout holds
    // the block's present text at the present width; -1 otherwise.
    int shownRows(int blockNumber, const QTextBlock &block) const;
    void setRows(int blockNumber, int rows);
    // Makes the rows before block `blockNumber` known, counting unknown ones
    // here; with a budget, gives up (false) rather than lay out more than
    // `charBudget` characters. Stops early once the known rows reach past
    // display line `pastLine`.
    bool extendPrefixTo(int blockNumber, qsizetype charBudget = -1, int pastLine = INT_MAX);
    // Makes the prefix reach past display line `line`, or the end; returns the
    // block holding it or -1.
    int blockOfLine(int line);
    // The known rows before the first uncounted block plus the guesses for
    // the blocks from there to `blockNumber`.
    int estimateRowsBefore(int blockNumber);

    // A pass of the background count: rows the editor's layout already holds
    // are taken from there, the blocks still unknown are sent to the worker,
    // and listeners hear of what changed.
    void countPass();
    void takeEditedRows();
    // Sends the next unknown blocks as a job; false when none is left.
    bool sendJob();
    void takeCountedRows(bool current, const std::vector<int> &blocks, const std::vector<int> &rows);

    QPlainTextEdit *m_edit;
    QTextDocument *m_document;
    Geometry m_geometry;
    std::unique_ptr<RowCounter> m_counter; // the GUI thread's own, for m_geometry
    std::vector<int> m_rows;               // per block; Unknown or InFlight while not counted
    std::vector<int> m_prefix;             // m_prefix[i]: rows before block i, valid up to m_prefixValid
    int m_prefixValid = 0;
    // Rows expected of each block until it is counted, and their prefix sum,
    // valid up to m_guessPrefixValid.
    std::vector<float> m_guess;
    std::vector<int> m_lengths; // per block, its characters without the break
    std::vector<double> m_guessPrefix;
    int m_guessPrefixValid = 0;
    qreal m_charsPerRow = 0; // average characters on a full row
    int m_unknown = 0;       // blocks whose rows are not counted
    quint64 m_revision = 0;
    quint64 m_announcedRevision = 0;

    BackgroundLineCount m_count;
    int m_scan = 0; // no block before this one waits to be sent

    // The rows of the block asked for last: the caret's block is asked for
    // again and again while the member types in it. Emptied by every edit and
    // every change of width, font or wrapping.
    struct CachedRows {
        int blockNumber = -1;
        std::vector<int> starts;
    };
    CachedRows m_cached;
    // The blocks of the last edit, until the next pass over the counts.
    struct EditedBlocks {
        int first = -1;
        int last = -1;
    };
    EditedBlocks m_edited;
    // Until the editor has taken an edit in, the layouts of the blocks from
    // the edit on may still be those of their old text; -1 when none.
    int m_staleFrom = -1;
};

} // namespace editor
