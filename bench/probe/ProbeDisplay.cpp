/*
 * Opens the X connection and keeps it in globals, so openDisplay() has to run before the other
 * functions here. A damage notice from the server is timed by waitDamage(), which then fetches the
 * changed rectangles through takeDamage(). The waits for a window or for focus poll about once a
 * millisecond instead of relying on events, which waitDamage() discards. A failed X request does
 * not end the process: its code lands in lastXError, which callers set to 0 before a request and
 * test after it.
 */
#include "ProbeDisplay.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <poll.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>

namespace probe {

Display *dpy = nullptr;
Window root = 0;
int screenW = 0, screenH = 0;
int damageEventBase = 0, damageErrorBase = 0;
Damage damage = 0;
XserverRegion damageRegion = 0;
int lastXError = 0;

namespace {

// Replaces Xlib's default handler, which would end the process when a window vanishes between
// being listed and being queried.
int onXError(Display *, XErrorEvent *event)
{
    lastXError = event->error_code;
    return 0;
}

} // namespace

void openDisplay()
{
    dpy = XOpenDisplay(nullptr);
    if (!dpy)
        die("cannot open the display");
    XSetErrorHandler(onXError);
    root = DefaultRootWindow(dpy);
    screenW = DisplayWidth(dpy, DefaultScreen(dpy));
    screenH = DisplayHeight(dpy, DefaultScreen(dpy));
    int major = 0, minor = 0, ev = 0, err = 0;
    if (!XTestQueryExtension(dpy, &ev, &err, &major, &minor))
        die("no XTest on the display");
    if (!XDamageQueryExtension(dpy, &damageEventBase, &damageErrorBase))
        die("no XDamage on the display");
    if (!XFixesQueryExtension(dpy, &ev, &err))
        die("no XFixes on the display");
    XDamageQueryVersion(dpy, &major, &minor);
    XFixesQueryVersion(dpy, &major, &minor);
    // With this report level a notice comes only when the damage goes from empty to non-empty, so
    // no further one arrives until takeDamage() has emptied it.
    damage = XDamageCreate(dpy, root, XDamageReportNonEmpty);
    damageRegion = XFixesCreateRegion(dpy, nullptr, 0);
    XSelectInput(dpy, root, PropertyChangeMask);
    XSync(dpy, False);
}

Atom atom(const char *name)
{
    return XInternAtom(dpy, name, False);
}

void takeDamage(std::vector<Rect> &rects)
{
    // Moves all the accumulated damage into damageRegion in one server step; drawing after that
    // counts as new damage and raises a new notice.
    XDamageSubtract(dpy, damage, None, damageRegion);
    int count = 0;
    XRectangle *parts = XFixesFetchRegion(dpy, damageRegion, &count);
    for (int i = 0; i < count; ++i)
        rects.push_back({parts[i].x, parts[i].y, parts[i].width, parts[i].height});
    if (parts)
        XFree(parts);
}

bool waitDamage(double deadline, std::vector<Rect> &rects, double &when)
{
    rects.clear();
    for (;;) {
        bool got = false;
        // Empties the whole queue but keeps the time of the first notice. This runs before the
        // deadline is checked, so damage already queued is still returned when the deadline has
        // passed.
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == damageEventBase + XDamageNotify && !got) {
                got = true;
                when = nowMs();
            }
        }
        if (got) {
            takeDamage(rects);
            return true;
        }
        const double left = deadline - nowMs();
        if (left <= 0)
            return false;
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        // Rounded up, so that 0.3 ms left sleeps 1 ms instead of spinning on a zero timeout. With
        // 2500.4 ms left and no events, the sleeps are about 1000, 1000 and 501 ms.
        poll(&fd, 1, int(std::ceil(std::min(left, 1000.0))));
    }
}

void drainDamage()
{
    // The round trip brings in notices the server has already sent; a deadline of now then makes
    // waitDamage() look once without sleeping.
    XSync(dpy, False);
    std::vector<Rect> rects;
    double when = 0;
    waitDamage(nowMs(), rects, when);
}

std::vector<Window> clientList()
{
    std::vector<Window> out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, root, atom("_NET_CLIENT_LIST"), 0, 4096, False, XA_WINDOW, &type, &format, &count,
                           &after, &data)
            == Success
        && data) {
        // Xlib hands over 32-bit properties as an array of longs, even where a long has 64 bits.
        const auto *windows = reinterpret_cast<const unsigned long *>(data);
        out.assign(windows, windows + count);
        XFree(data);
    }
    return out;
}

long windowPid(Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, atom("_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data) {
        if (count == 1)
            pid = long(*reinterpret_cast<const unsigned long *>(data));
        XFree(data);
    }
    return pid;
}

bool viewable(Window w)
{
    XWindowAttributes attrs{};
    lastXError = 0;
    if (!XGetWindowAttributes(dpy, w, &attrs) || lastXError)
        return false;
    return attrs.map_state == IsViewable;
}

Rect clientRect(Window w)
{
    XWindowAttributes attrs{};
    lastXError = 0;
    if (!XGetWindowAttributes(dpy, w, &attrs) || lastXError)
        die("the window is gone");
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the origin is translated to the root.
    XTranslateCoordinates(dpy, w, root, 0, 0, &x, &y, &child);
    return {x, y, attrs.width, attrs.height};
}

bool focusWithin(Window w)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    // The focus may sit on a descendant of w, so this climbs parent by parent until it meets w or
    // the root. None and PointerRoot are not windows and cannot be queried.
    while (focus && focus != PointerRoot && focus != root) {
        if (focus == w)
            return true;
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        lastXError = 0;
        if (!XQueryTree(dpy, focus, &rootReturn, &parent, &children, &count) || lastXError)
            return false;
        if (children)
            XFree(children);
        focus = parent;
    }
    return false;
}

Window waitForClient(long pid, const std::set<Window> &known, double deadline, pid_t child)
{
    while (nowMs() < deadline) {
        for (Window w : clientList()) {
            if (known.count(w))
                continue;
            if (pid && windowPid(w) != pid)
                continue;
            if (viewable(w))
                return w;
        }
        // Ends the wait early when the started program has exited. A child of 0 must be skipped,
        // since waitpid() would take it as any child in the process group.
        if (child) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child)
                die("the program ended before it showed a window");
        }
        sleepMs(1);
    }
    return 0;
}

bool waitForFocus(Window w, double deadline)
{
    while (nowMs() < deadline) {
        if (focusWithin(w))
            return true;
        sleepMs(1);
    }
    return false;
}

Window windowOption(const Options &o)
{
    const Window w = Window(std::strtoul(o.text("window").c_str(), nullptr, 0));
    if (!w)
        die("--window is needed");
    return w;
}

} // namespace probe
