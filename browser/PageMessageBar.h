#pragma once

// The bar at the top of the browser's page area that shows what a page's
// script said through alert(), confirm() or prompt(). The engine has already
// answered the script; the bar only tells the member. It is not modal and
// never takes the keyboard focus: its buttons take it only from Tab.

#include "browser/BrowserEngine.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace browser {

// The bar's text for what the page said: its kind, the page's words (on one
// line, cut short when long) and, for a question, the answer it was given.
QString pageMessageText(PageDialog kind, const QString &text);

class PageMessageBar : public QFrame
{
    Q_OBJECT

public:
    explicit PageMessageBar(QWidget *parent = nullptr);

    // Shows `text` (from pageMessageText); `offerStop` adds the button that
    // stops the page's further messages.
    void showMessage(const QString &text, bool offerStop);

    QLabel *messageLabel = nullptr;
    QToolButton *closeButton = nullptr;
    QToolButton *stopButton = nullptr;

signals:
    void closeClicked();
    void stopClicked();
};

} // namespace browser
