#include "browser/WebEngineBrowser.h"

#include "browser/EngineLanguage.h"
#include "browser/PageQuestion.h"
#include "browser/UserAgent.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <functional>
#include <utility>
#include <vector>

namespace browser {

namespace {

// The engine asks whether to leave a page that has a "beforeunload" handler
// through javaScriptConfirm(), with this question of its own.
bool isLeavePageQuestion(const QString &message)
{
    return message
        == QCoreApplication::translate(
               "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

// The engine's own boxes for alert(), confirm() and prompt() are modal to the
// whole window, and a page that asks again from each answer would hold the
// editor for ever. A page that is not shown in the pane answers them at once,
// without a box: confirm() declined and prompt() given no text, as nothing
// is agreed to without the member. Leaving a page is the member's own doing
// and is always allowed.
class QuietPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptAlert(const QUrl &, const QString &message) override { said(PageDialog::Alert, message); }

    bool javaScriptConfirm(const QUrl &, const QString &message) override
    {
        if (isLeavePageQuestion(message))
            return true;
        return ask(PageDialog::Confirm, message, QString(), nullptr);
    }

    bool javaScriptPrompt(const QUrl &, const QString &message, const QString &defaultValue, QString *result) override
    {
        return ask(PageDialog::Prompt, message, defaultValue, result);
    }

    virtual bool ask(PageDialog kind, const QString &message, const QString &, QString *)
    {
        said(kind, message);
        return false;
    }
    virtual void said(PageDialog, const QString &) {}
};

} // namespace

// The pane's page: its questions wait in the pane's bar for the member.
class WebEngineBrowser::Page : public QuietPage
{
public:
    Page(WebEngineBrowser *browser, QObject *parent)
        : QuietPage(WebEngineBrowser::profile(), parent)
        , m_browser(browser)
    {
    }

    // From the question's start until the engine's call has returned.
    bool isAsking() const { return m_question.isOpen(); }
    void answer(bool accepted, const QString &text) { m_question.answer(accepted, text); }
    void withdrawQuestion() { m_question.withdraw(); }

    // Runs `step` now, or, while a question waits, withdraws it and runs
    // `step` once the page has its answer: the engine is not sent elsewhere
    // while the page is still inside its call.
    void afterQuestion(const std::function<void()> &step)
    {
        if (!isAsking()) {
            step();
            return;
        }
        m_afterQuestion.push_back(step);
        withdrawQuestion();
    }

    // The browser is going while the page waits inside the engine's call:
    // neither the page nor its view may go before the call has returned, so
    // they go after it, together.
    void orphan(QWebEngineView *view)
    {
        m_browser = nullptr;
        m_afterQuestion.clear();
        m_orphanedView = view;
        view->hide();
        view->setParent(nullptr);
        withdrawQuestion();
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame)
            withdrawQuestion();
        if (m_browser)
            emit m_browser->beforeNavigate(url);
        return true;
    }

    // Script errors are not reported; the script goes on.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

    // A link that asks for a new window opens in this one.
    QWebEnginePage *createWindow(WebWindowType) override;

    bool ask(PageDialog kind, const QString &message, const QString &defaultValue, QString *result) override
    {
        if (!m_browser || !PageQuestion::mayWait())
            return QuietPage::ask(kind, message, defaultValue, result);
        m_question.open();
        emit m_browser->pageQuestionAsked(kind, message, defaultValue);
        const PageQuestion::Answer given = m_question.wait();
        if (result && given.accepted)
            *result = given.text;
        if (m_orphanedView) {
            m_orphanedView->deleteLater();
        } else if (m_browser) {
            emit m_browser->pageQuestionEnded();
            // After the engine's call has returned.
            for (const std::function<void()> &step : std::exchange(m_afterQuestion, {}))
                QMetaObject::invokeMethod(m_browser, step, Qt::QueuedConnection);
        }
        return given.accepted;
    }

    void said(PageDialog kind, const QString &message) override
    {
        if (m_browser)
            emit m_browser->pageDialog(kind, message);
    }

private:
    QPointer<WebEngineBrowser> m_browser;
    PageQuestion m_question;
    std::vector<std::function<void()>> m_afterQuestion;
    QPointer<QWebEngineView> m_orphanedView;
};

namespace {

// Receives the first navigation of a requested new window and hands its
// address to the page that asked for it, unless the engine would refuse the
// page that address at the top level. The opener's script may call alert()
// and the like on it; they are answered at once, without a box.
class NewWindowCatcher : public QuietPage
{
public:
    NewWindowCatcher(QWebEnginePage *opener)
        : QuietPage(WebEngineBrowser::profile(), opener)
        , m_opener(opener)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame && m_opener && !m_handed) {
            m_handed = true;
            if (mayOpenFromNewWindowRequest(url))
                m_opener->load(url);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWebEnginePage> m_opener;
    bool m_handed = false;
};

} // namespace

QWebEnginePage *WebEngineBrowser::Page::createWindow(WebWindowType)
{
    return new NewWindowCatcher(this);
}

namespace {

// The view draws its pages in software, into the window's ordinary surface.
// Drawn through OpenGL it would turn the whole window into an OpenGL one:
// the window would be re-created when the view comes (keys typed meanwhile
// are lost) and every repaint of the editor beside it would be composed
// through OpenGL, on many desktops in software too. Set before the first
// view, as the engine reads it once.
QWebEngineView *createView()
{
    static const bool softwareSet = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(softwareSet);
    return new QWebEngineView;
}

} // namespace

QWebEngineProfile *WebEngineBrowser::profile()
{
    static QWebEngineProfile *shared = [] {
        // Read once, as the engine starts with its first profile.
        setEngineFlags();
        auto *profile = new QWebEngineProfile;
        profile->setHttpUserAgent(withPlatformToken(profile->httpUserAgent(), UserAgentToken));
        profile->setHttpAcceptLanguage(AcceptLanguages);
        QWebEngineSettings *settings = profile->settings();
        settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
        // Background sounds and videos play without a click first.
        settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
        return profile;
    }();
    return shared;
}

WebEngineBrowser::WebEngineBrowser(QObject *parent)
    : BrowserEngine(parent)
    , m_view(createView())
    , m_page(new Page(this, m_view))
{
    m_view->setPage(m_page);
    // A page that is left, or whose renderer is gone, has no question left.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        if (m_page)
            m_page->withdrawQuestion();
    });
    connect(m_view, &QWebEngineView::loadStarted, this, [this] {
        if (m_page)
            m_page->withdrawQuestion();
        emit progressChange(0, 100);
        emit loadStarted();
    });
    connect(m_view, &QWebEngineView::loadProgress, this, [this](int percent) { emit progressChange(percent, 100); });
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        // A finished download reports Progress -1, as between downloads.
        emit progressChange(-1, 100);
        emit loadFinished(ok);
    });
    connect(m_view, &QWebEngineView::titleChanged, this, &BrowserEngine::titleChanged);
    connect(m_view, &QWebEngineView::urlChanged, this, &BrowserEngine::urlChanged);
}

WebEngineBrowser::~WebEngineBrowser()
{
    if (m_page && m_page->isAsking() && m_view) {
        m_page->orphan(m_view);
        return;
    }
    // The view may already be gone with the widget that holds it.
    delete m_view.data();
}

bool WebEngineBrowser::canGoBack() const
{
    return m_view->history()->canGoBack();
}

bool WebEngineBrowser::canGoForward() const
{
    return m_view->history()->canGoForward();
}

QUrl WebEngineBrowser::url() const
{
    return m_view->url();
}

QString WebEngineBrowser::title() const
{
    return m_view->title();
}

QWidget *WebEngineBrowser::view() const
{
    return m_view;
}

QWebEngineView *WebEngineBrowser::webView() const
{
    return m_view;
}

void WebEngineBrowser::answerPageQuestion(bool accepted, const QString &text)
{
    if (m_page)
        m_page->answer(accepted, text);
}

// Leaving the page answers its question "Отмена" first.
void WebEngineBrowser::loadAddress(const QString &address)
{
    // Like the system browser, the engine reads "host/path" as a web address.
    const QUrl url = QUrl::fromUserInput(address);
    m_page->afterQuestion([this, url] { m_view->load(url); });
}

void WebEngineBrowser::historyBack()
{
    m_page->afterQuestion([this] { m_view->back(); });
}

void WebEngineBrowser::historyForward()
{
    m_page->afterQuestion([this] { m_view->forward(); });
}

} // namespace browser
