#pragma once

// The browser tab: a flat tool bar with Back, Forward, the address box, Go
// and the progress bar; the browser itself; and the header strip whose
// section 1 shows the address being opened.

#include "browser/BrowserModule.h"

#include <QWidget>

class QHeaderView;
class QProgressBar;
class QToolButton;
class QUrl;

namespace browser {

class AddressBox;
class BrowserEngine;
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

    QWidget *ToolBar = nullptr;
    QToolButton *ToolButton19 = nullptr;
    QToolButton *ToolButton21 = nullptr;
    AddressBox *IEAddress1 = nullptr;
    QToolButton *ToolButton1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QWidget *WebBrowser1 = nullptr;
    QHeaderView *StatusBar2 = nullptr;

signals:
    // "Прочитано N Kбайт из M" for each report with Progress of 1 or more.
    void readTextChanged(const QString &text);

private:
    void createToolBar();
    void createStatusBar2();

    void ToolButton19Click();
    void ToolButton21Click();
    void ToolButton1Click();
    void IEAddress1Chosen(const QString &address);
    void WebBrowser1BeforeNavigate2(const QUrl &url);
    void pageAddressChanged(const QUrl &url);
    void showAddress(const QString &address);
    void WebBrowser1ProgressChange(int progress, int progressMax);
    void WebBrowser1LoadFinished(bool ok);

    BrowserEngine *m_engine;
    QString m_readText;
    // Set while a navigation that the member entered in the address box is
    // under way; its final address goes into the typed-address history.
    bool m_typedNavigation = false;
};

} // namespace browser
