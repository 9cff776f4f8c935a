/*
 * Runs find and replace on a plain text editor, holding the texts, direction and options itself
 * and using two dialogs as views of them. Opening a dialog or changing a value copies the stored
 * state into the fields; a button press first copies a visible dialog's fields back and then
 * searches. Document text is read so that one character stands for one cursor position, which lets
 * a match offset be selected directly. A plain search reads the document in pieces, while
 * replace-all works on a full copy and writes the difference back as one edit. An editor has to be
 * set first; without one, searches and replacements return at once.
 */
#include "app/FindReplace.h"

#include "editor/ColoringEditor.h"
#include "platform/CaptionWidth.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

QString notFoundMessage(const QString &what)
{
    return QStringLiteral("Search string '%1' not found").arg(what);
}

// The count is filled in before the search text, so a search text that itself holds something like
// "%1" is inserted last and shown as typed.
QString replacedMessage(qsizetype count, const QString &what)
{
    return QStringLiteral("%1 occurence(s) of '%2' were replaced").arg(count).arg(what);
}

// The find dialog, or with `withReplace` the replace dialog, which adds the
// replacement field and the replace buttons and has no direction.
class SearchDialog : public QDialog
{
public:
    // Builds the dialog without values; loadFields() fills it before it is shown. The buttons that
    // search and replace are connected by FindReplace::open(), and only Cancel is handled here.
    SearchDialog(bool withReplace, QWidget *parent)
        : QDialog(parent)
    {
        setObjectName(withReplace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
        setWindowTitle(withReplace ? QStringLiteral("Заменить") : QStringLiteral("Найти"));
        setModal(false);

        auto *fields = new QFormLayout;
        what = new QLineEdit(this);
        what->setObjectName(QStringLiteral("FindText"));
        // The same limit as in the setters, so typed text and text set by the program end at the
        // same length.
        what->setMaxLength(MaxSearchTextLength);
        fields->addRow(QStringLiteral("Ч&то:"), what);
        if (withReplace) {
            with = new QLineEdit(this);
            with->setObjectName(QStringLiteral("ReplaceText"));
            with->setMaxLength(MaxSearchTextLength);
            fields->addRow(QStringLiteral("Ч&ем:"), with);
        }

        matchCase = new QCheckBox(QStringLiteral("С &учетом регистра"), this);
        matchCase->setObjectName(QStringLiteral("MatchCase"));
        wholeWord = new QCheckBox(QStringLiteral("Только слово &целиком"), this);
        wholeWord->setObjectName(QStringLiteral("WholeWord"));
        auto *checks = new QVBoxLayout;
        checks->addWidget(wholeWord);
        checks->addWidget(matchCase);
        checks->addStretch();
        auto *options = new QHBoxLayout;
        options->addLayout(checks);
        if (!withReplace) {
            auto *direction = new QGroupBox(QStringLiteral("Направление"), this);
            direction->setObjectName(QStringLiteral("Direction"));
            // Both radio buttons have the group box as parent, which makes them exclusive:
            // checking one unchecks the other.
            up = new QRadioButton(QStringLiteral("&Вверх"), direction);
            up->setObjectName(QStringLiteral("DirectionUp"));
            down = new QRadioButton(QStringLiteral("Вн&из"), direction);
            down->setObjectName(QStringLiteral("DirectionDown"));
            auto *directions = new QHBoxLayout(direction);
            directions->addWidget(up);
            directions->addWidget(down);
            options->addWidget(direction);
        }

        auto *left = new QVBoxLayout;
        left->addLayout(fields);
        left->addLayout(options);

        auto *buttons = new QVBoxLayout;
        findNext = addButton(buttons, QStringLiteral("&Найти далее"), "FindNextButton");
        findNext->setDefault(true);
        if (withReplace) {
            replace = addButton(buttons, QStringLiteral("&Заменить"), "ReplaceButton");
            replaceAll = addButton(buttons, QStringLiteral("Заменить &все"), "ReplaceAllButton");
        }
        cancel = addButton(buttons, QStringLiteral("Отмена"), "CancelButton");
        buttons->addStretch();
        // Rejecting hides the dialog without deleting it, so open() finds it again and refills its
        // fields.
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

        // Nothing to search for with an empty field.
        const auto enableSearch = [this] {
            for (QPushButton *button : {findNext, replace, replaceAll}) {
                // The find dialog has no replace buttons; their pointers are null there.
                if (button)
                    button->setEnabled(!what->text().isEmpty());
            }
        };
        connect(what, &QLineEdit::textChanged, this, enableSearch);
        // An empty new field sends no textChanged, so without this first call the buttons would
        // start enabled.
        enableSearch();

        auto *layout = new QHBoxLayout(this);
        layout->addLayout(left, 1);
        layout->addLayout(buttons);
        setMinimumWidth(withReplace ? 420 : 400);
    }

    // The widgets are children of the dialog, which deletes them. `with`, `replace` and
    // `replaceAll` stay null in the find dialog, `up` and `down` in the replace dialog;
    // FindReplace tests these pointers instead of asking for the kind.
    QLineEdit *what = nullptr;
    QLineEdit *with = nullptr;
    QCheckBox *matchCase = nullptr;
    QCheckBox *wholeWord = nullptr;
    QRadioButton *up = nullptr;
    QRadioButton *down = nullptr;
    QPushButton *findNext = nullptr;
    QPushButton *replace = nullptr;
    QPushButton *replaceAll = nullptr;
    QPushButton *cancel = nullptr;

private:
    QPushButton *addButton(QVBoxLayout *column, const QString &caption, const char *name)
    {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        column->addWidget(button);
        return button;
    }
};

namespace {

// The editor's text with line feeds between lines and every other character
// as it is. (toPlainText would also turn no-break spaces into spaces, which a
// replace-all would then write back.)
QString documentText(const QPlainTextEdit *editor)
{
    // Characters are exchanged one for one below, so the length stays the same and a cursor
    // position can serve as an index into this text.
    QString text = editor->document()->toRawText();
    for (QChar &ch : text) {
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            ch = QLatin1Char('\n');
    }
    return text;
}

// The editor's text as findDown and findUp read it: a window at a time, lines
// joined with line feeds, every other character as it is.
TextSource documentSource(const QPlainTextEdit *editor)
{
    QTextDocument *document = editor->document();
    // Qt counts a closing paragraph separator even in an empty document: "abc" has a
    // characterCount of 4 and a length of 3. The length is fixed here while the text is read on
    // demand, so the source must be used before the document changes.
    return {document->characterCount() - 1, [document](qsizetype start, qsizetype end) {
                QTextCursor range(document);
                range.setPosition(int(start));
                range.setPosition(int(end), QTextCursor::KeepAnchor);
                QString text = range.selectedText();
                for (QChar &ch : text) {
                    if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
                        ch = QLatin1Char('\n');
                }
                return text;
            }};
}

} // namespace

FindReplace::FindReplace(QObject *parent)
    : QObject(parent)
{
}

// The dialogs are children of the editor's window, not of this object. If that window went first,
// the QPointers are null and deleting them does nothing.
FindReplace::~FindReplace()
{
    delete m_findDialog;
    delete m_replaceDialog;
}

// The editor is not owned. The QPointer turns null when it is destroyed, which the searches check
// for.
void FindReplace::setEditor(QPlainTextEdit *editor)
{
    m_editor = editor;
}

QPlainTextEdit *FindReplace::editor() const
{
    return m_editor;
}

// Reloading rewrites all fields of both dialogs, so anything typed but not yet taken by a button
// press gives way to the stored values. Of 300 characters the first 255 are kept.
void FindReplace::setFindText(const QString &text)
{
    m_findText = text.left(MaxSearchTextLength);
    loadFields(m_findDialog);
    loadFields(m_replaceDialog);
}

void FindReplace::setReplaceText(const QString &text)
{
    m_replaceText = text.left(MaxSearchTextLength);
    loadFields(m_findDialog);
    loadFields(m_replaceDialog);
}

// Affects the find dialog's searches; those of the replace kind go down whatever is stored here.
void FindReplace::setDirection(SearchDirection direction)
{
    m_direction = direction;
    loadFields(m_findDialog);
    loadFields(m_replaceDialog);
}

void FindReplace::setMatchCase(bool on)
{
    m_options.matchCase = on;
    loadFields(m_findDialog);
    loadFields(m_replaceDialog);
}

void FindReplace::setWholeWord(bool on)
{
    m_options.wholeWord = on;
    loadFields(m_findDialog);
    loadFields(m_replaceDialog);
}

void FindReplace::showFind()
{
    open(Kind::Find);
}

void FindReplace::showReplace()
{
    open(Kind::Replace);
}

QDialog *FindReplace::findDialog() const
{
    return m_findDialog;
}

QDialog *FindReplace::replaceDialog() const
{
    return m_replaceDialog;
}

SearchDialog *FindReplace::dialogOf(Kind kind) const
{
    return kind == Kind::Find ? m_findDialog : m_replaceDialog;
}

// Creates the dialog at its first opening and reuses it later, so its buttons are connected once.
// If the parent window has deleted it, the QPointer is null and a new one is made.
void FindReplace::open(Kind kind)
{
    // Noted even when the dialog is already open, since findNext() takes its fields and its search
    // direction from the kind opened last.
    m_lastOpened = kind;
    QPointer<SearchDialog> &dialog = kind == Kind::Find ? m_findDialog : m_replaceDialog;
    if (!dialog) {
        dialog = new SearchDialog(kind == Kind::Replace, m_editor ? m_editor->window() : nullptr);
        // The button searches for its own dialog's kind, not for the one opened last: both dialogs
        // can be open together.
        connect(dialog->findNext, &QPushButton::clicked, this, [this, kind] {
            takeFields(kind);
            searchAndSelect(kind);
        });
        if (kind == Kind::Replace) {
            connect(dialog->replace, &QPushButton::clicked, this, &FindReplace::replace);
            connect(dialog->replaceAll, &QPushButton::clicked, this, &FindReplace::replaceAll);
        }
    }
    // An open dialog keeps what is being typed into it.
    if (!dialog->isVisible()) {
        loadFields(dialog);
        dialog->show();
        dialog->what->setFocus();
        dialog->what->selectAll();
    }
    dialog->raise();
    dialog->activateWindow();
}

// Accepts null for a dialog not made yet. Setting the search text also enables or disables the
// buttons through textChanged.
void FindReplace::loadFields(SearchDialog *dialog) const
{
    if (!dialog)
        return;
    dialog->what->setText(m_findText);
    if (dialog->with)
        dialog->with->setText(m_replaceText);
    dialog->matchCase->setChecked(m_options.matchCase);
    dialog->wholeWord->setChecked(m_options.wholeWord);
    if (dialog->up) {
        // An exclusive radio button that is checked ignores setChecked(false), so both are set:
        // the call that passes true makes the switch.
        dialog->up->setChecked(m_direction == SearchDirection::Up);
        dialog->down->setChecked(m_direction == SearchDirection::Down);
    }
}

// Fields of a hidden dialog are ignored, so text typed before Cancel does not become the search
// text. The replace dialog has no direction and leaves the stored one alone.
void FindReplace::takeFields(Kind kind)
{
    SearchDialog *dialog = dialogOf(kind);
    if (!dialog || !dialog->isVisible())
        return;
    m_findText = dialog->what->text().left(MaxSearchTextLength);
    if (dialog->with)
        m_replaceText = dialog->with->text().left(MaxSearchTextLength);
    m_options.matchCase = dialog->matchCase->isChecked();
    m_options.wholeWord = dialog->wholeWord->isChecked();
    if (dialog->down)
        m_direction = dialog->down->isChecked() ? SearchDirection::Down : SearchDirection::Up;
}

bool FindReplace::findNext()
{
    takeFields(m_lastOpened);
    return searchAndSelect(m_lastOpened);
}

// Selects the next match, or leaves the selection alone and shows the not-found box. Starting
// outside the current selection moves repeated searches on: with characters 3 to 6 selected, a
// downward search starts at 6 and an upward one at 3.
bool FindReplace::searchAndSelect(Kind kind)
{
    if (!m_editor || m_findText.isEmpty())
        return false;
    const TextSource text = documentSource(m_editor);
    const QTextCursor cursor = m_editor->textCursor();
    const bool down = kind == Kind::Replace || m_direction == SearchDirection::Down;
    const qsizetype at = down ? findDown(text, m_findText, cursor.selectionEnd(), m_options)
                              : findUp(text, m_findText, cursor.selectionStart(), m_options);
    if (at < 0) {
        showMessage(kind, notFoundMessage(m_findText));
        return false;
    }
    // A match is exactly as long as the search text: found at 10, a text of 4 characters selects
    // 10 to 14.
    select(at, at + m_findText.size());
    return true;
}

// With nothing selected, one press finds a match, replaces it and moves to the next. A selection
// that is not the search text is left as it is and the search goes on from its end. The closing
// search may show the not-found box although a replacement was made and true is returned.
bool FindReplace::replace()
{
    takeFields(Kind::Replace);
    if (!m_editor || m_findText.isEmpty())
        return false;
    if (!m_editor->textCursor().hasSelection() && !searchAndSelect(Kind::Replace))
        return false;

    bool replaced = false;
    // Read again here, because the search above may just have made the selection.
    QTextCursor cursor = m_editor->textCursor();
    if (isSearchText(cursor.selectedText(), m_findText, m_options.matchCase)) {
        // The program's own change: allowed while read-only, and not undoable.
        cursor.insertText(editor::sanitizeForDocument(m_replaceText));
        // The cursor now stands after the inserted text, so the next search cannot match inside
        // it: replacing "a" with "aa" moves on instead of finding its own result.
        m_editor->setTextCursor(cursor);
        m_editor->document()->clearUndoRedoStacks();
        focusEditor();
        replaced = true;
    }
    searchAndSelect(Kind::Replace);
    return replaced;
}

// Works from the end of the selection, so a match that is selected at the time is not replaced.
// When nothing matches, the document, its undo history and the caret stay untouched.
qsizetype FindReplace::replaceAll()
{
    takeFields(Kind::Replace);
    if (!m_editor || m_findText.isEmpty())
        return 0;
    const qsizetype from = m_editor->textCursor().selectionEnd();
    const QString text = documentText(m_editor);
    const ReplaceAllResult result = replaceAllFrom(text, m_findText, editor::sanitizeForDocument(m_replaceText), from,
                                                   m_options);
    if (result.count == 0) {
        showMessage(Kind::Replace, notFoundMessage(m_findText));
        return 0;
    }
    // One edit from the first replaced character to the last: the text
    // around it, and before `from`, is unchanged, so the caret can stay
    // where the replacing began. Not undoable, and it empties the history.
    const QString &replaced = result.text;
    // Finds the first difference. Replacing "one" with "on" in "one two one!" gives "on two on!",
    // so start is 2. The comparison from the end then finds one equal character, "!", and
    // positions 2 to 11 are overwritten with " two on".
    const qsizetype start =
        std::mismatch(text.begin() + from, text.end(), replaced.begin() + from, replaced.end()).first - text.begin();
    // Keeps the backward comparison from running into the equal start. With "aa" replaced by "a",
    // "aaaa" becomes "aa": start is 2, nothing is left to compare, and positions 2 to 4 are
    // removed.
    const qsizetype kept = std::min(text.size(), replaced.size()) - start;
    const qsizetype sameEnd = std::mismatch(text.rbegin(), text.rbegin() + kept, replaced.rbegin()).first
                            - text.rbegin();
    QTextDocument *document = m_editor->document();
    // Switching undo off empties the history and keeps this edit out of it. The earlier setting is
    // put back afterwards, so a document without undo stays without it.
    const bool undoable = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor range(document);
    range.setPosition(int(start));
    range.setPosition(int(text.size() - sameEnd), QTextCursor::KeepAnchor);
    range.insertText(replaced.mid(start, replaced.size() - sameEnd - start));
    document->setUndoRedoEnabled(undoable);
    QTextCursor caret(m_editor->document());
    caret.setPosition(int(from));
    m_editor->setTextCursor(caret);
    m_editor->ensureCursorVisible();
    showMessage(Kind::Replace, replacedMessage(result.count, m_findText));
    return result.count;
}

// Puts the anchor at the start and the caret at the end. The editor must be set, which
// searchAndSelect() checks before calling.
void FindReplace::select(qsizetype start, qsizetype end)
{
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
    focusEditor();
}

void FindReplace::focusEditor()
{
    // The dialog is a window of its own, so the editor's window is activated
    // first. While the editor is hidden (another tab in front) this does
    // nothing, and the selection waits there.
    m_editor->activateWindow();
    m_editor->setFocus(Qt::OtherFocusReason);
}

// Blocks until the box is closed. When the dialog of this kind was not made yet, as when a search
// is started from code, the editor's window owns the box.
void FindReplace::showMessage(Kind kind, const QString &text)
{
    QWidget *owner = dialogOf(kind);
    if (!owner && m_editor)
        owner = m_editor->window();
    QMessageBox box(QMessageBox::Information, kind == Kind::Find ? QStringLiteral("Find") : QStringLiteral("Replace"),
                    text, QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("SearchMessageBox"));
    // The search text is shown as typed, never read as markup.
    box.setTextFormat(Qt::PlainText);
    platform::fitCaption(&box);
    box.exec();
}

} // namespace app
