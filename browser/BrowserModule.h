#pragma once

// The boundary between the editor and the browser library, which is loaded
// at run time so that the editor starts without paying for the web engine.
// Only plain virtual calls cross it.

#include <QKeySequence>
#include <QList>
#include <QString>

class QWidget;

namespace browser {

class PaneHandle
{
public:
    virtual QWidget *widget() = 0;
    virtual void navigate(const QString &address) = 0;
    // The keys of the main window's menus; the pane's text boxes leave them
    // to the menus.
    virtual void setMenuShortcuts(const QList<QKeySequence> &keys) = 0;

protected:
    ~PaneHandle() = default;
};

class BrowserModule
{
public:
    // Fills `sheet` with the browser pane; the pane belongs to the sheet.
    virtual PaneHandle *createPane(QWidget *sheet) = 0;

protected:
    ~BrowserModule() = default;
};

// The library's one exported function, returning its BrowserModule.
using BrowserModuleEntry = BrowserModule *(*)();
inline constexpr char BrowserModuleEntryName[] = "larkspire_browser_module";

} // namespace browser
