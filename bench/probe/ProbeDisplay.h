// The probe's one connection to the X display: the damage reported on the
// root window, and the managed windows of the programs it starts.

#pragma once

#include "ProbeSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <sys/types.h>

#include <set>
#include <vector>

namespace probe {

// ---------------------------------------------------------------- X state

extern Display *dpy;
extern Window root;
extern int screenW, screenH;
extern int damageEventBase, damageErrorBase;
extern Damage damage;
extern XserverRegion damageRegion;
// The code of the last X error, for calls that may name a window gone since.
extern int lastXError;

// Opens the display, checks for XTest, XDamage and XFixes, and starts
// collecting the damage of the whole root window.
void openDisplay();

Atom atom(const char *name);

// Takes the damage accumulated so far, as rectangles on the root window,
// and clears it, so that the next drawing is reported again.
void takeDamage(std::vector<Rect> &rects);

// Damage reported since the last call, as rectangles on the root window.
// Waits until `deadline` for the first report; `when` is the time it was read.
bool waitDamage(double deadline, std::vector<Rect> &rects, double &when);

// Throws away damage reported so far.
void drainDamage();

// ---------------------------------------------------------------- windows

std::vector<Window> clientList();
long windowPid(Window w);
bool viewable(Window w);

// The client window's area on the root window.
Rect clientRect(Window w);

bool focusWithin(Window w);

// Waits for a managed, mapped window of process `pid` that is not in
// `known` (any new one when pid is 0). 0 when none came before the deadline.
Window waitForClient(long pid, const std::set<Window> &known, double deadline, pid_t child = 0);

bool waitForFocus(Window w, double deadline);

// --window, which every command on one window needs.
Window windowOption(const Options &o);

} // namespace probe
