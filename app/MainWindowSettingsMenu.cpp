// The Settings menu: the editor's font and the switches for word wrap,
// read-only, the browser and the status bar.

#include "app/MainWindow.h"

#include "app/BrowserHost.h"
#include "editor/ColoringEditor.h"
#include "platform/StatusPanels.h"

#include <QFontDialog>
#include <QFontInfo>
#include <QTabBar>
#include <QTabWidget>

namespace app {

void MainWindow::applyWordWrap(bool wrap)
{
    pageEditor->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    pageEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pageEditor->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void MainWindow::applyReadOnly(bool readOnly)
{
    pageEditor->setReadOnly(readOnly);
    // The caret still moves and selects from the keyboard while read-only.
    if (readOnly)
        pageEditor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void MainWindow::applyBrowserTabs(bool shown)
{
    // The web engine is loaded only once the browser is switched on.
    browserHost->setWanted(shown);
    tabs->setCurrentWidget(editorTab);
    // Hidden, the browser page is out of reach of Ctrl+Tab as well.
    tabs->setTabVisible(tabs->indexOf(browserTab), shown);
    tabs->tabBar()->setTabEnabled(tabs->indexOf(browserTab), shown);
    tabs->tabBar()->setVisible(shown);
}

void MainWindow::chooseFont()
{
    // The dialog opens on the family the editor really shows: a stored family
    // that is not installed would open it on some other family, and OK would
    // then switch the editor to that one.
    const QFont current = pageEditor->editorFont();
    QFont shown = current;
    const QFontInfo onScreen(current);
    shown.setFamilies({onScreen.family()});
    // Named too, or the dialog may take another style of the family (such
    // as Oblique) for the one shown.
    shown.setStyleName(onScreen.styleName());
    QFontDialog dialog(shown, this);
    dialog.setObjectName(QStringLiteral("fontDialog"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    const auto sameChoice = [](const QFont &a, const QFont &b) {
        return QFontInfo(a).family() == QFontInfo(b).family() && a.pointSizeF() == b.pointSizeF()
            && a.weight() == b.weight() && a.italic() == b.italic() && a.underline() == b.underline()
            && a.strikeOut() == b.strikeOut();
    };
    // OK without a change keeps the editor's font and the name it is stored under.
    if (sameChoice(chosen, shown))
        return;
    pageEditor->setEditorFont(chosen);
}

void MainWindow::toggleWordWrap()
{
    const bool wrap = pageEditor->lineWrapMode() == QPlainTextEdit::NoWrap;
    applyWordWrap(wrap);
    menus.settings.wordWrap->setChecked(wrap);
}

void MainWindow::toggleReadOnly()
{
    applyReadOnly(menus.settings.readOnly->isChecked());
}

void MainWindow::toggleBrowser()
{
    applyBrowserTabs(menus.settings.browser->isChecked());
}

void MainWindow::toggleStatusBar()
{
    statusPanels->setVisible(menus.settings.statusBar->isChecked());
}

} // namespace app
