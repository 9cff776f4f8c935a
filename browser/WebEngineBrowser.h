#pragma once

// The browser engine over Qt WebEngine: a QWebEngineView whose page reports
// every navigation request, frames included, before it starts.

#include "browser/BrowserEngine.h"

#include <QPointer>

class QWebEngineProfile;
class QWebEngineView;

namespace browser {

class WebEngineBrowser : public BrowserEngine
{
    Q_OBJECT

public:
    explicit WebEngineBrowser(QObject *parent = nullptr);
    ~WebEngineBrowser() override;

    bool canGoBack() const override;
    bool canGoForward() const override;
    QUrl url() const override;
    QString title() const override;
    QWidget *view() const override;
    void answerPageQuestion(bool accepted, const QString &text = QString()) override;

    QWebEngineView *webView() const;

    // The profile every view shares: the user agent with the browser's name
    // in its platform part, pages kept in memory only.
    static QWebEngineProfile *profile();

protected:
    void loadAddress(const QString &address) override;
    void historyBack() override;
    void historyForward() override;

private:
    class Page;

    QPointer<QWebEngineView> m_view;
    QPointer<Page> m_page;
};

} // namespace browser
