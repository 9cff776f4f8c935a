/*
 * Answers line queries by keeping a row count for each text block in m_rows and the running sums
 * in m_prefix, which hold up to index m_prefixValid. A query first compares the geometry, since a
 * changed one discards the counts, then extends the sums as far as it needs and finds the block by
 * number or binary search. An edit replaces the counts of the blocks it touched and cuts the valid
 * sums back to the first of them. A timer goes on extending the sums in short slices until they
 * span the document.
 */
#include "platform/DisplayLines.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace platform {

namespace {

// Idle-time counting works in slices this long, so typing stays responsive.
constexpr int IdleSliceMs = 8;

// Characters whose width alone decides the row: no tabs or controls, no
// combining marks or surrogates, whose placement depends on their neighbours.
bool isPlainWidthChar(char16_t ch)
{
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || ch == 0xAD)
        return false;
    if (ch >= 0x0300 && ch < 0x0370)
        return false;
    return ch < 0xD800 || ch > 0xDFFF;
}

} // namespace

// The document is taken once, here, so the editor must keep using it while this object lives. The
// geometry has to be set before resetAll(), which reads its wrap flag.
DisplayLines::DisplayLines(QPlainTextEdit *edit)
    : QObject(edit)
    , m_edit(edit)
    , m_document(edit->document())
{
    m_idleFill.setSingleShot(true);
    m_idleFill.setInterval(0);
    connect(&m_idleFill, &QTimer::timeout, this, &DisplayLines::fillInIdleTime);
    connect(m_document, &QTextDocument::contentsChange, this, &DisplayLines::onContentsChange);
    m_geometry = currentGeometry();
    resetAll();
}

DisplayLines::Geometry DisplayLines::currentGeometry() const
{
    Geometry geometry;
    geometry.option = m_document->defaultTextOption();
    geometry.wrap = geometry.option.wrapMode() != QTextOption::NoWrap;
    geometry.font = m_document->defaultFont();
    // Without wrapping the width stays 0, so resizing the editor leaves the geometry equal and
    // causes no recount. With wrapping, a viewport of 400 and a margin of 4 give 392.
    if (geometry.wrap) {
        // The editor lays its text out to the width of its viewport.
        qreal width = m_edit->viewport()->width();
        // The editor lays out with no limit when it has no width yet.
        if (width <= 0)
            width = qreal(INT_MAX);
        geometry.width = width - 2 * m_document->documentMargin();
    }
    return geometry;
}

void DisplayLines::checkGeometry()
{
    Geometry geometry = currentGeometry();
    if (geometry == m_geometry)
        return;
    // Advances depend on the font alone, so a mere change of width keeps them. The comparison must
    // come before the move overwrites the old font.
    const bool fontChanged = geometry.font != m_geometry.font;
    m_geometry = std::move(geometry);
    if (fontChanged)
        m_advances.clear();
    resetAll();
}

void DisplayLines::resetAll()
{
    m_cached = {};
    m_rows.assign(std::size_t(m_document->blockCount()), -1);
    m_prefix.assign(m_rows.size() + 1, 0);
    m_prefixValid = 0;
    if (!m_geometry.wrap)
        std::fill(m_rows.begin(), m_rows.end(), 1);
    m_idleFill.start();
}

// Swaps the counts of the touched blocks for fresh ones. Blocks after the edit keep theirs, so the
// old number of the last touched block follows from the change in block count: pasting two line
// breaks into block 4 of 10 gives lastNew 6 and lastOld 6 - 2 = 4, so one count goes and three
// come.
void DisplayLines::onContentsChange(int position, int, int charsAdded)
{
    m_cached = {};
    const int newCount = m_document->blockCount();
    const int oldCount = int(m_rows.size());
    const QTextBlock firstBlock = m_document->findBlock(position);
    QTextBlock lastBlock = m_document->findBlock(position + charsAdded);
    if (!lastBlock.isValid())
        lastBlock = m_document->lastBlock();
    const int first = firstBlock.isValid() ? firstBlock.blockNumber() : -1;
    const int lastNew = lastBlock.blockNumber();
    const int lastOld = lastNew - (newCount - oldCount);
    // Numbers that do not match the stored counts would make the erase run outside m_rows, so
    // everything is recounted. A lastOld of first - 1 is allowed and erases nothing.
    if (first < 0 || lastNew < first || lastOld < first - 1 || lastOld >= oldCount) {
        resetAll();
        return;
    }
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + lastOld + 1);
    m_rows.insert(m_rows.begin() + first, std::size_t(lastNew - first + 1), m_geometry.wrap ? -1 : 1);
    m_prefix.resize(m_rows.size() + 1);
    // m_prefix[first] sums only blocks before the edit and still holds; the sums after it are
    // stale until extendPrefixTo() rewrites them.
    m_prefixValid = std::min(m_prefixValid, first);
    if (!m_idleFill.isActive() && !isComplete())
        m_idleFill.start();
}

// False means only that the quick sum cannot settle the matter; layoutRows() then decides. Each
// advance is measured at its first use and looked up afterwards.
bool DisplayLines::fitsOnOneRow(const QString &text)
{
    if (m_advances.empty())
        m_advances.assign(0x10000, -1.0f);
    QFontMetricsF metrics(m_geometry.font);
    double width = 0;
    for (QChar qch : text) {
        const char16_t ch = qch.unicode();
        if (!isPlainWidthChar(ch))
            return false;
        float &advance = m_advances[ch];
        if (advance < 0)
            advance = float(metrics.horizontalAdvance(qch));
        width += advance;
    }
    // A pixel of slack keeps rounding in shaping from ever making us wrong.
    return width + 1.0 <= m_geometry.width;
}

std::vector<int> DisplayLines::layoutRows(const QString &text) const
{
    QTextLayout layout(text, m_geometry.font);
    layout.setCacheEnabled(false);
    layout.setTextOption(m_geometry.option);
    std::vector<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(m_geometry.width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    // Every block needs at least one row, because the search in blockOfLine() relies on sums that
    // strictly rise.
    if (starts.empty())
        starts.push_back(0);
    return starts;
}

int DisplayLines::rowsOf(const QTextBlock &block)
{
    if (!m_geometry.wrap)
        return 1;
    return int(cachedRowStarts(block).size());
}

std::vector<int> DisplayLines::rowStarts(const QTextBlock &block)
{
    checkGeometry();
    return cachedRowStarts(block);
}

// Skips the geometry check that rowStarts() makes: extendPrefixTo() gets here from inside its
// loop, where a reset would replace the vectors it is filling.
std::vector<int> DisplayLines::cachedRowStarts(const QTextBlock &block)
{
    if (!m_geometry.wrap)
        return {0};
    if (m_cached.blockNumber == block.blockNumber())
        return m_cached.starts;
    std::vector<int> starts;
    if (const QTextLayout *own = block.layout(); own && own->lineCount() > 0) {
        // The editor has laid this block out for the current width already.
        for (int i = 0; i < own->lineCount(); ++i)
            starts.push_back(own->lineAt(i).textStart());
    } else {
        const QString text = block.text();
        starts = text.isEmpty() || fitsOnOneRow(text) ? std::vector<int>{0} : layoutRows(text);
    }
    m_cached = {block.blockNumber(), starts};
    return starts;
}

// Counts already known are reused. m_prefixValid moves on with each block, so a caller can stop
// between chunks and resume later.
void DisplayLines::extendPrefixTo(int blockNumber)
{
    blockNumber = std::min(blockNumber, int(m_rows.size()));
    if (m_prefixValid >= blockNumber)
        return;
    QTextBlock block = m_document->findBlockByNumber(m_prefixValid);
    for (int i = m_prefixValid; i < blockNumber && block.isValid(); ++i, block = block.next()) {
        if (m_rows[std::size_t(i)] < 0)
            m_rows[std::size_t(i)] = rowsOf(block);
        m_prefix[std::size_t(i) + 1] = m_prefix[std::size_t(i)] + m_rows[std::size_t(i)];
        m_prefixValid = i + 1;
    }
}

int DisplayLines::rowsBefore(const QTextBlock &block)
{
    checkGeometry();
    extendPrefixTo(block.blockNumber());
    return m_prefix[std::size_t(block.blockNumber())];
}

int DisplayLines::blockOfLine(int line)
{
    if (line < 0)
        return -1;
    const int blockCount = int(m_rows.size());
    // Grow the known prefix until it reaches past `line`.
    while (m_prefixValid < blockCount && m_prefix[std::size_t(m_prefixValid)] <= line)
        extendPrefixTo(std::min(blockCount, m_prefixValid + 256));
    const auto begin = m_prefix.begin();
    const auto end = begin + m_prefixValid + 1;
    const auto after = std::upper_bound(begin, end, line);
    if (after == end)
        return -1;
    return int(after - begin) - 1;
}

int DisplayLines::lineCount()
{
    checkGeometry();
    extendPrefixTo(int(m_rows.size()));
    int count = m_prefix.back();
    // The length of a block includes its separator, so 1 means empty. Two lines that both end in a
    // break make three blocks and count as 2; an empty document counts as 0.
    if (m_document->lastBlock().length() <= 1)
        --count;
    return count;
}

int DisplayLines::lineFromChar(int position)
{
    checkGeometry();
    position = std::clamp(position, 0, std::max(0, m_document->characterCount() - 1));
    const QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        return 0;
    const int before = rowsBefore(block);
    // rowsBefore() may leave this block's own count unknown. It can be filled in without moving
    // m_prefixValid, as extendPrefixTo() picks it up later.
    int &rows = m_rows[std::size_t(block.blockNumber())];
    if (rows < 0)
        rows = rowsOf(block);
    if (rows == 1)
        return before;
    const std::vector<int> starts = rowStarts(block);
    const int offset = position - block.position();
    // With starts 0, 10, 20, offset 10 gives 2 - 1 = 1: a position at a wrap belongs to the row
    // that begins there.
    const auto row = std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1;
    return before + int(std::max<std::ptrdiff_t>(row, 0));
}

int DisplayLines::lineIndex(int line)
{
    checkGeometry();
    const int blockNumber = blockOfLine(line);
    if (blockNumber < 0)
        return -1;
    const QTextBlock block = m_document->findBlockByNumber(blockNumber);
    const int row = line - m_prefix[std::size_t(blockNumber)];
    if (row == 0)
        return block.position();
    return block.position() + rowStarts(block)[std::size_t(row)];
}

QString DisplayLines::lineText(int line, int limit)
{
    checkGeometry();
    const int blockNumber = blockOfLine(line);
    if (blockNumber < 0)
        return {};
    const QTextBlock block = m_document->findBlockByNumber(blockNumber);
    const QString text = block.text();
    const std::size_t row = std::size_t(line - m_prefix[std::size_t(blockNumber)]);
    if (m_rows[std::size_t(blockNumber)] == 1)
        return text.left(limit);
    const std::vector<int> starts = rowStarts(block);
    const int start = starts[row];
    const int end = row + 1 < starts.size() ? starts[row + 1] : int(text.size());
    return text.mid(start, std::min(end - start, limit));
}

bool DisplayLines::prepareFor(int position, int budgetMs)
{
    checkGeometry();
    const QTextBlock block = m_document->findBlock(std::max(0, position));
    const int target = block.isValid() ? block.blockNumber() : int(m_rows.size());
    QElapsedTimer clock;
    clock.start();
    // The clock is read between chunks of 64 blocks, so the last chunk may overrun the budget. A
    // budget of 0 counts nothing and just reports.
    while (m_prefixValid < target && clock.elapsed() < budgetMs)
        extendPrefixTo(std::min(target, m_prefixValid + 64));
    return m_prefixValid >= target;
}

// Emits completed() even when nothing was left to count, and an idle timer still pending emits it
// again, so receivers must accept repeats.
void DisplayLines::completeNow()
{
    checkGeometry();
    extendPrefixTo(int(m_rows.size()));
    emit completed();
}

void DisplayLines::fillInIdleTime()
{
    checkGeometry();
    QElapsedTimer clock;
    clock.start();
    const int blockCount = int(m_rows.size());
    while (m_prefixValid < blockCount && clock.elapsed() < IdleSliceMs)
        extendPrefixTo(std::min(blockCount, m_prefixValid + 512));
    // The timer is single-shot, so an unfinished slice has to start it again; the event loop
    // handles input in between.
    if (isComplete())
        emit completed();
    else
        m_idleFill.start();
}

} // namespace platform
