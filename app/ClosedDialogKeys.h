#pragma once

// Keys typed just as a modal dialog closes. Keys handled in the same round
// of window-system events as the dialog's Enter come before the command
// that opened the dialog has done its work (before the page is read), and
// the window system addresses a key to the window that had the focus when
// it was pressed, so keys typed right after Enter still arrive for the
// dialog or its completion pop-up after they have closed; Qt hands those to
// the hidden dialog, or drops them once its windows are gone.

class QDialog;
class QWidget;

namespace app {

// Takes `dialog`, about to be shown. Once it closes, keys are held until the
// event loop runs again (the command has finished), then handed in the
// order typed to the window that has the focus (`owner`'s, unless another
// window of the program has it). The dialog is kept, hidden, until keys have
// stopped arriving for its windows, and those that still do are handed on
// the same way; then it is deleted.
void passOnKeysAfterClosing(QDialog *dialog, QWidget *owner);

} // namespace app
