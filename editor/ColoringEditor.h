#pragma once

// The colouring editor: a plain-text edit that paints its visible lines in
// the tag colours and reports the caret's display line and column.

#include "editor/LineLayout.h"
#include "editor/PageEndRule.h"
#include "editor/RowPainter.h"
#include "editor/SpellChecker.h"
#include "editor/SpellingWave.h"

#include <QPlainTextEdit>
#include <QLabel>
#include <QPointer>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <optional>
#include <vector>

namespace platform {
class StatusPanels;
} // namespace platform

namespace editor {

class CaretReport;
class DisplayLines;
class ServerReadFence;

// Replaces characters that have no Windows-1251 byte (and NUL) with "?", and
// every CR LF or lone CR with a line feed, so the text shown is the text saved.
QString sanitizeForDocument(const QString &text);

class ColoringEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ColoringEditor(QWidget *parent = nullptr);

    // Where the caret position goes: panels 1 and 2 of the status bar and
    // the position label. Nothing is reported until the label is attached.
    void attachPositionLabel(QLabel *label, platform::StatusPanels *statusBar);
    QLabel *positionLabel() const;

    // Puts the caret's line and column in the panels and the label. Within
    // an event of the editor the update waits for the end of the event, so
    // the several reasons one key or click gives make one update.
    void updateCaretPosition();

    int firstVisibleLine() const;
    int visibleLineCount() const;
    int caretLine() const;
    int caretColumn() const;
    int lineCount() const;
    QString lineText(int line) const;
    int lineFromChar(int position) const;
    int lineIndex(int line) const;

    // The font of the coloured text: the editor font's family and its size
    // in whole points, regular.
    static QFont painterFont(const QFont &editorFont);

    // The member's font choice. The text is laid out in its painterFont() so
    // that the coloured text and the caret share the same character positions.
    void setEditorFont(const QFont &font);
    QFont editorFont() const { return m_editorFont; }

    DisplayLines &displayLines() const { return *m_lines; }

    // Marks the whole text area for repainting.
    void invalidate();

    // One-step undo: takes back the member's last edit; a second call
    // redoes it.
    void undoOrRedo();

    // Replaces the selection as the program does: allowed while read-only,
    // caret after the new text, nothing selected, not undoable.
    void replaceSelection(const QString &text);

    // Replaces the whole text; the undo history is emptied.
    void setText(const QString &text);

    // The text as the member sees it, lines joined with "\n" (no-break
    // spaces kept, unlike toPlainText()).
    QString text() const;

    // Keys of the window's menus: they run their menu command even where
    // the text edit would otherwise claim them for itself.
    void setMenuShortcuts(const QList<QKeySequence> &keys);

    // The spelling check: misspelt words are underlined with a red wave
    // while it is on and the checker's dictionaries are loaded.
    void setSpellChecker(SpellChecker *checker);
    SpellChecker *spellChecker() const { return m_spellChecker; }
    void setSpellCheckEnabled(bool on);
    bool isSpellCheckEnabled() const { return m_spellCheckEnabled; }

    using MisspeltWord = editor::MisspeltWord;
    // The underlined word at or just before character `position`.
    std::optional<MisspeltWord> misspeltWordAt(int position);
    // Puts `replacement` in the word's place as an edit the member can undo.
    void replaceWord(const MisspeltWord &word, const QString &replacement);

    // The conversion takes the first PageLines display lines. While the text
    // has more, a dashed rule under the last of them shows where the page
    // ends; this is its viewport y, when it is on screen.
    static constexpr int PageLines = 31;
    std::optional<int> pageEndRuleY() const;

    // Where a paragraph lies in the viewport, and the first one shown: the
    // marks over the rows find their place from them.
    QRectF blockArea(const QTextBlock &block) const;
    using QPlainTextEdit::firstVisibleBlock;

signals:
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    // The panels were written: `line` counts from 1 and is an estimate
    // unless `exact`.
    void caretPositionShown(int line, int column, bool exact);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    friend class CaretUpdateBatch;
    friend class ColoringEditorAccessible;

    // Shows the caret in the report now, or at the end of the event being
    // handled. With `countProgressed`, for rows counted in the background.
    void reportCaret(bool countProgressed);
    void keepPageColors();
    // Makes the scroll range reach the text's last row again when rows were
    // laid out after Qt worked it out.
    void keepScrollRangeWhole();

    RowPainter::Selection selection() const;
    void paintCaret(QPainter &painter);

    // First of the members: events reach the editor while the others are made.
    int m_eventDepth = 0;      // events of this editor being handled
    bool m_caretDirty = false; // an update waits for the end of the event
    CaretReport *m_caretReport = nullptr;
    QFont m_editorFont;
    QList<QKeySequence> m_menuShortcuts;
    bool m_nextUndoRedoes = false;
    // Where the last edit's text ends: the marks of its paragraph's last row
    // may reach into the row below, which is repainted too.
    int m_changedEnd = 0;
    void repaintMarksBelowChange();
    RowPainter m_rows;
    SpellingWave *m_spelling = nullptr;
    PageEndRule *m_pageEnd = nullptr;
    DisplayLines *m_lines;
    ServerReadFence *m_readFence;

    // The scroll range is checked once a scroll within Qt's update of it is over.
    QTimer m_rangeCheck;
    // Typing holds the row count back and the spelling of the word typed.
    void noteTyping(const QString &typed);
    QPointer<SpellChecker> m_spellChecker;
    bool m_spellCheckEnabled = true;
};

} // namespace editor
