#pragma once

// What assistive technology sees of the colouring editor: its text, caret,
// selection and the on-screen box of every character, taken from the rows
// the editor lays out and paints itself.

#include <QAccessibleWidget>

namespace editor {

class ColoringEditor;

class ColoringEditorAccessible : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface
{
public:
    explicit ColoringEditorAccessible(ColoringEditor *editor);

    // Makes Qt use this interface for every ColoringEditor; once is enough.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

    // Where character `offset` is painted, in viewport coordinates; the
    // offset after the last character gives the caret's box there.
    QRectF characterBox(int offset) const;

    // The screen box around characters `startOffset` to `endOffset`, both
    // included (-1 for the end is the end of the text), as far as they are on
    // screen: the range is cut to the text and to the rows in view, so any
    // range costs at most a few boxes a row on screen. Empty when nothing of
    // it is in view or the end comes before the start.
    QRect rangeExtents(int startOffset, int endOffset) const;

private:
    ColoringEditor *editor() const;
    // The display row holding `offset`: its first offset and the offset past it.
    bool rowAround(int offset, int *start, int *end) const;
};

} // namespace editor
