#include "editor/ColoringEditor.h"

#include "editor/CaretReport.h"
#include "editor/ColoringEditorAccessible.h"
#include "editor/KeywordUnderline.h"
#include "editor/SpellChecker.h"
#include "editor/SteadyScrollBar.h"
#include "markup/Cp1251.h"
#include "editor/DisplayLines.h"
#include "platform/ErrorBox.h"
#include "platform/MenuShortcuts.h"
#include "editor/ServerReadFence.h"
#include "platform/StatusPanels.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace editor {

namespace {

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
    // The kinds of mark over the rows: each layer draws them in this order.
    m_rows.addMark(MarkLayer::WithRow, std::make_unique<KeywordUnderline>());
    m_spelling = m_rows.addMark(MarkLayer::OverSelection, std::make_unique<SpellingWave>(*this));
    m_pageEnd = m_rows.addMark(MarkLayer::OverSelection, std::make_unique<PageEndRule>(*this));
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
    return RowPainter::fontFor(editorFont);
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
    const int overhang = m_rows.marksReach() - int(std::floor(rowHeight));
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
        if (m_pageEnd->showToolTip(*help))
            return true;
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

std::optional<ColoringEditor::MisspeltWord> ColoringEditor::misspeltWordAt(int position)
{
    return m_spelling->misspeltWordAt(position);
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
    return m_pageEnd->y();
}

QRectF ColoringEditor::blockArea(const QTextBlock &block) const
{
    return blockBoundingGeometry(block).translated(contentOffset());
}

RowPainter::Selection ColoringEditor::selection() const
{
    const QTextCursor cursor = textCursor();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    return {cursor.selectionStart(), cursor.selectionEnd(), palette().color(group, QPalette::Highlight),
            palette().color(group, QPalette::HighlightedText)};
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
    const RowCanvas canvas{painter, event->rect(), viewport()->width(), palette().color(QPalette::Base)};
    painter.fillRect(viewport()->rect(), canvas.background);
    try {
        m_rows.findRows(firstVisibleBlock(), contentOffset(), viewport()->height(), event->rect());
        m_rows.paintColours(canvas, font());
        m_rows.paintSelection(canvas, selection());
        m_rows.paintMarks(canvas);
        paintCaret(painter);
        m_readFence->painted(event->region());
    } catch (...) {
        // Reported once the paint is over; the next repaint draws again.
        const QString message = platform::describeException(std::current_exception());
        QMetaObject::invokeMethod(
            this, [this, message] { platform::showErrorBox(message, this); }, Qt::QueuedConnection);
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
    m_spelling->noteTyping();
    m_lines->holdForTyping();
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
