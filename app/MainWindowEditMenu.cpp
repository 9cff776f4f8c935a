// The Edit menu and the editor's context menu: undo, the clipboard, find and
// replace, whole-text commands and the refresh.

#include "app/MainWindow.h"

#include "app/FindReplace.h"
#include "editor/ColoringEditor.h"

#include <QTextCursor>

namespace app {

void MainWindow::undoEdit()
{
    pageEditor->undoOrRedo();
}

void MainWindow::cutSelection()
{
    pageEditor->cut();
}

void MainWindow::copySelection()
{
    pageEditor->copy();
}

void MainWindow::pasteClipboard()
{
    pageEditor->paste();
}

void MainWindow::deleteSelection()
{
    // The removal below goes through a QTextCursor, which edits the document even when the widget
    // is read-only, so the flag is checked here.
    if (pageEditor->isReadOnly())
        return;
    QTextCursor cursor = pageEditor->textCursor();
    cursor.removeSelectedText();
    pageEditor->setTextCursor(cursor);
}

void MainWindow::showFind()
{
    finder->showFind();
}

void MainWindow::findNext()
{
    finder->showFind();
}

void MainWindow::showReplace()
{
    replacer->showReplace();
}

void MainWindow::copyWholeText()
{
    pageEditor->selectAll();
    // The copy takes only what is selected, so selectAll() must come first.
    pageEditor->copy();
    pageEditor->paste();
}

void MainWindow::clearText()
{
    // Unlike newDocument(), this leaves currentFileName as it is, so a later Save writes the
    // emptied text over the same file.
    pageEditor->setText(QString());
}

void MainWindow::selectAllText()
{
    pageEditor->selectAll();
}

void MainWindow::refreshEditor()
{
    pageEditor->invalidate();
}

} // namespace app
