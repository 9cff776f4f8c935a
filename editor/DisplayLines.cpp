#include "editor/DisplayLines.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace editor {

namespace {

constexpr int Unknown = -1;  // rows not counted
constexpr int InFlight = -2; // rows being counted by a worker

// An edit of more blocks than this leaves them to the workers.
constexpr int EditedBlocksLimit = 32;

// What locate() lays out itself before it settles for an estimate: about a
// millisecond of shaping.
constexpr qsizetype LocateCharBudget = 8192;

// Replaces `removed` entries at `first` with `with`, moving the entries
// after them only when the count changes: a key in the first paragraph of
// a long page then touches only that paragraph's entries.
template <typename T>
void splice(std::vector<T> &v, std::size_t first, std::size_t removed, const std::vector<T> &with)
{
    const std::size_t common = std::min(removed, with.size());
    std::copy_n(with.begin(), common, v.begin() + std::ptrdiff_t(first));
    const auto at = v.begin() + std::ptrdiff_t(first + common);
    if (with.size() > removed)
        v.insert(at, with.begin() + std::ptrdiff_t(common), with.end());
    else
        v.erase(at, at + std::ptrdiff_t(removed - common));
}

} // namespace

DisplayLines::DisplayLines(QPlainTextEdit *edit)
    : QObject(edit)
    , m_edit(edit)
    , m_document(edit->document())
{
    connect(&m_count, &BackgroundLineCount::passDue, this, &DisplayLines::countPass);
    connect(&m_count, &BackgroundLineCount::returned, this, &DisplayLines::takeCountedRows);
    connect(m_document, &QTextDocument::contentsChange, this, &DisplayLines::onContentsChange);
    // Reported once the document's layout has taken the change in: before
    // that, the edited blocks' layouts are those of their old text.
    connect(m_document, &QTextDocument::contentsChanged, this, [this] { m_staleFrom = -1; });
    // A new width, font or wrap mode recounts everything, whether or not
    // anything asks: the editor relays its text out after each.
    edit->installEventFilter(this);
    edit->viewport()->installEventFilter(this);
    if (QAbstractTextDocumentLayout *layout = m_document->documentLayout())
        connect(layout, &QAbstractTextDocumentLayout::update, &m_count, &BackgroundLineCount::schedulePass);
    m_geometry = currentGeometry();
    resetAll();
}

DisplayLines::~DisplayLines() = default;

bool DisplayLines::eventFilter(QObject *watched, QEvent *event)
{
    // The only other object watched is the viewport; it is not asked for,
    // since this also runs while the editor is being destroyed.
    if ((event->type() == QEvent::FontChange && watched == m_edit)
        || (event->type() == QEvent::Resize && watched != m_edit))
        m_count.schedulePass();
    return QObject::eventFilter(watched, event);
}

DisplayLines::Geometry DisplayLines::currentGeometry() const
{
    Geometry geometry;
    geometry.option = m_document->defaultTextOption();
    geometry.wrap = geometry.option.wrapMode() != QTextOption::NoWrap;
    geometry.font = m_document->defaultFont();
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
    const bool sameBlocks = int(m_rows.size()) == m_document->blockCount();
    if (geometry == m_geometry && sameBlocks)
        return;
    const Geometry before = std::exchange(m_geometry, std::move(geometry));
    resetAll(sameBlocks ? &before : nullptr);
}

namespace {

qreal charsPerRow(const DisplayLines::Geometry &geometry)
{
    const qreal charWidth = QFontMetricsF(geometry.font).averageCharWidth();
    return charWidth > 0 ? std::max<qreal>(1, geometry.width / charWidth) : 1;
}

} // namespace

float DisplayLines::guessRows(int length) const
{
    if (!m_geometry.wrap || length <= m_charsPerRow)
        return 1;
    // The last row is half full on average.
    return float(length / m_charsPerRow + 0.5);
}

void DisplayLines::resetAll(const Geometry *before)
{
    // Jobs still out are of the old text or geometry: the worker stops at
    // its next paragraph, and what comes back is dropped.
    m_count.restart();
    m_counter.reset();
    m_cached = {};
    const int blockCount = m_document->blockCount();
    m_charsPerRow = m_geometry.wrap ? charsPerRow(m_geometry) : 0;
    // What the rows will be, until they are counted: a paragraph that took r
    // rows takes about r times the old row over the new one; one that fitted
    // on a row and may not fit now, and text that was not wrapped at all, is
    // guessed from its length.
    m_guess.resize(std::size_t(blockCount), 1.0f);
    // The paragraphs' lengths follow the edits, so a new width reads them
    // here rather than walking the whole document again.
    if (int(m_lengths.size()) != blockCount) {
        m_lengths.assign(std::size_t(blockCount), 0);
        QTextBlock block = m_document->begin();
        for (std::size_t i = 0; i < std::size_t(blockCount) && block.isValid(); ++i, block = block.next())
            m_lengths[i] = block.length() - 1;
        m_lengths.shrink_to_fit();
    }
    if (m_geometry.wrap) {
        const bool rowsBefore = before && before->wrap && int(m_rows.size()) == blockCount;
        const qreal scale = rowsBefore ? charsPerRow(*before) / m_charsPerRow : 0;
        for (std::size_t i = 0; i < std::size_t(blockCount); ++i) {
            const float rows = rowsBefore ? (m_rows[i] >= 0 ? float(m_rows[i]) : m_guess[i]) : 0;
            if (rows > 1.0f)
                m_guess[i] = std::max(1.0f, float((rows - 0.5) * scale + 0.5));
            else if (!rowsBefore || scale > 1)
                m_guess[i] = guessRows(m_lengths[i]);
            else
                m_guess[i] = 1.0f;
        }
    } else {
        std::fill(m_guess.begin(), m_guess.end(), 1.0f);
    }
    m_guess.shrink_to_fit();
    m_guessPrefix.assign(m_guess.size() + 1, 0);
    m_guessPrefix.shrink_to_fit();
    m_guessPrefixValid = 0;
    m_rows.assign(std::size_t(blockCount), m_geometry.wrap ? Unknown : 1);
    m_rows.shrink_to_fit();
    m_prefix.assign(m_rows.size() + 1, 0);
    m_prefix.shrink_to_fit();
    m_prefixValid = 0;
    m_unknown = m_geometry.wrap ? blockCount : 0;
    m_scan = 0;
    m_edited = {};
    ++m_revision;
    m_count.schedulePass();
}

void DisplayLines::onContentsChange(int position, int, int charsAdded)
{
    m_cached = {};
    ++m_revision;
    const int newCount = m_document->blockCount();
    const int oldCount = int(m_rows.size());
    const QTextBlock firstBlock = m_document->findBlock(position);
    QTextBlock lastBlock = m_document->findBlock(position + charsAdded);
    if (!lastBlock.isValid())
        lastBlock = m_document->lastBlock();
    const int first = firstBlock.isValid() ? firstBlock.blockNumber() : -1;
    const int lastNew = lastBlock.blockNumber();
    const int lastOld = lastNew - (newCount - oldCount);
    m_staleFrom = std::max(first, 0);
    if (first < 0 || lastNew < first || lastOld < first - 1 || lastOld >= oldCount) {
        m_lengths.clear();
        resetAll();
        return;
    }
    const std::size_t removed = std::size_t(lastOld - first + 1);
    m_unknown -= int(std::count_if(m_rows.begin() + first, m_rows.begin() + first + std::ptrdiff_t(removed),
                                   [](int rows) { return rows < 0; }));
    const int added = lastNew - first + 1;
    const std::vector<int> rows(std::size_t(added), m_geometry.wrap ? Unknown : 1);
    splice(m_rows, std::size_t(first), removed, rows);
    if (m_geometry.wrap)
        m_unknown += added;
    m_prefix.resize(m_rows.size() + 1);
    m_prefixValid = std::min(m_prefixValid, first);
    std::vector<int> lengths;
    std::vector<float> guesses;
    lengths.reserve(std::size_t(added));
    guesses.reserve(std::size_t(added));
    for (QTextBlock block = firstBlock; int(guesses.size()) < added && block.isValid(); block = block.next()) {
        lengths.push_back(block.length() - 1);
        guesses.push_back(guessRows(lengths.back()));
    }
    lengths.resize(std::size_t(added), 0);
    guesses.resize(std::size_t(added), 1.0f);
    if (m_lengths.size() == std::size_t(oldCount))
        splice(m_lengths, std::size_t(first), removed, lengths);
    else
        m_lengths.clear();
    splice(m_guess, std::size_t(first), removed, guesses);
    m_guessPrefix.resize(m_guess.size() + 1);
    m_guessPrefixValid = std::min(m_guessPrefixValid, first);
    m_scan = std::min(m_scan, first);
    // The editor lays these blocks out again before the next event.
    m_edited = {first, std::min(lastNew, first + EditedBlocksLimit - 1)};
    m_count.noteEdit(first, lastOld, lastNew);
    if (m_unknown > 0)
        m_count.schedulePass();
}

RowCounter &DisplayLines::counter()
{
    if (!m_counter)
        m_counter = std::make_unique<RowCounter>(m_geometry);
    return *m_counter;
}

std::vector<int> DisplayLines::rowStarts(const QTextBlock &block)
{
    checkGeometry();
    return cachedRowStarts(block);
}

std::vector<int> DisplayLines::cachedRowStarts(const QTextBlock &block)
{
    if (!m_geometry.wrap)
        return {0};
    if (m_cached.blockNumber == block.blockNumber())
        return m_cached.starts;
    std::vector<int> starts;
    if (shownRows(block.blockNumber(), block) > 0) {
        // The editor has laid this block out for the current width already.
        const QTextLayout *own = block.layout();
        for (int i = 0; i < own->lineCount(); ++i)
            starts.push_back(own->lineAt(i).textStart());
    } else {
        starts = counter().rowStarts(block.text());
    }
    m_cached = {block.blockNumber(), starts};
    return starts;
}

int DisplayLines::shownRows(int blockNumber, const QTextBlock &block) const
{
    if (m_staleFrom >= 0 && blockNumber >= m_staleFrom)
        return -1;
    const QTextLayout *own = block.layout();
    if (!own || own->lineCount() == 0)
        return -1;
    // A layout made before a new width took effect is not the one shown.
    if (m_geometry.wrap && own->lineAt(0).width() != m_geometry.width)
        return -1;
    return own->lineCount();
}

void DisplayLines::setRows(int blockNumber, int rows)
{
    int &slot = m_rows[std::size_t(blockNumber)];
    if (slot < 0)
        --m_unknown;
    slot = rows;
}

bool DisplayLines::extendPrefixTo(int blockNumber, qsizetype charBudget, int pastLine)
{
    blockNumber = std::min(blockNumber, int(m_rows.size()));
    // Rows already known cost a sum each; they also make the estimate better.
    for (std::size_t i = std::size_t(m_prefixValid); int(i) < blockNumber && m_rows[i] >= 0; ++i) {
        m_prefix[i + 1] = m_prefix[i] + m_rows[i];
        m_prefixValid = int(i) + 1;
    }
    if (m_prefixValid >= blockNumber)
        return true;
    // Block i, found from the block asked for before it when that was i - 1.
    QTextBlock block;
    const auto blockAt = [&](int i) {
        block = block.isValid() && block.blockNumber() == i - 1 ? block.next() : m_document->findBlockByNumber(i);
        return block;
    };
    if (charBudget >= 0) {
        // Nothing is laid out unless all that is missing fits the budget.
        qsizetype missing = 0;
        for (int i = m_prefixValid; i < blockNumber; ++i) {
            if (m_rows[std::size_t(i)] < 0 && (missing += blockAt(i).length()) > charBudget)
                return false;
        }
    }
    bool counted = false;
    for (int i = m_prefixValid; i < blockNumber; ++i) {
        int rows = m_rows[std::size_t(i)];
        if (rows < 0) {
            // The blocks on screen are laid out by the editor already: after
            // a new width the page's end rule asks for the first of them.
            rows = shownRows(i, blockAt(i));
            if (rows < 0)
                rows = counter().rows(block.text());
            setRows(i, rows);
            counted = true;
        }
        m_prefix[std::size_t(i) + 1] = m_prefix[std::size_t(i)] + rows;
        m_prefixValid = i + 1;
        if (m_prefix[std::size_t(i) + 1] > pastLine)
            break;
    }
    if (counted) {
        // Rows counted here are news to the listeners as much as a worker's.
        ++m_revision;
        m_count.schedulePass();
    }
    return m_prefixValid >= blockNumber;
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
    // Grow the known prefix until it reaches past `line`: every block has a
    // row at least, so no more blocks are asked for than that can take, and
    // the count stops at the block holding the line. The page's end rule asks
    // for line 31 after each new width.
    while (m_prefixValid < blockCount && m_prefix[std::size_t(m_prefixValid)] <= line) {
        const int rowsMissing = line - m_prefix[std::size_t(m_prefixValid)] + 1;
        extendPrefixTo(int(std::min<qint64>(blockCount, qint64(m_prefixValid) + rowsMissing)), -1, line);
    }
    const auto begin = m_prefix.begin();
    const auto end = begin + m_prefixValid + 1;
    const auto after = std::upper_bound(begin, end, line);
    if (after == end)
        return -1;
    return int(after - begin) - 1;
}

int DisplayLines::estimateRowsBefore(int blockNumber)
{
    for (int i = m_guessPrefixValid; i < blockNumber; ++i)
        m_guessPrefix[std::size_t(i) + 1] = m_guessPrefix[std::size_t(i)] + m_guess[std::size_t(i)];
    m_guessPrefixValid = std::max(m_guessPrefixValid, blockNumber);
    const double guessed = m_guessPrefix[std::size_t(blockNumber)] - m_guessPrefix[std::size_t(m_prefixValid)];
    return m_prefix[std::size_t(m_prefixValid)] + int(std::lround(std::max(0.0, guessed)));
}

int DisplayLines::lineCount()
{
    checkGeometry();
    extendPrefixTo(int(m_rows.size()));
    int count = m_prefix.back();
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
    if (m_rows[std::size_t(block.blockNumber())] == 1)
        return before;
    const std::vector<int> starts = cachedRowStarts(block);
    const int offset = position - block.position();
    const auto row = std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1;
    return before + int(std::max<std::ptrdiff_t>(row, 0));
}

DisplayLines::Location DisplayLines::locate(int position)
{
    checkGeometry();
    position = std::clamp(position, 0, std::max(0, m_document->characterCount() - 1));
    const QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        return {};
    const int offset = position - block.position();
    const std::vector<int> starts = cachedRowStarts(block);
    const auto row = std::max<std::ptrdiff_t>(
        std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1, 0);
    Location location;
    location.column = offset - starts[std::size_t(row)];
    const int blockNumber = block.blockNumber();
    location.exact = extendPrefixTo(blockNumber, LocateCharBudget);
    location.line = int(row) + (location.exact ? m_prefix[std::size_t(blockNumber)] : estimateRowsBefore(blockNumber));
    return location;
}

int DisplayLines::lineIndex(int line)
{
    checkGeometry();
    const int blockNumber = blockOfLine(line);
    if (blockNumber < 0)
        return -1;
    const QTextBlock block = m_document->findBlockByNumber(blockNumber);
    const std::size_t row = std::size_t(line - m_prefix[std::size_t(blockNumber)]);
    if (row == 0)
        return block.position();
    // The count and the block's layout agree; should they ever not, a row
    // that the layout lacks reads as the end of the block, never past its rows.
    const std::vector<int> starts = cachedRowStarts(block);
    return block.position() + (row < starts.size() ? starts[row] : block.length() - 1);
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
    const std::vector<int> starts = cachedRowStarts(block);
    // A row that the block's layout lacks is empty, whatever the count says.
    if (row >= starts.size())
        return {};
    const int start = std::clamp(starts[row], 0, int(text.size()));
    const int end = row + 1 < starts.size() ? std::clamp(starts[row + 1], start, int(text.size())) : int(text.size());
    return text.mid(start, std::min(end - start, std::max(limit, 0)));
}

quint64 DisplayLines::revision()
{
    checkGeometry();
    return m_revision;
}

void DisplayLines::completeNow()
{
    checkGeometry();
    extendPrefixTo(int(m_rows.size()));
    emit completed();
}

void DisplayLines::holdForTyping()
{
    m_count.holdForTyping();
}

void DisplayLines::countPass()
{
    checkGeometry();
    takeEditedRows();
    for (int jobs = m_unknown > 0 ? m_count.jobsWanted() : 0; jobs > 0 && m_unknown > 0; --jobs) {
        if (!sendJob())
            break;
    }
    // Listeners hear of new rows, edits and resets once per pass, not once
    // per query that noticed them.
    if (m_announcedRevision != m_revision) {
        m_announcedRevision = m_revision;
        emit progressed();
    }
}

void DisplayLines::takeEditedRows()
{
    // A block the member just edited is laid out by the editor already: its
    // rows are read from there rather than counted again on a worker, which
    // would contend with the repaint for the font database.
    if (m_geometry.wrap && m_edited.first >= 0 && m_edited.last < int(m_rows.size())) {
        QTextBlock block = m_document->findBlockByNumber(m_edited.first);
        for (int i = m_edited.first; i <= m_edited.last && block.isValid(); ++i, block = block.next()) {
            if (m_rows[std::size_t(i)] != Unknown)
                continue;
            if (const int rows = shownRows(i, block); rows > 0) {
                setRows(i, rows);
                ++m_revision;
            }
        }
    }
    m_edited = {};
}

bool DisplayLines::sendJob()
{
    const int blockCount = int(m_rows.size());
    while (m_scan < blockCount && m_rows[std::size_t(m_scan)] != Unknown)
        ++m_scan;
    if (m_scan >= blockCount)
        return false;
    std::vector<int> blocks;
    qsizetype chars = 0;
    const QTextBlock first = m_document->findBlockByNumber(m_scan);
    QTextBlock block = first;
    for (int i = m_scan; i < blockCount && block.isValid(); ++i, block = block.next()) {
        m_scan = i + 1;
        if (m_rows[std::size_t(i)] != Unknown)
            continue;
        blocks.push_back(i);
        m_rows[std::size_t(i)] = InFlight;
        chars += block.length();
        if (chars >= BackgroundLineCount::JobChars || int(blocks.size()) >= BackgroundLineCount::JobBlocks)
            break;
    }
    m_count.send(first, std::move(blocks), chars, m_geometry);
    return true;
}

void DisplayLines::takeCountedRows(bool current, const std::vector<int> &blocks, const std::vector<int> &rows)
{
    if (current) {
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            const int index = blocks[k];
            if (index >= 0 && index < int(m_rows.size()) && m_rows[std::size_t(index)] == InFlight)
                setRows(index, rows[k]);
        }
        ++m_revision;
    }
    countPass();
    if (isComplete())
        emit completed();
}

} // namespace editor
