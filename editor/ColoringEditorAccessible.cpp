/*
 * Answers accessibility queries about a ColoringEditor straight from its live document and text
 * layouts, keeping no copy of the text. install() registers a factory, through which Qt creates
 * one of these objects for an editor, and interface_cast() then hands out its text interfaces.
 * install() has to run before Qt first looks up an editor's interface, because Qt keeps the one it
 * made. Offsets are document positions from 0 to characterCount(), the last being the caret place
 * after the text. Row queries go through rowAround(), on-screen geometry through characterBox(),
 * and edits through replaceText().
 */
#include "editor/ColoringEditorAccessible.h"

#include "editor/AccessibleRangeExtents.h"
#include "editor/ColoringEditor.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Qt tries the installed factories with the object's class name and then with those of its base
// classes. A null result means "not mine" and lets Qt go on looking, so other widgets keep their
// usual interfaces.
QAccessibleInterface *coloringEditorFactory(const QString &key, QObject *object)
{
    if (key == QLatin1String(ColoringEditor::staticMetaObject.className())) {
        if (auto *editor = qobject_cast<ColoringEditor *>(object))
            return new ColoringEditorAccessible(editor);
    }
    return nullptr;
}

} // namespace

ColoringEditorAccessible::ColoringEditorAccessible(ColoringEditor *editor)
    : QAccessibleWidget(editor, QAccessible::EditableText)
{
}

void ColoringEditorAccessible::install()
{
    // A function-local static is initialised once, so repeated calls leave a single factory
    // registered.
    static const bool installed = [] {
        QAccessible::installFactory(coloringEditorFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

ColoringEditor *ColoringEditorAccessible::editor() const
{
    // The cast needs no check: the constructor takes nothing but a ColoringEditor, and that is the
    // widget handed to the base class.
    return static_cast<ColoringEditor *>(widget());
}

void *ColoringEditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The bridge asks for the interfaces before it serves the editor's first
    // text query: its range query is answered by a filter in front of it.
    AccessibleRangeExtents::install();
    // The caller gets a bare void pointer and reads it as the interface it asked for. With several
    // base classes each one sits at its own address, so the cast to the exact base has to come
    // before the conversion to void.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ColoringEditorAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.selectableText = true;
    if (editor()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    return state;
}

void ColoringEditorAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // The selection comes back in document order wherever the caret stands in it. With no
    // selection, or an index other than 0, both offsets stay 0.
    const QTextCursor cursor = editor()->textCursor();
    if (selectionIndex == 0 && cursor.hasSelection()) {
        *startOffset = cursor.selectionStart();
        *endOffset = cursor.selectionEnd();
    }
}

int ColoringEditorAccessible::selectionCount() const
{
    return editor()->textCursor().hasSelection() ? 1 : 0;
}

void ColoringEditorAccessible::addSelection(int startOffset, int endOffset)
{
    // The editor holds one selection: a new one replaces it.
    setSelection(0, startOffset, endOffset);
}

void ColoringEditorAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = editor()->textCursor();
    // textCursor() returns a copy, so the change takes effect only through setTextCursor().
    // Clearing moves the anchor to the caret, which itself stays where it was.
    cursor.clearSelection();
    editor()->setTextCursor(cursor);
}

void ColoringEditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int count = characterCount();
    QTextCursor cursor = editor()->textCursor();
    // The start becomes the anchor and the end the caret, so a start after the end gives a
    // backward selection. Clamping matters because a cursor refuses a position outside the
    // document and stays put: with 10 characters, -3 to 50 selects 0 to 10.
    cursor.setPosition(std::clamp(startOffset, 0, count));
    cursor.setPosition(std::clamp(endOffset, 0, count), QTextCursor::KeepAnchor);
    editor()->setTextCursor(cursor);
}

int ColoringEditorAccessible::cursorPosition() const
{
    return editor()->textCursor().position();
}

void ColoringEditorAccessible::setCursorPosition(int position)
{
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(std::clamp(position, 0, characterCount()));
    editor()->setTextCursor(cursor);
}

QString ColoringEditorAccessible::text(int startOffset, int endOffset) const
{
    // Both ends are cut to the text first; a range that is then empty or reversed gives an empty
    // string.
    const int count = characterCount();
    startOffset = std::clamp(startOffset, 0, count);
    endOffset = std::clamp(endOffset, 0, count);
    if (startOffset >= endOffset)
        return {};
    // A separate cursor on the document reads the range, so the member's caret and selection do
    // not move.
    QTextCursor cursor(editor()->document());
    cursor.setPosition(startOffset);
    cursor.setPosition(endOffset, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    // Qt marks paragraph breaks in selected text with U+2029. One character replaces one, so
    // indexes into the string still match document offsets.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

int ColoringEditorAccessible::characterCount() const
{
    // The document also counts the separator that closes its last paragraph; without the
    // subtraction an empty text would report one character.
    return editor()->document()->characterCount() - 1;
}

bool ColoringEditorAccessible::rowAround(int offset, int *start, int *end) const
{
    const QTextDocument *document = editor()->document();
    const int count = characterCount();
    // An offset equal to the count is accepted, since the caret can stand after the last
    // character.
    if (offset < 0 || offset > count)
        return false;
    const QTextBlock block = document->findBlock(offset);
    if (!block.isValid())
        return false;
    // Lays the block out when it has not been yet.
    editor()->blockBoundingGeometry(block);
    const QTextLayout *layout = block.layout();
    // Layout positions count from the block's start. Take a block at 100 of length 61, its break
    // included, with rows starting at 0 and 40: offset 110 gives 100 to 140, and 145 gives 140 to
    // 161. If it is the last block, the count is 160 and cuts that end to 160.
    const QTextLine line = layout->lineForTextPosition(offset - block.position());
    if (!line.isValid())
        return false;
    *start = block.position() + line.textStart();
    *end = line.lineNumber() + 1 < layout->lineCount()
             ? block.position() + layout->lineAt(line.lineNumber() + 1).textStart()
             : std::min(block.position() + block.length(), count);
    return true;
}

QString ColoringEditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                               int *endOffset) const
{
    // A line is a display row, as the member sees it and the line panel counts it.
    if (boundaryType == QAccessible::LineBoundary) {
        if (offset == -1 || offset == -2)
            offset = cursorPosition();
        // Offsets of -1 with an empty string report that there is no such row.
        if (!rowAround(offset, startOffset, endOffset)) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return text(*startOffset, *endOffset);
    }
    // Other boundaries use Qt's default, which splits up what text() returns.
    return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
}

QString ColoringEditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                   int *startOffset, int *endOffset) const
{
    if (boundaryType == QAccessible::LineBoundary) {
        if (offset == -1 || offset == -2)
            offset = cursorPosition();
        int start = 0;
        int end = 0;
        // The offset just before this row's start lies in the previous row. With rows 0 to 40 and
        // 40 to 80, offset 55 gives start 40, and looking up 39 finds 0 to 40. A start of 0 means
        // there is no row before.
        if (!rowAround(offset, &start, &end) || start == 0 || !rowAround(start - 1, startOffset, endOffset)) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return text(*startOffset, *endOffset);
    }
    return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
}

QString ColoringEditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                  int *startOffset, int *endOffset) const
{
    if (boundaryType == QAccessible::LineBoundary) {
        if (offset == -1 || offset == -2)
            offset = cursorPosition();
        int start = 0;
        int end = 0;
        // The end of a row is the first offset of the next one: with rows 0 to 40 and 40 to 80,
        // offset 10 gives end 40, which finds 40 to 80. The tests run left to right, so the end is
        // read only after the first lookup has filled it in.
        if (!rowAround(offset, &start, &end) || end == start || end >= characterCount()
            || !rowAround(end, startOffset, endOffset)) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return text(*startOffset, *endOffset);
    }
    return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
}

QRectF ColoringEditorAccessible::characterBox(int offset) const
{
    const ColoringEditor *e = editor();
    if (offset < 0 || offset > characterCount())
        return {};
    const QTextBlock block = e->document()->findBlock(offset);
    if (!block.isValid())
        return {};
    // The same geometry the editor paints its rows with, at the current scroll.
    const QRectF bounds = e->blockBoundingGeometry(block).translated(e->contentOffset());
    const QTextLayout *layout = block.layout();
    const QPointF origin = bounds.topLeft() + layout->position();
    const int position = offset - block.position();
    const QTextLine line = layout->lineForTextPosition(position);
    if (!line.isValid())
        return {};
    const qreal left = line.cursorToX(position);
    qreal right = 0;
    // Within the row, the right edge is where the caret would stand after the character.
    if (position < line.textStart() + line.textLength()) {
        right = line.cursorToX(position + 1);
    } else {
        // The line break or the end of the text: as wide as a space.
        right = left + QFontMetricsF(e->font()).horizontalAdvance(QLatin1Char(' '));
    }
    // cursorToX() already includes the line's own x, so only its y is added here.
    return QRectF(origin.x() + left, origin.y() + line.y(), right - left, line.height());
}

namespace {

// A box in viewport coordinates on the screen, its edges rounded as the caret
// is drawn, so that the caret before a character stands at the character's left.
QRect screenRect(const QWidget *viewport, const QRectF &box)
{
    const QPointF topLeft = viewport->mapToGlobal(box.topLeft());
    // Each edge is rounded, not the width, so neighbouring characters neither overlap nor leave a
    // gap. A box from 10.4 to 17.7 becomes 10 to 18, and the next one starts at 18. QRect takes
    // its bottom right corner as included, hence the one pixel less.
    const QPoint from(qRound(topLeft.x()), qRound(topLeft.y()));
    const QPoint to(qRound(topLeft.x() + box.width()), qRound(topLeft.y() + box.height()));
    return QRect(from, to - QPoint(1, 1));
}

} // namespace

QRect ColoringEditorAccessible::characterRect(int offset) const
{
    const QRectF box = characterBox(offset);
    // A null box means the offset is outside the text or has no line. A character scrolled out of
    // view still gets its rectangle.
    if (box.isNull())
        return {};
    return screenRect(editor()->viewport(), box);
}

QRect ColoringEditorAccessible::rangeExtents(int startOffset, int endOffset) const
{
    const int count = characterCount();
    if (endOffset == -1)
        endOffset = count;
    if (endOffset <= startOffset)
        return {};
    const int first = std::clamp(startOffset, 0, count);
    const int last = std::clamp(endOffset, 0, count);
    const ColoringEditor *e = editor();
    const qreal height = e->viewport()->height();
    QRectF box;
    QPointF offset = e->contentOffset();
    // The walk starts at the first block in view and ends below the viewport, so its cost follows
    // the screen and not the length of the text.
    for (QTextBlock block = e->firstVisibleBlock(); block.isValid() && offset.y() < height; block = block.next()) {
        const QRectF bounds = e->blockBoundingRect(block).translated(offset);
        // The offset moves on before any of the skips below; otherwise the blocks after a skipped
        // one would be placed too high.
        offset.ry() += bounds.height();
        const int blockStart = block.position();
        // The block's offsets run to its break, or to the end of the text.
        const int blockEnd = blockStart + block.length() - 1;
        if (blockStart > last)
            break;
        if (blockEnd < first || !block.isVisible())
            continue;
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal top = bounds.top() + layout->position().y() + line.y();
            if (top + line.height() <= 0 || top >= height)
                continue;
            // A row holds its characters; the last row also the break after them.
            const int rowStart = blockStart + line.textStart();
            // For a block at 100 of length 61 with rows starting at 0 and 40, the rows hold 100 to
            // 139 and 140 to 160, where 160 is the break.
            const int rowEnd = i + 1 < layout->lineCount() ? blockStart + layout->lineAt(i + 1).textStart() - 1
                                                           : blockEnd;
            // The part of the range on this row: for 130 to 145 in that block, 130 to 139 on the
            // first row and 140 to 145 on the second.
            const int from = std::max(first, rowStart);
            const int to = std::min(last, rowEnd);
            if (from > to)
                continue;
            // Characters run left to right: the row's part lies between the
            // first one's left edge and the last one's right edge.
            box |= characterBox(from) | characterBox(to);
        }
    }
    // A row half in view counts with its part in view.
    box &= QRectF(e->viewport()->rect());
    if (box.isEmpty())
        return {};
    return screenRect(e->viewport(), box);
}

int ColoringEditorAccessible::offsetAtPoint(const QPoint &point) const
{
    const QWidget *viewport = editor()->viewport();
    const QPointF local = viewport->mapFromGlobal(QPointF(point));
    if (!viewport->rect().contains(local.toPoint()))
        return -1;
    // The nearest caret position lies at the left or the right edge of the
    // character under the point.
    const int nearest = editor()->cursorForPosition(local.toPoint()).position();
    // A point on the right half of character 7 gives caret position 8, whose box does not hold the
    // point, so 7 is tried next.
    for (int offset : {nearest, nearest - 1}) {
        const QRectF box = characterBox(offset);
        // The end of the text has a box but no character, so it is never a hit. An offset of -1
        // gives a null box, which holds no point. Right and bottom edges are left out, so a shared
        // edge belongs to one character.
        if (offset < characterCount() && box.left() <= local.x() && local.x() < box.right() && box.top() <= local.y()
            && local.y() < box.bottom())
            return offset;
    }
    return -1;
}

void ColoringEditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    Q_UNUSED(endIndex);
    // Scrolls the fewest rows that bring the substring's first row into view.
    QScrollBar *bar = editor()->verticalScrollBar();
    const qreal height = editor()->viewport()->height();
    const QRectF box = characterBox(startIndex);
    if (box.isNull() || (box.top() >= 0 && box.bottom() <= height))
        return;
    const bool below = box.bottom() > height;
    // Each probe really moves the scroll bar, since characterBox() measures at the current scroll.
    const auto fits = [&](int value) {
        bar->setValue(value);
        const QRectF at = characterBox(startIndex);
        return below ? at.bottom() <= height : at.top() < 0;
    };
    // The row moves up as the value grows: the first value where it fits
    // (or, for a row above, the one before the first where it is above).
    int low = below ? bar->value() : bar->minimum();
    int high = below ? bar->maximum() : bar->value();
    // Binary search for the first value that passes. For a row below, with the bar at 5 and the
    // row first fitting at 9, it ends at 9. For a row above, with the bar at 20 and the row cut
    // off from 13 on, it ends at 13 and 12 is used.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (fits(middle))
            high = middle;
        else
            low = middle + 1;
    }
    // The last probe need not be the answer, so the value is set once more. The lower bound holds
    // when the row is above the view even at the minimum.
    bar->setValue(below ? low : std::max(bar->minimum(), low - 1));
}

QString ColoringEditorAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // Whatever the offset, one run covers the whole text.
    Q_UNUSED(offset);
    // The text has no attributes of its own: the colours follow the tags.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void ColoringEditorAccessible::deleteText(int startOffset, int endOffset)
{
    // Going through replaceText() brings its read-only check and clamping along.
    replaceText(startOffset, endOffset, QString());
}

void ColoringEditorAccessible::insertText(int offset, const QString &text)
{
    // Equal offsets select nothing, so this only inserts.
    replaceText(offset, offset, text);
}

void ColoringEditorAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    // A cursor on the document edits it even when the editor is read-only, so the check has to be
    // made here.
    if (editor()->isReadOnly())
        return;
    const int count = characterCount();
    QTextCursor cursor(editor()->document());
    cursor.setPosition(std::clamp(startOffset, 0, count));
    cursor.setPosition(std::clamp(endOffset, 0, count), QTextCursor::KeepAnchor);
    // insertText() replaces the selected range as one undo step, and reversed offsets select the
    // same range.
    cursor.insertText(sanitizeForDocument(text));
}

} // namespace editor
