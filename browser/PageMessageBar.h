#pragma once

// The bar at the top of the browser's page area for what a page's script
// says through alert(), confirm() or prompt(). A message (an alert, or a
// question the engine had to decline at once) is only told. A question the
// page waits on is asked: its words, OK and "Отмена", and for prompt() a
// field with the page's proposal. The bar is not modal and takes the keyboard
// focus only when the member was in the page: otherwise its controls take it
// from a click or Tab.

#include "browser/BrowserEngine.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QToolButton;

namespace browser {

// The bar's text for a message: its kind, the page's words (on one line, cut
// short when long) and, for a question, the answer it was given.
QString pageMessageText(PageDialog kind, const QString &text);
// The bar's text for a question that waits for the member.
QString pageQuestionText(PageDialog kind, const QString &text);

class PageMessageBar : public QFrame
{
    Q_OBJECT

public:
    explicit PageMessageBar(QWidget *parent = nullptr);

    // Shows `text` (from pageMessageText); `offerStop` adds the button that
    // stops the page's further messages.
    void showMessage(const QString &text, bool offerStop);
    // Asks the page's question (`text` from pageQuestionText); a prompt's
    // field holds `proposal`. `takeFocus` puts the keyboard focus on the
    // field, or on OK.
    void showQuestion(const QString &text, bool withField, const QString &proposal, bool offerStop, bool takeFocus);
    bool isAsking() const { return m_asking; }

    QLabel *messageLabel = nullptr;
    QLineEdit *answerField = nullptr;
    QToolButton *okButton = nullptr;
    QToolButton *cancelButton = nullptr;
    QToolButton *closeButton = nullptr;
    QToolButton *stopButton = nullptr;

signals:
    void closeClicked();
    void stopClicked();
    // The member answered the question; `text` is the field's for prompt().
    void answered(bool accepted, const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setAsking(bool asking);
    void giveAnswer(bool accepted);

    bool m_asking = false;
};

} // namespace browser
