#include "editor/ColoringEditor.h"

#include "editor/CaretReport.h"
#include "editor/ColoringEditorAccessible.h"
#include "editor/SpellChecker.h"
#include "editor/SteadyScrollBar.h"
#include "markup/Cp1251.h"
#include "platform/Cp1251Text.h"
#include "editor/DisplayLines.h"
#include "platform/ErrorBox.h"
#include "platform/MenuShortcuts.h"
#include "editor/ServerReadFence.h"
#include "platform/StatusPanels.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <utility>

namespace editor {

namespace {

QColor toQColor(Color color)
{
    return QColor(color.red, color.green, color.blue);
}

// The colours of the page the tag colours were chosen for: black text on
// white, selected text white on blue, focused or not.
struct PageColor {
    QPalette::ColorRole role;
    QColor color;
};
const PageColor PageColors[] = {
    {QPalette::Base, QColor(255, 255, 255)},
    {QPalette::Text, QColor(0, 0, 0)},
    {QPalette::Highlight, QColor(0, 120, 215)},
    {QPalette::HighlightedText, QColor(255, 255, 255)},
};

const QColor MisspellingColor(255, 0, 0);
// Grey: no tag is drawn in grey, so the rule is never taken for one.
const QColor PageEndRuleColor(150, 150, 150);
const QString PageEndToolTip = QStringLiteral("Строки ниже не войдут в страницу");

// The tags of a paragraph, found once per revision of its text.
class SpellBlockData : public QTextBlockUserData
{
public:
    int revision = -1;
    std::vector<TextSpan> tags;
};

// A keyword's underline and the spelling wave lie a fixed distance below
// their row's top, which in a small font is below the row.
constexpr int MarksBottom = UnderlineOffset + 3;

// A red wave under characters of a row, in the lowest pixels of the row but
// below the keyword underline, so both stay visible.
struct Wave {
    qreal left = 0;
    qreal right = 0;
    qreal rowTop = 0;
    qreal rowHeight = 0;
};

// The resolution the painter's font is sized for.
qreal primaryScreenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Dots of a wave or an underline, drawn with one call: point by point, each
// went through the painter's state and the paint engine on its own.
using Dots = QVarLengthArray<QPoint, 512>;

void addWave(Dots &dots, const Wave &wave)
{
    const int top = int(std::floor(wave.rowTop)) + std::max(UnderlineOffset + 1, int(std::ceil(wave.rowHeight)) - 2);
    const int left = int(std::lround(wave.left));
    const int right = int(std::lround(wave.right));
    // Two pixels high, up and down every two pixels, in step with the
    // viewport's columns so that neighbouring words join into one wave.
    for (int x = left; x < right; ++x)
        dots.append(QPoint(x, top + ((x / 2) % 2 == 0 ? 1 : 0)));
}

} // namespace

QString sanitizeForDocument(const QString &text)
{
    // Most texts are clean already: they are kept, not copied.
    const auto needsCleaning = [](QChar ch) {
        return ch == QLatin1Char('\r') || ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator
            || ch.unicode() == 0 || !markup::IsCp1251Encodable(ch.unicode());
    };
    if (std::none_of(text.begin(), text.end(), needsCleaning))
        return text;
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('\r')) {
            clean += QLatin1Char('\n');
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) {
            clean += QLatin1Char('\n');
        } else if (ch.unicode() != 0 && markup::IsCp1251Encodable(ch.unicode())) {
            clean += ch;
        } else {
            if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            clean += QLatin1Char(markup::Cp1251Replacement);
        }
    }
    return clean;
}

ColoringEditor::ColoringEditor(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_lines(new DisplayLines(this))
    , m_readFence(new ServerReadFence(viewport(), [this] {
        const QPointF offset = contentOffset();
        return ServerReadFence::ViewState{offset.x(), offset.y(), double(firstVisibleBlock().blockNumber()),
                                                    double(verticalScrollBar()->value())};
    }))
{
    // Screen readers get the rows as painted, not Qt's guess at them.
    ColoringEditorAccessible::install();
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SteadyScrollBar::install(this);
    // The paint fills every area it repaints with the page's colour itself,
    // so Qt does not fill it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_editorFont = font();
    keepPageColors();
    // Our own handling of a text change comes before any listener's. The
    // repaint is left to the text edit, which repaints the rows whose text
    // or place changed: each row is coloured from its own text alone. Only
    // rows lower than their marks draw outside their own area.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { m_changedEnd = position + added; });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        updateCaretPosition();
        repaintMarksBelowChange();
    });
    // Keeps the panels on the caret however it moved, key repeat included.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &ColoringEditor::updateCaretPosition);
    // A new edit by the member is what the next Undo takes back.
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] { m_nextUndoRedoes = false; });
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(500);
    connect(&m_typingPause, &QTimer::timeout, this, &ColoringEditor::endTyping);
    // The word typed last is checked once the caret leaves its paragraph
    // (Enter, a click, an arrow key), not only after the pause.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_typing && textCursor().blockNumber() != m_typedBlock)
            endTyping();
    });
    m_caretReport = new CaretReport(*m_lines, this);
    connect(m_caretReport, &CaretReport::shown, this, &ColoringEditor::caretPositionShown);
    connect(m_caretReport, &CaretReport::guessDue, this, &ColoringEditor::updateCaretPosition);
    m_rangeCheck.setSingleShot(true);
    m_rangeCheck.setInterval(0);
    connect(&m_rangeCheck, &QTimer::timeout, this, &ColoringEditor::keepScrollRangeWhole);
    // Rows counted in the background make an estimated line exact, and a new
    // width moves the caret's line.
    connect(m_lines, &DisplayLines::progressed, this, [this] { reportCaret(true); });
    connect(m_lines, &DisplayLines::completed, this, &ColoringEditor::updateCaretPosition);
}

// Holds caret updates back while an event of the editor is handled and makes
// the one update they ask for when the outermost event is done.
class CaretUpdateBatch
{
public:
    explicit CaretUpdateBatch(ColoringEditor *editor)
        : m_editor(editor)
    {
        ++m_editor->m_eventDepth;
    }
    ~CaretUpdateBatch()
    {
        if (--m_editor->m_eventDepth == 0 && m_editor->m_caretDirty) {
            m_editor->m_caretDirty = false;
            m_editor->m_caretReport->showCaretPosition(m_editor->textCursor().selectionStart());
        }
    }
    CaretUpdateBatch(const CaretUpdateBatch &) = delete;
    CaretUpdateBatch &operator=(const CaretUpdateBatch &) = delete;

private:
    ColoringEditor *m_editor;
};

void ColoringEditor::attachPositionLabel(QLabel *label, platform::StatusPanels *statusBar)
{
    m_caretReport->attach(label, statusBar);
}

QLabel *ColoringEditor::positionLabel() const
{
    return m_caretReport->label();
}

void ColoringEditor::updateCaretPosition()
{
    reportCaret(false);
}

void ColoringEditor::reportCaret(bool countProgressed)
{
    if (!m_caretReport || !m_caretReport->isAttached())
        return;
    if (m_eventDepth > 0) {
        m_caretDirty = true;
        return;
    }
    const int position = textCursor().selectionStart();
    if (countProgressed)
        m_caretReport->showCountProgress(position);
    else
        m_caretReport->showCaretPosition(position);
}

int ColoringEditor::firstVisibleLine() const
{
    const QTextBlock block = firstVisibleBlock();
    if (!block.isValid())
        return 0;
    const qreal blockTop = blockBoundingGeometry(block).translated(contentOffset()).top();
    const QTextLayout *layout = block.layout();
    int row = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (blockTop + layout->position().y() + line.y() + line.height() > 0) {
            row = i;
            break;
        }
    }
    return m_lines->rowsBefore(block) + row;
}

int ColoringEditor::visibleLineCount() const
{
    return height() / (QFontInfo(font()).pixelSize() + 2);
}

int ColoringEditor::caretLine() const
{
    return m_lines->lineFromChar(textCursor().selectionStart());
}

int ColoringEditor::caretColumn() const
{
    const int start = textCursor().selectionStart();
    return start - m_lines->lineIndex(m_lines->lineFromChar(start));
}

int ColoringEditor::lineCount() const
{
    return m_lines->lineCount();
}

QString ColoringEditor::lineText(int line) const
{
    return m_lines->lineText(line);
}

int ColoringEditor::lineFromChar(int position) const
{
    return m_lines->lineFromChar(position);
}

int ColoringEditor::lineIndex(int line) const
{
    return m_lines->lineIndex(line);
}

QFont ColoringEditor::painterFont(const QFont &editorFont)
{
    const QFontInfo info(editorFont);
    const qreal dpi = primaryScreenDpi();
    QFont painterFont;
    painterFont.setFamilies(editorFont.families().isEmpty() ? QStringList{editorFont.family()}
                                                            : editorFont.families());
    painterFont.setStyleHint(editorFont.styleHint());
    painterFont.setPointSize(std::max(1, int(std::lround(info.pixelSize() * 72.0 / dpi))));
    // Windows-1251 text needs no shaping; without it a long paragraph lays
    // out several times faster, for the editor and for the row counts alike.
    painterFont.setStyleStrategy(QFont::PreferNoShaping);
    return painterFont;
}

void ColoringEditor::setEditorFont(const QFont &font)
{
    m_editorFont = font;
    setFont(painterFont(font));
    invalidate();
    // The caret's line moves with the new rows.
    updateCaretPosition();
}

void ColoringEditor::invalidate()
{
    viewport()->update();
}

void ColoringEditor::repaintMarksBelowChange()
{
    // The text edit repaints the changed paragraphs; the marks of their
    // last row reach into the row below.
    const QTextBlock last = document()->findBlock(std::min(m_changedEnd, document()->characterCount() - 1));
    if (!last.isValid())
        return;
    const int bottom = int(std::ceil(blockBoundingGeometry(last).translated(contentOffset()).bottom()));
    // Its last row's marks reach this far below it.
    const QTextLayout *layout = last.layout();
    const qreal rowHeight = layout && layout->lineCount() > 0 ? layout->lineAt(layout->lineCount() - 1).height()
                                                             : QFontMetricsF(font()).height();
    const int overhang = MarksBottom - int(std::floor(rowHeight));
    if (bottom >= 0 && bottom < viewport()->height() && overhang > 0)
        viewport()->update(QRect(0, bottom, viewport()->width(), overhang));
}

void ColoringEditor::undoOrRedo()
{
    if (isReadOnly())
        return;
    if (m_nextUndoRedoes && document()->isRedoAvailable()) {
        redo();
        m_nextUndoRedoes = false;
    } else if (document()->isUndoAvailable()) {
        undo();
        m_nextUndoRedoes = true;
    }
}

void ColoringEditor::replaceSelection(const QString &text)
{
    QTextCursor cursor = textCursor();
    cursor.insertText(sanitizeForDocument(text));
    setTextCursor(cursor);
    document()->clearUndoRedoStacks();
    m_nextUndoRedoes = false;
}

void ColoringEditor::setText(const QString &text)
{
    setPlainText(sanitizeForDocument(text));
    m_nextUndoRedoes = false;
}

QString ColoringEditor::text() const
{
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void ColoringEditor::setMenuShortcuts(const QList<QKeySequence> &keys)
{
    m_menuShortcuts = keys;
}

bool ColoringEditor::event(QEvent *event)
{
    if (platform::declineMenuShortcut(event, m_menuShortcuts))
        return true;
    const CaretUpdateBatch batch(this);
    return QPlainTextEdit::event(event);
}

bool ColoringEditor::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (showsPageEndToolTip(help->pos())) {
            QToolTip::showText(help->globalPos(), PageEndToolTip, viewport());
            return true;
        }
    }
    const CaretUpdateBatch batch(this);
    return QPlainTextEdit::viewportEvent(event);
}

void ColoringEditor::keepPageColors()
{
    // The text area is a printed page whatever the desktop's palette: its
    // own colours, set role by role, are not replaced by a palette that the
    // application or the window takes later.
    QPalette page = palette();
    bool changed = false;
    for (const PageColor &entry : PageColors) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            if (page.color(group, entry.role) != entry.color || !page.isBrushSet(group, entry.role)) {
                page.setColor(group, entry.role, entry.color);
                changed = true;
            }
        }
    }
    if (changed)
        setPalette(page);
}

void ColoringEditor::changeEvent(QEvent *event)
{
    // A palette set on the editor itself replaces its own roles too.
    if (event->type() == QEvent::PaletteChange)
        keepPageColors();
    QPlainTextEdit::changeEvent(event);
}

std::vector<ColoringEditor::VisibleRow> ColoringEditor::visibleRows(const QRect &area) const
{
    std::vector<VisibleRow> rows;
    // Rows are laid out and drawn independently of each other, so only those
    // the repainted area touches are taken (a keystroke repaints one block).
    const int areaTop = std::max(0, area.top());
    const int areaBottom = std::min(viewport()->height(), area.bottom() + 1);
    // A row whose marks reach into the row below is drawn again when only
    // the row below is repainted.
    const auto drawnBottom = [](qreal top, qreal height) { return top + std::max<qreal>(height, MarksBottom); };
    QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingRect(block).translated(offset);
        if (block.isVisible() && bounds.bottom() + MarksBottom > areaTop) {
            const QTextLayout *layout = block.layout();
            const QPointF origin = offset + layout->position();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const qreal top = origin.y() + line.y();
                if (drawnBottom(top, line.height()) <= areaTop)
                    continue;
                if (top >= areaBottom)
                    return rows;
                rows.push_back({block, line, origin, line.textStart(), line.textLength()});
            }
        }
        offset.ry() += bounds.height();
        if (offset.y() >= areaBottom)
            break;
    }
    return rows;
}

// Draws characters [from, to) of a block with the glyphs the control itself
// laid out, so they sit exactly on its character positions.
static void drawGlyphs(QPainter &painter, const QTextLine &line, QPointF origin, int from, int to)
{
    const QList<QGlyphRun> runs = line.glyphRuns(from, to - from);
    for (const QGlyphRun &run : runs)
        painter.drawGlyphRun(origin, run);
}

namespace {

// The glyphs the control laid out for one row, read once. Every query of a
// text line walks the line's text item from its start, which in a long
// paragraph is far behind a late row; a row with one glyph per character,
// left to right, is therefore read once and cut into runs here. Such is
// every row of this editor's text (Windows-1251 characters in a monospaced
// font) but for rows with characters that draw no glyph of their own, which
// fall back to the text line's queries.
class RowGlyphs
{
public:
    RowGlyphs(const QTextLine &line, int start, int length, const QString &blockText)
    {
        const QList<QGlyphRun> runs = line.glyphRuns(start, length);
        for (int r = 0; r < int(runs.size()); ++r) {
            m_indexes.push_back(runs[r].glyphIndexes());
            m_positions.push_back(runs[r].positions());
            const QList<QPointF> &positions = m_positions.back();
            if (positions.size() != m_indexes.back().size())
                return;
            for (int g = 0; g < int(positions.size()); ++g) {
                if (!m_edges.empty() && positions[g].x() <= m_edges.back())
                    return; // not left to right, one glyph per character
                m_edges.push_back(positions[g].x());
                m_glyphs.push_back({r, g});
            }
        }
        // The line leaves out only the spaces that end it.
        const int count = int(m_glyphs.size());
        if (count > length)
            return;
        for (int k = start + count; k < start + length; ++k) {
            if (!blockText.at(k).isSpace())
                return;
        }
        m_runs = runs;
        m_start = start;
        m_edges.push_back(line.cursorToX(start + count));
        m_valid = true;
    }

    bool isValid() const { return m_valid; }

    // The x of the left edge of character `position` of the block; characters
    // past the last glyph share its right edge.
    qreal x(int position) const
    {
        const int k = std::clamp(position - m_start, 0, int(m_glyphs.size()));
        return m_edges[std::size_t(k)];
    }

    struct ColouredRange {
        int from = 0; // characters [from, to) of the block
        int to = 0;
        QRgb color = 0;
    };

    // Draws each range's characters in its colour, with one call per colour
    // and font, however many ranges there are.
    void draw(QPainter &painter, QPointF origin, const std::vector<ColouredRange> &ranges) const
    {
        struct Batch {
            QRgb color;
            int run;
            QList<quint32> glyphs;
            QList<QPointF> positions;
        };
        std::vector<Batch> batches;
        for (const ColouredRange &range : ranges) {
            const int first = std::max(0, range.from - m_start);
            const int last = std::min(int(m_glyphs.size()), range.to - m_start);
            for (int k = first; k < last; ++k) {
                const auto [run, glyph] = m_glyphs[std::size_t(k)];
                auto batch = std::find_if(batches.begin(), batches.end(), [&](const Batch &b) {
                    return b.color == range.color && b.run == run;
                });
                if (batch == batches.end()) {
                    batch = batches.insert(batches.end(), Batch{range.color, run, {}, {}});
                    // A batch holds at most the row's glyphs: no list grows twice.
                    batch->glyphs.reserve(qsizetype(m_glyphs.size()));
                    batch->positions.reserve(qsizetype(m_glyphs.size()));
                }
                batch->glyphs.append(m_indexes[std::size_t(run)][glyph]);
                batch->positions.append(m_positions[std::size_t(run)][glyph]);
            }
        }
        for (Batch &batch : batches) {
            QGlyphRun piece = m_runs[batch.run];
            piece.setGlyphIndexes(batch.glyphs);
            piece.setPositions(batch.positions);
            painter.setPen(QColor::fromRgb(batch.color));
            painter.drawGlyphRun(origin, piece);
        }
    }

private:
    QList<QGlyphRun> m_runs;
    std::vector<QList<quint32>> m_indexes;     // per run
    std::vector<QList<QPointF>> m_positions;   // per run
    std::vector<std::pair<int, int>> m_glyphs; // per character: run, glyph within it
    std::vector<qreal> m_edges;                // left edges, then the last right edge
    int m_start = 0;
    bool m_valid = false;
};

} // namespace

void ColoringEditor::paintRows(QPainter &painter, const std::vector<VisibleRow> &rows, const QFont &font)
{
    const QFontMetricsF metrics(font);
    if (m_advances.empty() || m_advanceFont != font) {
        m_advanceFont = font;
        m_advances.assign(256, -1.0f);
    }
    // Runs are measured byte by byte from cached advances: the font is the
    // control's own and has no kerning between the characters of a run.
    const int lineHeight = int(std::ceil(metrics.height()));
    const MeasureText measure = [&](const std::string &text) {
        qreal width = 0;
        for (unsigned char byte : text) {
            float &advance = m_advances[byte];
            if (advance < 0)
                advance = float(metrics.horizontalAdvance(platform::fromCp1251(std::string_view(
                    reinterpret_cast<const char *>(&byte), 1))[0]));
            width += advance;
        }
        return TextExtent{int(std::lround(width)), lineHeight};
    };

    std::vector<std::string> texts;
    texts.reserve(rows.size());
    // A long paragraph fills many rows: its text is read once.
    QTextBlock textBlock;
    QString blockText;
    for (const VisibleRow &row : rows) {
        if (row.block != textBlock) {
            textBlock = row.block;
            blockText = textBlock.text();
        }
        const int length = std::min(row.length, DisplayLines::LineTextLimit);
        texts.push_back(platform::toCp1251(QStringView(blockText).mid(row.start, length).toString()));
    }

    const std::vector<DrawOperation> operations = LayoutVisibleLines(texts, measure);
    const QColor background = palette().color(QPalette::Base);
    const bool checkSpelling = m_spellCheckEnabled && m_spellChecker && m_spellChecker->isReady();
    std::vector<Wave> waves; // drawn last, over the selection too

    // Operations come row by row; each row's glyphs are read once.
    for (std::size_t first = 0; first < operations.size();) {
        const int line = operations[first].line;
        std::size_t end = first;
        while (end < operations.size() && operations[end].line == line)
            ++end;
        const VisibleRow &row = rows[std::size_t(line)];
        if (row.block != textBlock) {
            textBlock = row.block;
            blockText = textBlock.text();
        }
        const RowGlyphs glyphs(row.line, row.start, row.length, blockText);
        const int layoutLineTop = LayoutTop + line * lineHeight;
        const auto topOf = [&](const DrawOperation &op) {
            return row.origin.y() + row.line.y() + (op.y - layoutLineTop);
        };
        const auto xOf = [&](int position) {
            return row.origin.x() + (glyphs.isValid() ? glyphs.x(position) : row.line.cursorToX(position));
        };

        if (checkSpelling && row.length > 0) {
            const int rowEnd = row.start + row.length;
            // While the member types, the word at the caret waits.
            const int typedAt = m_typing ? textCursor().position() - row.block.position() : -1;
            for (const SpellWord &word : WordsToCheck(blockText, tagSpansOf(row.block), row.start, rowEnd)) {
                if (typedAt >= word.start && typedAt <= word.start + word.length)
                    continue;
                if (!m_spellChecker->isMisspelt(blockText.mid(word.start, word.length), word.language))
                    continue;
                const int from = std::max(word.start, row.start);
                const int to = std::min(word.start + word.length, rowEnd);
                waves.push_back({xOf(from), xOf(to), row.origin.y() + row.line.y(), row.line.height()});
            }
        }
        if (glyphs.isValid()) {
            // The background is already filled: the row's text goes out in
            // one run per colour.
            std::vector<RowGlyphs::ColouredRange> ranges;
            for (std::size_t i = first; i < end; ++i) {
                const DrawOperation &op = operations[i];
                if (op.kind == DrawOperation::Kind::Text)
                    ranges.push_back({row.start + op.column, row.start + op.column + op.length,
                                      toQColor(op.color).rgb()});
            }
            glyphs.draw(painter, row.origin, ranges);
        }
        for (std::size_t i = first; i < end; ++i) {
            const DrawOperation &op = operations[i];
            const qreal top = topOf(op);
            const int from = row.start + op.column;
            const int to = from + op.length;
            if (op.kind == DrawOperation::Kind::Text) {
                if (glyphs.isValid())
                    continue;
                const qreal x = xOf(from);
                painter.fillRect(QRectF(x, top, xOf(to) - x, row.line.height()), background);
                painter.setPen(toQColor(op.color));
                drawGlyphs(painter, row.line, QPointF(row.origin.x(), top - row.line.y()), from, to);
            } else {
                const int y = int(std::floor(top));
                const int left = int(std::lround(xOf(from)));
                const int right = int(std::lround(xOf(to)));
                painter.fillRect(QRect(left, y, right - left, 1), background);
                painter.setPen(toQColor(op.color));
                Dots dots;
                for (int dot = left; dot < right; dot += 2)
                    dots.append(QPoint(dot, y));
                painter.drawPoints(dots.constData(), int(dots.size()));
            }
        }
        first = end;
    }

    // Past the first 4096 characters of a very long row the text is drawn
    // uncoloured, so nothing the member typed is hidden.
    painter.setPen(toQColor(WordColor));
    for (const VisibleRow &row : rows) {
        if (row.length <= DisplayLines::LineTextLimit)
            continue;
        const int from = std::max(row.start + DisplayLines::LineTextLimit,
                                  row.line.xToCursor(-row.origin.x()) - 1);
        const int to = std::min(row.start + row.length,
                                row.line.xToCursor(viewport()->width() - row.origin.x()) + 1);
        if (from < to)
            drawGlyphs(painter, row.line, row.origin, from, to);
    }

    const auto paintWaves = [&] {
        if (waves.empty())
            return;
        Dots dots;
        for (const Wave &wave : waves)
            addWave(dots, wave);
        painter.setPen(MisspellingColor);
        painter.drawPoints(dots.constData(), int(dots.size()));
    };
    // The selection in the selection colours, over the coloured text.
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        paintWaves();
        return;
    }
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QColor highlight = palette().color(group, QPalette::Highlight);
    const QColor highlightedText = palette().color(group, QPalette::HighlightedText);
    for (const VisibleRow &row : rows) {
        const int blockPosition = row.block.position();
        const int from = std::max(cursor.selectionStart() - blockPosition, row.start);
        const int to = std::min(cursor.selectionEnd() - blockPosition, row.start + row.length);
        if (from >= to)
            continue;
        const qreal x = row.origin.x() + row.line.cursorToX(from);
        const qreal x2 = row.origin.x() + row.line.cursorToX(to);
        const QRectF area(x, row.origin.y() + row.line.y(), x2 - x, row.line.height());
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
        painter.fillRect(area, highlight);
        painter.setPen(highlightedText);
        drawGlyphs(painter, row.line, row.origin, from, to);
        painter.restore();
    }
    paintWaves();
}

void ColoringEditor::setSpellChecker(SpellChecker *checker)
{
    if (m_spellChecker)
        disconnect(m_spellChecker, nullptr, this, nullptr);
    m_spellChecker = checker;
    if (checker)
        connect(checker, &SpellChecker::changed, this, &ColoringEditor::invalidate);
    invalidate();
}

void ColoringEditor::setSpellCheckEnabled(bool on)
{
    m_spellCheckEnabled = on;
    invalidate();
}

const std::vector<TextSpan> &ColoringEditor::tagSpansOf(const QTextBlock &block)
{
    QTextBlock writable = block;
    auto *data = static_cast<SpellBlockData *>(writable.userData());
    if (!data) {
        data = new SpellBlockData;
        writable.setUserData(data);
    }
    if (data->revision != block.revision()) {
        data->tags = TagSpans(block.text());
        data->revision = block.revision();
    }
    return data->tags;
}

std::optional<ColoringEditor::MisspeltWord> ColoringEditor::misspeltWordAt(int position)
{
    if (!m_spellCheckEnabled || !m_spellChecker || !m_spellChecker->isReady())
        return std::nullopt;
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    const QString text = block.text();
    const int offset = position - block.position();
    for (const SpellWord &word : WordsToCheck(text, tagSpansOf(block), std::max(0, offset - 1), offset + 1)) {
        if (offset < word.start || offset > word.start + word.length)
            continue;
        const QString found = text.mid(word.start, word.length);
        if (m_spellChecker->isMisspelt(found, word.language))
            return MisspeltWord{block.position() + word.start, found, word.language};
    }
    return std::nullopt;
}

void ColoringEditor::replaceWord(const MisspeltWord &word, const QString &replacement)
{
    QTextCursor cursor(document());
    cursor.setPosition(word.position);
    cursor.setPosition(word.position + int(word.word.size()), QTextCursor::KeepAnchor);
    if (cursor.selectedText() != word.word)
        return; // the text changed under the menu
    cursor.insertText(sanitizeForDocument(replacement));
    setTextCursor(cursor);
}

std::optional<int> ColoringEditor::pageEndRuleY() const
{
    // Only when something stands on the line after the page's last one.
    const int next = m_lines->lineIndex(PageLines);
    if (next < 0 || next >= document()->characterCount() - 1)
        return std::nullopt;
    const QTextBlock block = document()->findBlock(next);
    const QTextBlock first = firstVisibleBlock();
    if (!block.isValid() || !first.isValid() || block.blockNumber() < first.blockNumber())
        return std::nullopt;
    const QRectF bounds = blockBoundingGeometry(block).translated(contentOffset());
    if (bounds.top() > viewport()->height())
        return std::nullopt;
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout ? layout->lineForTextPosition(next - block.position()) : QTextLine();
    if (!line.isValid())
        return std::nullopt;
    const int y = int(std::lround(bounds.top() + layout->position().y() + line.y()));
    if (y < 0 || y > viewport()->height())
        return std::nullopt;
    return y;
}

void ColoringEditor::paintPageEnd(QPainter &painter, const QRect &area)
{
    // A key repaints a row or two: the rule is drawn only where it shows.
    const std::optional<int> y = pageEndRuleY();
    if (!y || *y < area.top() || *y > area.bottom())
        return;
    // On the first pixel row of the line after the page, which its glyphs
    // leave free.
    QPen pen(PageEndRuleColor, 0, Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(0, *y, viewport()->width(), *y);
}

bool ColoringEditor::showsPageEndToolTip(const QPoint &at) const
{
    const std::optional<int> y = pageEndRuleY();
    const int below = int(std::ceil(QFontMetricsF(font()).height()));
    return y && at.y() >= *y - 2 && at.y() < *y + below;
}

void ColoringEditor::paintCaret(QPainter &painter)
{
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    const bool canShowCaret = !isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard);
    if (context.cursorPosition < 0 || !canShowCaret)
        return;
    const QTextBlock block = document()->findBlock(context.cursorPosition);
    if (!block.isValid() || !block.layout())
        return;
    const QPointF offset = blockBoundingGeometry(block).translated(contentOffset()).topLeft();
    painter.setPen(palette().color(QPalette::Text));
    block.layout()->drawCursor(&painter, offset, context.cursorPosition - block.position(), cursorWidth());
}

void ColoringEditor::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    try {
        // The font follows from the editor's own and the screen's
        // resolution; it is derived again only when either changes.
        const qreal dpi = primaryScreenDpi();
        if (!m_rowFont || m_rowFont->source != font() || m_rowFont->dpi != dpi)
            m_rowFont = RowFont{font(), dpi, painterFont(font())};
        paintRows(painter, visibleRows(event->rect()), m_rowFont->font);
        paintPageEnd(painter, event->rect());
        paintCaret(painter);
        m_readFence->painted(event->region());
    } catch (...) {
        // Reported once the paint is over; the next repaint draws again.
        const QString message = platform::describeException(std::current_exception());
        QMetaObject::invokeMethod(this, [this, message] { platform::showErrorBox(message, this); },
                                  Qt::QueuedConnection);
    }
}

void ColoringEditor::keepScrollRangeWhole()
{
    // Qt works out the range from the rows it has laid out, then moves the
    // view into the new range, which lays out the rows it passes without
    // telling the range. After a new width at the end of a long page the
    // range ended rows short of the text, and the caret of a key typed there
    // stayed below the view. The range spans the rows counted, less a page.
    const QScrollBar *bar = verticalScrollBar();
    if (bar->maximum() + bar->pageStep() >= document()->lineCount())
        return;
    // Qt works the range out again for a resize, without a new layout when
    // the width stays.
    QResizeEvent same(viewport()->size(), viewport()->size());
    QPlainTextEdit::resizeEvent(&same);
}

void ColoringEditor::resizeEvent(QResizeEvent *event)
{
    invalidate();
    QPlainTextEdit::resizeEvent(event);
    keepScrollRangeWhole();
    // A new width moves the caret's line; the old number is not shown as if
    // it still held.
    updateCaretPosition();
}

void ColoringEditor::moveEvent(QMoveEvent *event)
{
    invalidate();
    QPlainTextEdit::moveEvent(event);
}

void ColoringEditor::scrollContentsBy(int dx, int dy)
{
    if (dy != 0) {
        updateCaretPosition();
        invalidate();
        // A scroll within Qt's working out of the range may lay out rows the
        // range leaves out; the range is checked once that is over.
        m_rangeCheck.start();
    }
    QPlainTextEdit::scrollContentsBy(dx, dy);
}

void ColoringEditor::wheelEvent(QWheelEvent *event)
{
    invalidate();
    QPlainTextEdit::wheelEvent(event);
}

void ColoringEditor::noteTyping(const QString &typed)
{
    if (typed.isEmpty() || isReadOnly())
        return;
    m_typing = true;
    m_typedBlock = textCursor().blockNumber();
    m_typingPause.start();
    m_lines->holdForTyping();
}

void ColoringEditor::endTyping()
{
    m_typing = false;
    m_typingPause.stop();
    // The rows of the typed paragraph and of the caret show their waves.
    const QTextBlock typed = document()->findBlockByNumber(m_typedBlock);
    if (typed.isValid())
        viewport()->update(
            blockBoundingGeometry(typed).translated(contentOffset()).toAlignedRect().adjusted(0, 0, 0, MarksBottom));
    viewport()->update(cursorRect().adjusted(-viewport()->width(), 0, viewport()->width(), 0));
}

void ColoringEditor::keyPressEvent(QKeyEvent *event)
{
    updateCaretPosition();
    // The key's caret is brought into view within the range.
    keepScrollRangeWhole();
    noteTyping(event->text());
    const QString clean = sanitizeForDocument(event->text());
    if (clean == event->text()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent cleaned(event->type(), event->key(), event->modifiers(), clean, event->isAutoRepeat(),
                      ushort(event->count()));
    QPlainTextEdit::keyPressEvent(&cleaned);
    event->setAccepted(cleaned.isAccepted());
}

void ColoringEditor::keyReleaseEvent(QKeyEvent *event)
{
    updateCaretPosition();
    QPlainTextEdit::keyReleaseEvent(event);
    emit keyReleased(event->key(), event->modifiers());
}

void ColoringEditor::mousePressEvent(QMouseEvent *event)
{
    updateCaretPosition();
    QPlainTextEdit::mousePressEvent(event);
}

void ColoringEditor::mouseReleaseEvent(QMouseEvent *event)
{
    updateCaretPosition();
    QPlainTextEdit::mouseReleaseEvent(event);
}

void ColoringEditor::inputMethodEvent(QInputMethodEvent *event)
{
    const QString clean = sanitizeForDocument(event->commitString());
    noteTyping(event->commitString());
    if (clean != event->commitString())
        event->setCommitString(clean, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(event);
}

void ColoringEditor::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText() || isReadOnly())
        return;
    insertPlainText(sanitizeForDocument(source->text()));
}

} // namespace editor
