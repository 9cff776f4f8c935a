#include "browser/WebEngineBrowser.h"

#include "browser/EngineLanguage.h"
#include "browser/UserAgent.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace browser {

namespace {

// The engine asks whether to leave a page that has a "beforeunload" handler
// through javaScriptConfirm(), with this question of its own.
bool isLeavePageQuestion(const QString &message)
{
    return message
           == QCoreApplication::translate("QWebEnginePage",
                                          "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

// The engine's own boxes for alert(), confirm() and prompt() are modal to the
// whole window, and a page that asks again from each answer would hold the
// editor for ever. These calls wait for their answer, so they are answered at
// once, without a box: confirm() declined and prompt() given no text, as
// nothing is agreed to without the member. Leaving a page is the member's
// own doing and is always allowed.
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
        said(PageDialog::Confirm, message);
        return false;
    }

    bool javaScriptPrompt(const QUrl &, const QString &message, const QString &, QString *) override
    {
        said(PageDialog::Prompt, message);
        return false;
    }

    virtual void said(PageDialog, const QString &) {}
};

class Page : public QuietPage
{
public:
    Page(WebEngineBrowser *browser, QObject *parent)
        : QuietPage(WebEngineBrowser::profile(), parent), m_browser(browser)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (m_browser)
            emit m_browser->beforeNavigate(url);
        return true;
    }

    // Script errors are not reported; the script goes on.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

    // A link that asks for a new window opens in this one.
    QWebEnginePage *createWindow(WebWindowType) override;

    void said(PageDialog kind, const QString &message) override
    {
        if (m_browser)
            emit m_browser->pageDialog(kind, message);
    }

private:
    QPointer<WebEngineBrowser> m_browser;
};

// Receives the first navigation of a requested new window and hands its
// address to the page that asked for it, unless the engine would refuse the
// page that address at the top level. The opener's script may call alert()
// and the like on it; they are answered without a box.
class NewWindowCatcher : public QuietPage
{
public:
    NewWindowCatcher(QWebEnginePage *opener)
        : QuietPage(WebEngineBrowser::profile(), opener), m_opener(opener)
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

QWebEnginePage *Page::createWindow(WebWindowType)
{
    return new NewWindowCatcher(this);
}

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
        setEngineLanguageFlag();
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
    : BrowserEngine(parent), m_view(createView())
{
    auto *page = new Page(this, m_view);
    m_view->setPage(page);
    connect(m_view, &QWebEngineView::loadStarted, this, [this] {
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

void WebEngineBrowser::loadAddress(const QString &address)
{
    // Like the system browser, the engine reads "host/path" as a web address.
    m_view->load(QUrl::fromUserInput(address));
}

void WebEngineBrowser::historyBack()
{
    m_view->back();
}

void WebEngineBrowser::historyForward()
{
    m_view->forward();
}

} // namespace browser
