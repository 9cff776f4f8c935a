#pragma once

// A find-and-replace component bound to an editor. It keeps its own search
// text, replacement text and options for the whole run and shows them in a
// modeless find dialog or a modeless replace dialog; the dialogs' buttons
// search, select and replace in the editor.
//
// A search resumes from the editor's selection: downward from its end,
// upward from its start, so that repeated presses walk from match to match.
// It never wraps around. The replace dialog always searches downward.

#include "app/TextSearch.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QPlainTextEdit;
class QWidget;

namespace app {

class SearchDialog;

enum class SearchDirection { Up, Down };

inline constexpr int MaxSearchTextLength = 255;

// The texts of the component's message boxes. They and the boxes' captions
// ("Find", "Replace") keep the component's own English wording, while the
// dialogs' fields and buttons are Russian.
QString notFoundMessage(const QString &what);
QString replacedMessage(qsizetype count, const QString &what);

class FindReplace : public QObject
{
    Q_OBJECT

public:
    explicit FindReplace(QObject *parent = nullptr);
    ~FindReplace() override;

    void setEditor(QPlainTextEdit *editor);
    QPlainTextEdit *editor() const;

    // The texts are cut to MaxSearchTextLength characters. Setting a value
    // also shows it in a dialog that is open.
    QString findText() const { return m_findText; }
    void setFindText(const QString &text);
    QString replaceText() const { return m_replaceText; }
    void setReplaceText(const QString &text);
    SearchDirection direction() const { return m_direction; }
    void setDirection(SearchDirection direction);
    bool matchCase() const { return m_options.matchCase; }
    void setMatchCase(bool on);
    bool wholeWord() const { return m_options.wholeWord; }
    void setWholeWord(bool on);

    // Opens the dialog with the component's texts and options, or brings it
    // to the front when it is open already. Neither searches.
    void showFind();
    void showReplace();

    // Null until the dialog is first shown.
    QDialog *findDialog() const;
    QDialog *replaceDialog() const;

    // The dialogs' buttons. Each first takes the fields of its open dialog as
    // the component's own. findNext acts for the dialog opened last (the find
    // dialog when neither was). With an empty search text they do nothing.
    //
    // Selects the next match; shows the not-found box when there is none.
    bool findNext();
    // Replaces the selection when it is the search text (searching first
    // when nothing is selected), then selects the next match. Returns
    // whether a replacement was made.
    bool replace();
    // Replaces every match from the end of the selection to the end of the
    // text and reports the count. Returns the count.
    qsizetype replaceAll();

private:
    enum class Kind { Find, Replace };

    SearchDialog *dialogOf(Kind kind) const;
    void open(Kind kind);
    void loadFields(SearchDialog *dialog) const;
    void takeFields(Kind kind);
    bool searchAndSelect(Kind kind);
    void select(qsizetype start, qsizetype end);
    void focusEditor();
    void showMessage(Kind kind, const QString &text);

    QPointer<QPlainTextEdit> m_editor;
    QString m_findText;
    QString m_replaceText;
    SearchDirection m_direction = SearchDirection::Up;
    SearchOptions m_options;
    Kind m_lastOpened = Kind::Find;
    QPointer<SearchDialog> m_findDialog;
    QPointer<SearchDialog> m_replaceDialog;
};

} // namespace app
