#pragma once

// What the browser pane needs of an embedded browser: navigate, go back, go
// forward, and the before-navigate and progress events. The pane holds only
// this interface, so its logic runs the same over the web engine and over a
// test double.

#include <QObject>
#include <QString>
#include <QUrl>

#include <stdexcept>

namespace browser {

// The failure of Back or Forward with no page in that direction, carrying
// the description the platform gives for an unspecified failure.
class NavigationError : public std::runtime_error
{
public:
    NavigationError();
};

// True when the address is empty once leading and trailing spaces and
// control characters are taken off.
bool isBlankAddress(const QString &address);

// The kinds of box a page's script asks for: alert(), confirm(), prompt().
enum class PageDialog { Alert, Confirm, Prompt };

// Whether a page may open the address at the top level through a link or
// script that asks for a new window. The engine refuses a page's own
// top-level navigations to data: and javascript: addresses; a new-window
// request is held to the same rule.
bool mayOpenFromNewWindowRequest(const QUrl &url);

class BrowserEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Loads the address; a blank address is ignored.
    void navigate(const QString &address);
    // Move through the browser's history; throw NavigationError when there
    // is no page in that direction, leaving page and history as they were.
    void goBack();
    void goForward();

    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    // Address and title of the page loaded last.
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    // The widget that shows the pages; null for a test double.
    virtual QWidget *view() const = 0;

    // Answers the question the page waits on (pageQuestionAsked); `text` is
    // prompt()'s answer. Nothing happens when no question waits.
    virtual void answerPageQuestion(bool accepted, const QString &text = QString()) = 0;

signals:
    // Raised before every navigation, of the page and of each frame in it.
    void beforeNavigate(const QUrl &url);
    // The address of the shown page changed, with or without a navigation
    // (a link within the page, a redirect).
    void urlChanged(const QUrl &url);
    // Progress of the current download; Progress of 0 or less when idle.
    void progressChange(int progress, int progressMax);
    // A page starts loading in place of the shown one (not a frame).
    void loadStarted();
    // A page has finished loading (ok is false when it failed).
    void loadFinished(bool ok);
    void titleChanged(const QString &title);
    // A page's script asked for a box that the engine has already answered
    // without one: alert() returns at once, and a confirm() or prompt() that
    // could not wait for the member (another question waits, a modal window
    // is open) is declined. The signal only tells what the page said.
    void pageDialog(browser::PageDialog kind, const QString &text);
    // A page's script waits on confirm() or prompt() (`defaultText` is the
    // prompt's proposal) until answerPageQuestion(), or until the page is
    // left or the engine closes, which answer "Отмена".
    void pageQuestionAsked(browser::PageDialog kind, const QString &text, const QString &defaultText);
    // The question asked last no longer waits: answered or withdrawn.
    void pageQuestionEnded();

protected:
    virtual void loadAddress(const QString &address) = 0;
    virtual void historyBack() = 0;
    virtual void historyForward() = 0;
};

} // namespace browser
