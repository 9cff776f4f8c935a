#pragma once

// A browser engine without a web engine: it records what the pane asks of
// it and keeps a history list, and the test raises its events by hand.

#include "browser/BrowserEngine.h"

#include <QStringList>

class FakeBrowserEngine : public browser::BrowserEngine
{
    Q_OBJECT

public:
    using BrowserEngine::BrowserEngine;

    QStringList loaded;  // addresses given to loadAddress
    QStringList history; // pages visited, oldest first
    int current = -1;
    int backCalls = 0;
    int forwardCalls = 0;
    QString pageTitle;
    // What answerPageQuestion was given, oldest first.
    QList<QPair<bool, QString>> answers;

    bool canGoBack() const override { return current > 0; }
    bool canGoForward() const override { return current >= 0 && current + 1 < history.size(); }
    QUrl url() const override { return current >= 0 ? QUrl(history.at(current)) : QUrl(); }
    QString title() const override { return pageTitle; }
    QWidget *view() const override { return nullptr; }
    void answerPageQuestion(bool accepted, const QString &text) override { answers.append({accepted, text}); }

    // A navigation that ends on `finalAddress` (after redirects, say).
    void finishLoad(const QString &finalAddress, bool ok = true)
    {
        if (ok) {
            history = history.mid(0, current + 1);
            history << finalAddress;
            current = int(history.size()) - 1;
        }
        emit loadFinished(ok);
    }

protected:
    void loadAddress(const QString &address) override { loaded << address; }
    void historyBack() override
    {
        ++backCalls;
        --current;
    }
    void historyForward() override
    {
        ++forwardCalls;
        ++current;
    }
};
