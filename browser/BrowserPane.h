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

    QWidget *toolBar = nullptr;
    QToolButton *backButton = nullptr;
    QToolButton *forwardButton = nullptr;
    AddressBox *addressBox = nullptr;
    QToolButton *goButton = nullptr;
    QProgressBar *progressBar = nullptr;
    QWidget *browserView = nullptr;
    QHeaderView *statusStrip = nullptr;

signals:
    // "Прочитано N Kбайт из M" for each report with Progress of 1 or more.
    void readTextChanged(const QString &text);

private:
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

    BrowserEngine *m_engine;
    QString m_readText;
    // Set while a navigation that the member entered in the address box is
    // under way; its final address goes into the typed-address history.
    bool m_typedNavigation = false;
};

} // namespace browser
