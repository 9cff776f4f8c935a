#pragma once

// The browser tab: a flat tool bar with Back, Forward, the address box, Go
// and the progress bar; the browser itself; and the header strip whose
// section 1 shows the address being opened.

#include "browser/BrowserEngine.h"
#include "browser/BrowserModule.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class QHeaderView;
class QProgressBar;
class QToolButton;
class QUrl;

namespace browser {

class AddressBox;
class PageMessageBar;
class TypedAddressHistory;

class BrowserPane : public QWidget, public PaneHandle
{
    Q_OBJECT

public:
    // Takes `engine` (its view goes between the tool bar and the strip);
    // `history` must outlive the pane.
    BrowserPane(BrowserEngine *engine, TypedAddressHistory *history, QWidget *parent = nullptr);

    QWidget *widget() override { return this; }
    void navigate(const QString &address) override;
    void setMenuShortcuts(const QList<QKeySequence> &keys) override;

    BrowserEngine *engine() const { return m_engine; }
    // The text of the latest progress report of a running download; it is
    // kept, not shown (see readTextChanged).
    QString readText() const { return m_readText; }

    QWidget *toolBar = nullptr;
    QToolButton *backButton = nullptr;
    QToolButton *forwardButton = nullptr;
    AddressBox *addressBox = nullptr;
    QToolButton *goButton = nullptr;
    QProgressBar *progressBar = nullptr;
    QWidget *browserView = nullptr;
    QHeaderView *statusStrip = nullptr;
    // Above the browser: what the page's script said, when it asked for a box.
    PageMessageBar *messageBar = nullptr;

signals:
    // "Прочитано N Kбайт из M" for each report with Progress of 1 or more.
    void readTextChanged(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct PageMessage {
        PageDialog kind;
        QString text;
        QString proposal;
    };

    void createToolBar();
    void createStatusStrip();

    void goBack();
    void goForward();
    void goToTypedAddress();
    void openChosenAddress(const QString &address);
    void showStartingAddress(const QUrl &url);
    void pageAddressChanged(const QUrl &url);
    void showAddress(const QString &address);
    void showProgress(int progress, int progressMax);
    void rememberTypedAddress(bool ok);
    void takePageDialog(PageDialog kind, const QString &text);
    void takePageQuestion(PageDialog kind, const QString &text, const QString &proposal);
    void showPageQuestion(bool takeFocus);
    void answerPageQuestion(bool accepted, const QString &text);
    void endPageQuestion();
    void showWaitingPageMessage();
    void closePageMessage();
    void stopPageMessages();
    void forgetPageMessages();

    BrowserEngine *m_engine;
    QString m_readText;
    // Set while a navigation that the member entered in the address box is
    // under way; its final address goes into the typed-address history.
    bool m_typedNavigation = false;
    // The page's latest message not shown yet: the pane was hidden, or a
    // question held the bar.
    std::optional<PageMessage> m_waitingMessage;
    // The question the page waits on, shown in the bar while the pane shows.
    std::optional<PageMessage> m_question;
    // Boxes the shown page has asked for since it began to load.
    int m_pageDialogs = 0;
    // The member stopped the shown page's messages.
    bool m_pageMessagesStopped = false;
    // Runs after a message is shown; messages meanwhile wait for it.
    QTimer m_pageMessagePace;
};

} // namespace browser
