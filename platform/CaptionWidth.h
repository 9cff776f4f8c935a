#pragma once

// Room for a window's whole caption in the window manager's title bar.

#include <QString>

class QMessageBox;
class QWidget;

namespace platform {

// The narrowest window width at which the usual window managers show
// `caption` whole: the title in a bold title-bar font, plus the icon and
// buttons around it.
int captionFitWidth(const QString &caption);

// Makes `window` at least captionFitWidth() of its title wide by widening
// `spanning`, a control that spans the window's width, since dialogs whose
// layout sets their size ignore a minimum width of their own.
void fitCaption(QWidget *window, QWidget *spanning);

// The same for a message box, which sizes itself to its text.
void fitCaption(QMessageBox *box);

} // namespace platform
