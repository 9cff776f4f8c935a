// The X side of bench/keys-to-screen: starts a program on the display, sends
// it real key events through XTest and times when the screen shows their
// effect. Changes are seen through XDamage on the root window; the changed
// areas are then read back (MIT-SHM) and compared pixel by pixel, so a
// repaint that leaves the pixels as they were, or only blinks the caret
// (a column a few pixels wide), does not count as the answer to a key.
//
//   keys-to-screen-probe COMMAND [--option value ...] [-- PROGRAM ARGS...]
//
// Each command prints one JSON object on stdout. Times are milliseconds on
// the monotonic clock, relative to the moment named in the field. Positions
// given as x,y,w,h are relative to the client window's top-left corner.

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- basics

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void sleepMs(double ms)
{
    if (ms <= 0)
        return;
    timespec ts{};
    ts.tv_sec = time_t(ms / 1e3);
    ts.tv_nsec = long(std::fmod(ms, 1e3) * 1e6);
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

[[noreturn]] void die(const std::string &message)
{
    std::printf("{\"error\": \"%s\"}\n", message.c_str());
    std::fflush(stdout);
    std::exit(1);
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    Rect intersect(const Rect &o) const
    {
        const int l = std::max(x, o.x), t = std::max(y, o.y);
        const int r = std::min(x + w, o.x + o.w), b = std::min(y + h, o.y + o.h);
        return {l, t, r - l, b - t};
    }
    Rect unite(const Rect &o) const
    {
        if (empty())
            return o;
        if (o.empty())
            return *this;
        const int l = std::min(x, o.x), t = std::min(y, o.y);
        const int r = std::max(x + w, o.x + o.w), b = std::max(y + h, o.y + o.h);
        return {l, t, r - l, b - t};
    }
    Rect moved(int dx, int dy) const { return {x + dx, y + dy, w, h}; }
};

std::string rectJson(const Rect &r)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "{\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d}", r.x, r.y, r.w, r.h);
    return buf;
}

std::string jsonString(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string numbersJson(const std::vector<double> &values)
{
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%.2f", i ? ", " : "", values[i]);
        out += buf;
    }
    return out + "]";
}

// ---------------------------------------------------------------- options

struct Options {
    std::map<std::string, std::string> values;
    std::vector<std::string> program;

    bool has(const std::string &name) const { return values.count(name) != 0; }
    std::string text(const std::string &name, const std::string &fallback = {}) const
    {
        const auto it = values.find(name);
        return it == values.end() ? fallback : it->second;
    }
    double number(const std::string &name, double fallback) const
    {
        const auto it = values.find(name);
        return it == values.end() ? fallback : std::strtod(it->second.c_str(), nullptr);
    }
    Rect rect(const std::string &name) const
    {
        Rect r;
        if (std::sscanf(text(name).c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4)
            die("--" + name + " wants x,y,w,h");
        return r;
    }
};

Options parseOptions(int argc, char **argv, int first)
{
    Options o;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            for (int j = i + 1; j < argc; ++j)
                o.program.push_back(argv[j]);
            break;
        }
        if (arg.rfind("--", 0) != 0 || i + 1 >= argc)
            die("bad argument " + arg);
        o.values[arg.substr(2)] = argv[++i];
    }
    return o;
}

// ---------------------------------------------------------------- X state

Display *dpy = nullptr;
Window root = 0;
int screenW = 0, screenH = 0;
int damageEventBase = 0, damageErrorBase = 0;
Damage damage = 0;
XserverRegion damageRegion = 0;
int lastXError = 0;

int onXError(Display *, XErrorEvent *event)
{
    lastXError = event->error_code;
    return 0;
}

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
    damage = XDamageCreate(dpy, root, XDamageReportNonEmpty);
    damageRegion = XFixesCreateRegion(dpy, nullptr, 0);
    XSelectInput(dpy, root, PropertyChangeMask);
    XSync(dpy, False);
}

Atom atom(const char *name)
{
    return XInternAtom(dpy, name, False);
}

// Takes the damage accumulated so far, as rectangles on the root window,
// and clears it, so that the next drawing is reported again.
void takeDamage(std::vector<Rect> &rects)
{
    XDamageSubtract(dpy, damage, None, damageRegion);
    int count = 0;
    XRectangle *parts = XFixesFetchRegion(dpy, damageRegion, &count);
    for (int i = 0; i < count; ++i)
        rects.push_back({parts[i].x, parts[i].y, parts[i].width, parts[i].height});
    if (parts)
        XFree(parts);
}

// Damage reported since the last call, as rectangles on the root window.
// Waits until `deadline` for the first report; `when` is the time it was read.
bool waitDamage(double deadline, std::vector<Rect> &rects, double &when)
{
    rects.clear();
    for (;;) {
        bool got = false;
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
        poll(&fd, 1, int(std::ceil(std::min(left, 1000.0))));
    }
}

// Throws away damage reported so far.
void drainDamage()
{
    XSync(dpy, False);
    std::vector<Rect> rects;
    double when = 0;
    waitDamage(nowMs(), rects, when);
}

// ---------------------------------------------------------------- pixels

class Grabber
{
public:
    Grabber()
    {
        int major = 0, minor = 0;
        Bool pixmaps = False;
        if (!XShmQueryVersion(dpy, &major, &minor, &pixmaps))
            return;
        const std::size_t bytes = std::size_t(screenW) * std::size_t(screenH) * 4;
        m_shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (m_shm.shmid < 0)
            return;
        m_shm.shmaddr = static_cast<char *>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
        if (m_shm.shmaddr == reinterpret_cast<char *>(-1))
            return;
        lastXError = 0;
        XShmAttach(dpy, &m_shm);
        XSync(dpy, False);
        m_ok = lastXError == 0;
    }

    // The pixels of `r` (clipped to the screen) as 0xRRGGBB, row by row.
    // Returns the rectangle actually read.
    Rect grab(Rect r, std::vector<uint32_t> &out)
    {
        r = r.intersect({0, 0, screenW, screenH});
        out.assign(std::size_t(std::max(0, r.w)) * std::size_t(std::max(0, r.h)), 0);
        if (r.empty())
            return r;
        Visual *visual = DefaultVisual(dpy, DefaultScreen(dpy));
        const int depth = DefaultDepth(dpy, DefaultScreen(dpy));
        XImage *image = nullptr;
        if (m_ok) {
            image = XShmCreateImage(dpy, visual, unsigned(depth), ZPixmap, nullptr, &m_shm, unsigned(r.w),
                                    unsigned(r.h));
            image->data = m_shm.shmaddr;
            if (!XShmGetImage(dpy, root, image, r.x, r.y, AllPlanes)) {
                image->data = nullptr;
                XDestroyImage(image);
                image = nullptr;
            }
        }
        const bool shared = image != nullptr;
        if (!image)
            image = XGetImage(dpy, root, r.x, r.y, unsigned(r.w), unsigned(r.h), AllPlanes, ZPixmap);
        if (!image)
            die("cannot read the screen");
        if (image->bits_per_pixel == 32) {
            for (int row = 0; row < r.h; ++row) {
                const auto *line = reinterpret_cast<const uint32_t *>(image->data + std::size_t(row) * image->bytes_per_line);
                uint32_t *dst = out.data() + std::size_t(row) * r.w;
                for (int col = 0; col < r.w; ++col)
                    dst[col] = line[col] & 0xFFFFFF;
            }
        } else {
            for (int row = 0; row < r.h; ++row)
                for (int col = 0; col < r.w; ++col)
                    out[std::size_t(row) * r.w + col] = uint32_t(XGetPixel(image, col, row)) & 0xFFFFFF;
        }
        if (shared)
            image->data = nullptr;
        XDestroyImage(image);
        return r;
    }

private:
    XShmSegmentInfo m_shm{};
    bool m_ok = false;
};

Grabber *grabber = nullptr;

int channelDistance(uint32_t a, uint32_t b)
{
    const int dr = std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF));
    const int dg = std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF));
    const int db = std::abs(int(a & 0xFF) - int(b & 0xFF));
    return std::max(dr, std::max(dg, db));
}

uint8_t luma(uint32_t p)
{
    return uint8_t((((p >> 16) & 0xFF) * 77 + ((p >> 8) & 0xFF) * 150 + (p & 0xFF) * 29) >> 8);
}

struct Change {
    long count = 0;
    Rect box;
    // Anything but a caret blink: a caret is a column one or two pixels wide.
    bool significant() const { return count >= 8 && box.w >= 4 && box.h >= 4; }
};

// A copy of what one area of the screen shows, kept up to date from damage.
class Watch
{
public:
    explicit Watch(Rect r) : m_rect(r.intersect({0, 0, screenW, screenH})) { grabber->grab(m_rect, m_px); }

    const Rect &rect() const { return m_rect; }
    const std::vector<uint32_t> &pixels() const { return m_px; }

    // Reads the damaged parts of the area and tells what changed.
    Change apply(const std::vector<Rect> &damaged)
    {
        Rect area;
        for (const Rect &d : damaged)
            area = area.unite(d.intersect(m_rect));
        Change change;
        if (area.empty())
            return change;
        area = grabber->grab(area, m_tmp);
        int left = area.x + area.w, top = area.y + area.h, right = -1, bottom = -1;
        for (int row = 0; row < area.h; ++row) {
            const uint32_t *src = m_tmp.data() + std::size_t(row) * area.w;
            uint32_t *dst = m_px.data() + std::size_t(area.y - m_rect.y + row) * m_rect.w + (area.x - m_rect.x);
            for (int col = 0; col < area.w; ++col) {
                if (src[col] != dst[col]) {
                    ++change.count;
                    left = std::min(left, area.x + col);
                    right = std::max(right, area.x + col);
                    top = std::min(top, area.y + row);
                    bottom = std::max(bottom, area.y + row);
                    dst[col] = src[col];
                }
            }
        }
        if (change.count)
            change.box = {left, top, right - left + 1, bottom - top + 1};
        return change;
    }

private:
    Rect m_rect;
    std::vector<uint32_t> m_px;
    std::vector<uint32_t> m_tmp;
};

// ---------------------------------------------------------------- windows

std::vector<Window> clientList()
{
    std::vector<Window> out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, root, atom("_NET_CLIENT_LIST"), 0, 4096, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success
        && data) {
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
    if (XGetWindowProperty(dpy, w, atom("_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success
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

// The client window's area on the root window.
Rect clientRect(Window w)
{
    XWindowAttributes attrs{};
    lastXError = 0;
    if (!XGetWindowAttributes(dpy, w, &attrs) || lastXError)
        die("the window is gone");
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, w, root, 0, 0, &x, &y, &child);
    return {x, y, attrs.width, attrs.height};
}

bool focusWithin(Window w)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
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

// Waits for a managed, mapped window of process `pid` that is not in
// `known` (any new one when pid is 0). 0 when none came before the deadline.
Window waitForClient(long pid, const std::set<Window> &known, double deadline, pid_t child = 0)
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

// ---------------------------------------------------------------- keys

struct Stroke {
    std::vector<KeyCode> modifiers;
    KeyCode key = 0;
};

KeyCode keycodeFor(KeySym sym)
{
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    if (!code)
        die("no key for keysym " + std::to_string(sym));
    return code;
}

Stroke strokeForChar(char c)
{
    const KeySym sym = c == '\n' ? XK_Return : KeySym((unsigned char)c);
    Stroke s;
    s.key = keycodeFor(sym);
    if (XkbKeycodeToKeysym(dpy, s.key, 0, 0) != sym && XkbKeycodeToKeysym(dpy, s.key, 0, 1) == sym)
        s.modifiers.push_back(keycodeFor(XK_Shift_L));
    return s;
}

// "ctrl+End", "Return", "ctrl+shift+a".
Stroke strokeForCombo(const std::string &combo)
{
    Stroke s;
    std::stringstream parts(combo);
    std::string part;
    std::vector<std::string> names;
    while (std::getline(parts, part, '+'))
        names.push_back(part);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string &n = names[i];
        if (i + 1 < names.size()) {
            if (n == "ctrl")
                s.modifiers.push_back(keycodeFor(XK_Control_L));
            else if (n == "shift")
                s.modifiers.push_back(keycodeFor(XK_Shift_L));
            else if (n == "alt")
                s.modifiers.push_back(keycodeFor(XK_Alt_L));
            else
                die("unknown modifier " + n);
            continue;
        }
        const KeySym sym = XStringToKeysym(n.c_str());
        if (sym == NoSymbol)
            die("unknown key " + n);
        s.key = keycodeFor(sym);
    }
    return s;
}

// Queues the presses and releases of the stroke without sending them.
void queue(const Stroke &s)
{
    for (KeyCode m : s.modifiers)
        XTestFakeKeyEvent(dpy, m, True, CurrentTime);
    XTestFakeKeyEvent(dpy, s.key, True, CurrentTime);
    XTestFakeKeyEvent(dpy, s.key, False, CurrentTime);
    for (auto it = s.modifiers.rbegin(); it != s.modifiers.rend(); ++it)
        XTestFakeKeyEvent(dpy, *it, False, CurrentTime);
}

// Presses and releases the stroke; returns the time the events left.
double send(const Stroke &s)
{
    queue(s);
    const double t = nowMs();
    XFlush(dpy);
    return t;
}

void sendCombos(const std::string &list, double gapMs)
{
    std::stringstream parts(list);
    std::string combo;
    while (std::getline(parts, combo, ' ')) {
        if (combo.empty())
            continue;
        send(strokeForCombo(combo));
        XSync(dpy, False);
        sleepMs(gapMs);
    }
}

void click(int x, int y)
{
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XSync(dpy, False);
}

// ---------------------------------------------------------------- typing

// Waits until `watch` shows no significant change for `quietMs`. Returns
// the time of the last significant change (or the start when none).
double waitQuiet(Watch &watch, double quietMs, double deadline, bool &timedOut)
{
    std::vector<Rect> rects;
    double last = nowMs();
    timedOut = false;
    for (;;) {
        const double until = std::min(last + quietMs, deadline);
        double when = 0;
        if (!waitDamage(until, rects, when)) {
            timedOut = nowMs() >= deadline && nowMs() < last + quietMs;
            return last;
        }
        if (watch.apply(rects).significant())
            last = when;
    }
}

struct TypingResult {
    std::vector<double> sent;     // times keys left, relative to `origin`
    std::vector<double> latency;  // ms to the first screen change after each key; -1: none seen
};

// Applies the damage whose events are already queued (after a sync: all
// drawing the server handled before it) to `watch`.
Change applyQueuedDamage(Watch &watch)
{
    bool queued = false;
    for (int n = XEventsQueued(dpy, QueuedAlready); n > 0; --n) {
        XEvent event;
        XNextEvent(dpy, &event);
        queued = queued || event.type == damageEventBase + XDamageNotify;
    }
    if (!queued)
        return {};
    std::vector<Rect> rects;
    takeDamage(rects);
    return watch.apply(rects);
}

// Sends a key and draws the line between what the screen did before it
// and after it. Damage is fetched and read from the screen only after its
// event, so an echo drawn while earlier damage was still being read was
// read with it, its own damage cleared with it, and the key timed to the
// next change on the screen. So the server is held (XGrabServer) while
// the drawing already done is read: no program draws in the meantime, and
// the key, the release of the server and a sync leave in one write. What
// was drawn before the key is returned; `after`, when given, is what was
// read at the sync after it, which can only be drawn after the key.
Change sendAndCut(const Stroke &s, Watch &watch, double &sent, Change *after = nullptr)
{
    XGrabServer(dpy);
    XSync(dpy, False);
    const Change earlier = applyQueuedDamage(watch);
    queue(s);
    XUngrabServer(dpy);
    sent = nowMs();
    XSync(dpy, False);
    const Change late = applyQueuedDamage(watch);
    if (after)
        *after = late;
    return earlier;
}

// Types `count` letters at a fixed pace, as a person at a steady speed
// would, whatever the program does. A key's latency is the time to the
// first significant change in the watched area after it reached the
// program: keys sent while the program is busy share the change that ends
// the wait.
TypingResult typeAtPace(Watch &watch, int count, double intervalMs, const std::string &letters, double tailMs)
{
    TypingResult result;
    result.sent.assign(std::size_t(count), 0);
    result.latency.assign(std::size_t(count), -1);
    std::deque<int> pending;
    const double start = nowMs();
    int next = 0;
    double lastSent = start;
    std::vector<Rect> rects;
    // A change on the screen at `when` answers every key still waiting.
    const auto answerPending = [&](double when) {
        for (int k : pending)
            result.latency[std::size_t(k)] = when - result.sent[std::size_t(k)];
        pending.clear();
    };
    while (next < count || !pending.empty()) {
        const double due = start + next * intervalMs;
        if (next < count && nowMs() >= due) {
            Change after;
            const Change earlier =
                sendAndCut(strokeForChar(letters[std::size_t(next) % letters.size()]), watch, lastSent, &after);
            // Drawn before this key reached the program: it answers the keys before it.
            if (earlier.significant())
                answerPending(lastSent);
            result.sent[std::size_t(next)] = lastSent;
            pending.push_back(next);
            ++next;
            if (after.significant())
                answerPending(nowMs());
            continue;
        }
        const double deadline = next < count ? due : lastSent + tailMs;
        if (next >= count && nowMs() >= deadline)
            break;
        double when = 0;
        if (!waitDamage(deadline, rects, when))
            continue;
        if (watch.apply(rects).significant())
            answerPending(when);
    }
    return result;
}

// Types `count` letters one at a time: each key waits for the screen to
// answer the one before (or for `timeoutMs`), for the rest of `gapMs`, and
// for the area to have been still for 25 ms, so that a late repaint of one
// key is not taken for the answer to the next.
TypingResult typeOneByOne(Watch &watch, int count, double gapMs, const std::string &letters, double timeoutMs)
{
    TypingResult result;
    std::vector<Rect> rects;
    for (int k = 0; k < count; ++k) {
        bool unused = false;
        waitQuiet(watch, 25, nowMs() + 1000, unused);
        double t = 0;
        Change late;
        sendAndCut(strokeForChar(letters[std::size_t(k) % letters.size()]), watch, t, &late);
        double latency = -1;
        // Drawn after the key left and read at its sync (see sendAndCut).
        if (late.significant())
            latency = nowMs() - t;
        const double deadline = t + timeoutMs;
        double when = 0;
        while (latency < 0 && waitDamage(deadline, rects, when)) {
            if (watch.apply(rects).significant()) {
                latency = when - t;
                break;
            }
        }
        result.sent.push_back(t);
        result.latency.push_back(latency);
        sleepMs(t + gapMs - nowMs());
    }
    return result;
}

std::string typingJson(const TypingResult &r, double origin)
{
    std::vector<double> sent;
    for (double t : r.sent)
        sent.push_back(t - origin);
    return "\"sent\": " + numbersJson(sent) + ", \"latency\": " + numbersJson(r.latency);
}

// ---------------------------------------------------------------- references

// A picture of one area with the pixels that stayed the same over several
// looks (the caret's blink is left out).
struct Reference {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    std::vector<uint8_t> care;
};

void saveReference(const Reference &ref, const std::string &path)
{
    std::ofstream out(path, std::ios::binary);
    out << "KTSREF " << ref.w << ' ' << ref.h << '\n';
    out.write(reinterpret_cast<const char *>(ref.px.data()), std::streamsize(ref.px.size() * 4));
    out.write(reinterpret_cast<const char *>(ref.care.data()), std::streamsize(ref.care.size()));
    if (!out)
        die("cannot write " + path);
}

Reference loadReference(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    Reference ref;
    in >> magic >> ref.w >> ref.h;
    in.get();
    if (magic != "KTSREF" || ref.w <= 0 || ref.h <= 0)
        die("not a reference: " + path);
    ref.px.resize(std::size_t(ref.w) * ref.h);
    ref.care.resize(std::size_t(ref.w) * ref.h);
    in.read(reinterpret_cast<char *>(ref.px.data()), std::streamsize(ref.px.size() * 4));
    in.read(reinterpret_cast<char *>(ref.care.data()), std::streamsize(ref.care.size()));
    if (!in)
        die("short reference: " + path);
    return ref;
}

// True when the area shows the reference: nearly all its steady pixels, and
// nearly all of its ink (pixels far from the background), are there.
bool showsReference(const Reference &ref, const std::vector<uint32_t> &px, uint32_t background)
{
    long care = 0, careMatch = 0, ink = 0, inkMatch = 0;
    for (std::size_t i = 0; i < ref.px.size(); ++i) {
        if (!ref.care[i])
            continue;
        const bool match = channelDistance(ref.px[i], px[i]) <= 40;
        ++care;
        careMatch += match;
        if (channelDistance(ref.px[i], background) >= 64) {
            ++ink;
            inkMatch += match;
        }
    }
    return care > 0 && ink > 0 && careMatch * 100 >= care * 97 && inkMatch * 100 >= ink * 97;
}

// ---------------------------------------------------------------- commands

Window windowOption(const Options &o)
{
    const Window w = Window(std::strtoul(o.text("window").c_str(), nullptr, 0));
    if (!w)
        die("--window is needed");
    return w;
}

uint32_t colourOption(const Options &o, const char *name)
{
    return uint32_t(std::strtoul(o.text(name, "ffffff").c_str(), nullptr, 16));
}

// launch [--pid-match 1] [--timeout-ms T] [--log FILE] [--type N --interval MS --letters S
//         --cell x,y,w,h --background RRGGBB --ink-timeout-ms T] -- PROGRAM...
// Starts the program in a session of its own and waits for its window to be
// mapped and focused. With --type, types N letters from then on at a steady
// pace and, with --cell, times when ink first shows in the first
// character's cell on a background-coloured field.
int cmdLaunch(const Options &o)
{
    if (o.program.empty())
        die("launch needs a program after --");
    const double timeout = o.number("timeout-ms", 60000);
    const std::vector<Window> before = clientList();
    const std::set<Window> known(before.begin(), before.end());

    const double t0 = nowMs();
    const pid_t child = fork();
    if (child < 0)
        die("fork failed");
    if (child == 0) {
        // A session of its own, so that it and its helpers can be ended as a
        // group; its output goes to the log, not to the pipe read for JSON.
        setsid();
        const int devNull = open("/dev/null", O_RDONLY);
        const std::string log = o.text("log", "/dev/null");
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (devNull >= 0)
            dup2(devNull, 0);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        std::vector<char *> args;
        for (const std::string &a : o.program)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    const long matchPid = o.number("pid-match", 1) != 0 ? long(child) : 0;
    const Window w = waitForClient(matchPid, known, t0 + timeout, child);
    if (!w) {
        std::printf("{\"pid\": %d, \"error\": \"no window within %.0f ms\"}\n", int(child), timeout);
        return 1;
    }
    const double tMap = nowMs();
    const bool focused = waitForFocus(w, tMap + 5000);
    const double tFocus = nowMs();
    const Rect client = clientRect(w);

    std::string typing;
    double tInk = -1;
    const int count = int(o.number("type", 0));
    if (count > 0) {
        const std::string letters = o.text("letters", "abcdefghijklmnopqrstuvwxyz");
        const double interval = o.number("interval", 30);
        std::vector<double> sent;
        const bool haveCell = o.has("cell");
        const Rect cell = haveCell ? o.rect("cell").moved(client.x, client.y) : Rect{};
        const uint32_t background = colourOption(o, "background");
        std::vector<uint32_t> px;
        const auto inkShows = [&] {
            grabber->grab(cell, px);
            long bgLike = 0, ink = 0;
            for (uint32_t p : px) {
                const int d = channelDistance(p, background);
                bgLike += d <= 16;
                ink += d >= 96;
            }
            return bgLike * 2 >= long(px.size()) && ink >= 4;
        };
        const double inkDeadline = t0 + o.number("ink-timeout-ms", 30000);
        std::vector<Rect> rects;
        int next = 0;
        const double start = nowMs();
        drainDamage();
        while (next < count || (haveCell && tInk < 0 && nowMs() < inkDeadline)) {
            const double due = start + next * interval;
            if (next < count && nowMs() >= due) {
                sent.push_back(send(strokeForChar(letters[std::size_t(next) % letters.size()])) - t0);
                ++next;
                continue;
            }
            double when = 0;
            const double until = next < count ? due : inkDeadline;
            if (!waitDamage(until, rects, when) || !haveCell || tInk >= 0)
                continue;
            bool touched = false;
            for (const Rect &r : rects)
                touched = touched || !r.intersect(cell).empty();
            if (touched && inkShows())
                tInk = when - t0;
        }
        typing = ", \"sent\": " + numbersJson(sent);
    }
    std::printf("{\"pid\": %d, \"window\": %lu, \"map_ms\": %.2f, \"focus_ms\": %.2f, \"focused\": %s, "
                "\"client\": %s, \"ink_ms\": %.2f%s}\n",
                int(child), w, tMap - t0, tFocus - t0, focused ? "true" : "false", rectJson(client).c_str(), tInk,
                typing.c_str());
    return 0;
}

// wait-window --pid P [--exclude W,W] [--timeout-ms T]
// Waits for another mapped window of the process (a dialog) and its focus.
int cmdWaitWindow(const Options &o)
{
    std::set<Window> known;
    std::stringstream parts(o.text("exclude"));
    std::string part;
    while (std::getline(parts, part, ','))
        if (!part.empty())
            known.insert(Window(std::strtoul(part.c_str(), nullptr, 0)));
    const double t0 = nowMs();
    const Window w = waitForClient(long(o.number("pid", 0)), known, t0 + o.number("timeout-ms", 20000));
    if (!w)
        die("no new window");
    const bool focused = waitForFocus(w, nowMs() + 5000);
    std::printf("{\"window\": %lu, \"focused\": %s, \"ms\": %.2f}\n", w, focused ? "true" : "false", nowMs() - t0);
    return 0;
}

// settle --window W [--quiet-ms Q] [--timeout-ms T]
// Waits until the client area has not changed (caret blinks aside) for Q ms.
int cmdSettle(const Options &o)
{
    const Window w = windowOption(o);
    const double t0 = nowMs();
    Watch watch(clientRect(w));
    bool timedOut = false;
    const double last = waitQuiet(watch, o.number("quiet-ms", 1500), t0 + o.number("timeout-ms", 60000), timedOut);
    std::printf("{\"last_change_ms\": %.2f, \"waited_ms\": %.2f, \"timed_out\": %s}\n", last - t0, nowMs() - t0,
                timedOut ? "true" : "false");
    return 0;
}

// calibrate --window W [--ms M]
// Finds the blinking caret of an empty document, the background colour
// beside it and the blank text area around it, by looking at the client
// area every 50 ms for M ms.
int cmdCalibrate(const Options &o)
{
    const Window w = windowOption(o);
    const Rect client = clientRect(w);
    std::vector<uint32_t> first, frame;
    grabber->grab(client, first);
    std::vector<uint8_t> varying(first.size(), 0);
    const double end = nowMs() + o.number("ms", 2400);
    while (nowMs() < end) {
        sleepMs(50);
        grabber->grab(client, frame);
        for (std::size_t i = 0; i < frame.size(); ++i)
            varying[i] |= frame[i] != first[i];
    }
    // Connected groups of varying pixels; the caret is a thin upright one.
    std::vector<int> label(varying.size(), 0);
    Rect caret;
    int next = 0;
    for (int y = 0; y < client.h && caret.empty(); ++y) {
        for (int x = 0; x < client.w && caret.empty(); ++x) {
            const std::size_t at = std::size_t(y) * client.w + x;
            if (!varying[at] || label[at])
                continue;
            ++next;
            std::vector<std::pair<int, int>> stack{{x, y}};
            label[at] = next;
            int l = x, r = x, t = y, b = y;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                l = std::min(l, cx), r = std::max(r, cx), t = std::min(t, cy), b = std::max(b, cy);
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= client.w || ny >= client.h)
                        continue;
                    const std::size_t n = std::size_t(ny) * client.w + nx;
                    if (varying[n] && !label[n]) {
                        label[n] = next;
                        stack.push_back({nx, ny});
                    }
                }
            }
            if (r - l + 1 <= 4 && b - t + 1 >= 8)
                caret = {l, t, r - l + 1, b - t + 1};
        }
    }
    if (caret.empty())
        die("no blinking caret found");
    const auto at = [&](int x, int y) { return first[std::size_t(y) * client.w + x]; };
    const int px = std::min(client.w - 1, caret.x + caret.w + 10);
    const int py = std::min(client.h - 1, caret.y + caret.h + 4);
    const uint32_t background = at(px, py);
    int left = px, right = px, top = py, bottom = py;
    while (left > 0 && at(left - 1, py) == background)
        --left;
    while (right < client.w - 1 && at(right + 1, py) == background)
        ++right;
    while (top > 0 && at(px, top - 1) == background)
        --top;
    while (bottom < client.h - 1 && at(px, bottom + 1) == background)
        ++bottom;
    const Rect blank{left, top, right - left + 1, bottom - top + 1};
    std::printf("{\"client\": %s, \"caret\": %s, \"background\": \"%06x\", \"text_area\": %s}\n",
                rectJson({0, 0, client.w, client.h}).c_str(), rectJson(caret).c_str(), background,
                rectJson(blank).c_str());
    return 0;
}

// snap --window W --rect x,y,w,h --out FILE [--looks N] [--interval MS]
// Saves a reference picture of the area; pixels that differ between the
// looks (the caret) are left out of later comparisons.
int cmdSnap(const Options &o)
{
    const Window w = windowOption(o);
    const Rect client = clientRect(w);
    const Rect area = o.rect("rect").moved(client.x, client.y);
    const int looks = std::max(1, int(o.number("looks", 8)));
    Reference ref;
    std::vector<uint32_t> frame;
    const Rect read = grabber->grab(area, ref.px);
    ref.w = read.w;
    ref.h = read.h;
    ref.care.assign(ref.px.size(), 1);
    for (int i = 1; i < looks; ++i) {
        sleepMs(o.number("interval", 150));
        grabber->grab(area, frame);
        for (std::size_t p = 0; p < frame.size(); ++p)
            if (frame[p] != ref.px[p])
                ref.care[p] = 0;
    }
    saveReference(ref, o.text("out"));
    long care = 0;
    for (uint8_t c : ref.care)
        care += c;
    std::printf("{\"w\": %d, \"h\": %d, \"steady\": %ld}\n", ref.w, ref.h, care);
    return 0;
}

// keys --window W --keys "ctrl+o ..." [--gap-ms G]   sends key combinations
int cmdKeys(const Options &o)
{
    sendCombos(o.text("keys"), o.number("gap-ms", 60));
    std::printf("{\"ok\": true}\n");
    return 0;
}

// type --text TEXT [--delay-ms D]   types the text letter by letter
int cmdType(const Options &o)
{
    const std::string text = o.text("text");
    const double delay = o.number("delay-ms", 15);
    for (char c : text) {
        send(strokeForChar(c));
        XSync(dpy, False);
        sleepMs(delay);
    }
    std::printf("{\"ok\": true}\n");
    return 0;
}

// until-shown --window W --keys Return --ref FILE --at x,y --background RRGGBB
//             [--timeout-ms T] [--then-type N --interval MS --letters S --area x,y,w,h]
// Sends the keys and times until the area at x,y shows the reference
// picture; then, with --then-type, types at a steady pace at once and times
// each key's answer in --area.
int cmdUntilShown(const Options &o)
{
    const Window w = windowOption(o);
    const Reference ref = loadReference(o.text("ref"));
    const uint32_t background = colourOption(o, "background");
    Rect client = clientRect(w);
    Rect at;
    if (std::sscanf(o.text("at").c_str(), "%d,%d", &at.x, &at.y) != 2)
        die("--at wants x,y");
    const Rect area{client.x + at.x, client.y + at.y, ref.w, ref.h};
    std::vector<uint32_t> px;
    drainDamage();
    const double t0 = send(strokeForCombo(o.text("keys", "Return")));
    const double deadline = t0 + o.number("timeout-ms", 300000);
    std::vector<Rect> rects;
    double shown = -1;
    long changes = 0;
    while (shown < 0) {
        double when = 0;
        if (!waitDamage(deadline, rects, when))
            break;
        bool touched = false;
        for (const Rect &r : rects)
            touched = touched || !r.intersect(area).empty();
        if (!touched)
            continue;
        ++changes;
        grabber->grab(area, px);
        if (showsReference(ref, px, background))
            shown = when - t0;
    }
    std::string typing;
    const int count = int(o.number("then-type", 0));
    if (shown >= 0 && count > 0) {
        client = clientRect(w);
        Watch watch(o.rect("area").moved(client.x, client.y));
        const double start = nowMs();
        const TypingResult r = typeAtPace(watch, count, o.number("interval", 30), o.text("letters", "abcdefgh"), 10000);
        typing = ", \"typing_from_ms\": " + std::to_string(start - t0) + ", " + typingJson(r, t0);
    }
    std::printf("{\"shown_ms\": %.2f, \"area_changes\": %ld%s}\n", shown, changes, typing.c_str());
    return 0;
}

// to-final --window W --keys ctrl+End --area x,y,w,h [--quiet-ms Q] [--timeout-ms T]
// Sends the keys, keeps every state of the area until it has been still
// (caret blinks aside) for Q ms, and times the first look that already
// showed the final state (the caret aside).
int cmdToFinal(const Options &o)
{
    const Window w = windowOption(o);
    const Rect client = clientRect(w);
    Watch watch(o.rect("area").moved(client.x, client.y));
    const std::size_t n = watch.pixels().size();
    const auto lumaOf = [&](const std::vector<uint32_t> &px) {
        std::vector<uint8_t> out(px.size());
        for (std::size_t i = 0; i < px.size(); ++i)
            out[i] = luma(px[i]);
        return out;
    };
    struct Look {
        double t;
        std::vector<uint8_t> px;
    };
    std::deque<Look> looks;
    const std::size_t maxLooks = std::max<std::size_t>(16, (256u << 20) / std::max<std::size_t>(n, 1));
    bool dropped = false;
    drainDamage();
    const double t0 = send(strokeForCombo(o.text("keys")));
    const double quiet = o.number("quiet-ms", 2000);
    const double deadline = t0 + o.number("timeout-ms", 120000);
    double last = t0;
    std::vector<Rect> rects;
    long changes = 0;
    for (;;) {
        double when = 0;
        if (!waitDamage(std::min(last + quiet, deadline), rects, when))
            break;
        // A repaint may reach the screen in several pieces, the last one
        // small: every change is kept as a look, and only significant ones
        // keep the wait going.
        const Change change = watch.apply(rects);
        if (!change.count)
            continue;
        if (change.significant()) {
            ++changes;
            last = when;
        }
        looks.push_back({when - t0, lumaOf(watch.pixels())});
        if (looks.size() > maxLooks) {
            looks.pop_front();
            dropped = true;
        }
    }
    const bool timedOut = nowMs() >= deadline;
    const std::vector<uint8_t> final = lumaOf(watch.pixels());
    const long allowed = std::max<long>(64, long(n / 1000));
    double firstFinal = -1;
    for (const Look &look : looks) {
        if (!changes)
            break;
        long differ = 0;
        for (std::size_t i = 0; i < n && differ <= allowed; ++i)
            differ += std::abs(int(look.px[i]) - int(final[i])) > 40;
        if (differ <= allowed) {
            firstFinal = look.t;
            break;
        }
    }
    std::printf("{\"final_ms\": %.2f, \"first_change_ms\": %.2f, \"last_change_ms\": %.2f, \"changes\": %ld, "
                "\"timed_out\": %s, \"early_looks_dropped\": %s}\n",
                firstFinal, looks.empty() ? -1.0 : looks.front().t, changes ? last - t0 : -1.0, changes,
                timedOut ? "true" : "false", dropped ? "true" : "false");
    return 0;
}

// type-timed --window W --area x,y,w,h --count N --interval MS [--one-by-one 1]
//            [--letters S]
// Types letters and times each key to the first significant change of the area.
int cmdTypeTimed(const Options &o)
{
    const Window w = windowOption(o);
    const Rect client = clientRect(w);
    Watch watch(o.rect("area").moved(client.x, client.y));
    drainDamage();
    const int count = int(o.number("count", 100));
    const double interval = o.number("interval", 30);
    const std::string letters = o.text("letters", "abcdefgh");
    const double t0 = nowMs();
    const TypingResult r = o.number("one-by-one", 0) != 0 ? typeOneByOne(watch, count, interval, letters, 3000)
                                                          : typeAtPace(watch, count, interval, letters, 10000);
    std::printf("{%s}\n", typingJson(r, t0).c_str());
    return 0;
}

// resize --window W --width NEW --area x,y,w,h [--then-type-ms D --interval MS --letters S]
// Changes the window's width as `xdotool windowsize` does (a configure
// request through the window manager), times the first repaint of the text
// area, then types at a steady pace for D ms from that repaint.
int cmdResize(const Options &o)
{
    const Window w = windowOption(o);
    const Rect client = clientRect(w);
    const int width = int(o.number("width", client.w));
    Rect area = o.rect("area");
    area.w -= std::max(0, client.w - width);
    Watch watch(area.moved(client.x, client.y));
    drainDamage();
    XResizeWindow(dpy, w, unsigned(width), unsigned(client.h));
    const double t0 = nowMs();
    XFlush(dpy);
    std::vector<Rect> rects;
    double repaint = -1;
    const double deadline = t0 + o.number("timeout-ms", 30000);
    while (repaint < 0) {
        double when = 0;
        if (!waitDamage(deadline, rects, when))
            break;
        if (watch.apply(rects).significant())
            repaint = when - t0;
    }
    const double interval = o.number("interval", 30);
    const int count = int(o.number("then-type-ms", 2000) / interval);
    const TypingResult r = typeAtPace(watch, count, interval, o.text("letters", "abcdefgh"), 10000);
    std::printf("{\"repaint_ms\": %.2f, \"new_client\": %s, %s}\n", repaint, rectJson(clientRect(w)).c_str(),
                typingJson(r, t0).c_str());
    return 0;
}

// text --window W --click x,y   clicks into the text, selects all, copies,
// and prints the clipboard's text.
int cmdText(const Options &o)
{
    const Window w = windowOption(o);
    const Rect client = clientRect(w);
    int x = 0, y = 0;
    if (std::sscanf(o.text("click").c_str(), "%d,%d", &x, &y) != 2)
        die("--click wants x,y");
    click(client.x + x, client.y + y);
    sleepMs(200);
    sendCombos("ctrl+a ctrl+c", 150);
    sleepMs(400);
    const Window own = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = atom("CLIPBOARD"), utf8 = atom("UTF8_STRING"), into = atom("KEYS_TO_SCREEN_TEXT");
    XConvertSelection(dpy, clipboard, utf8, into, own, CurrentTime);
    XFlush(dpy);
    const double deadline = nowMs() + 5000;
    std::string text;
    bool got = false;
    while (!got && nowMs() < deadline) {
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type != SelectionNotify || event.xselection.requestor != own)
                continue;
            got = true;
            if (event.xselection.property == None)
                break;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(dpy, own, into, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &after,
                                   &data) == Success
                && data) {
                text.assign(reinterpret_cast<const char *>(data), count);
                XFree(data);
            }
        }
        if (!got)
            sleepMs(5);
    }
    std::printf("{\"got\": %s, \"text\": %s}\n", got ? "true" : "false", jsonString(text).c_str());
    return 0;
}

// shot --out FILE.ppm   the whole screen, for a look when something fails
int cmdShot(const Options &o)
{
    std::vector<uint32_t> px;
    grabber->grab({0, 0, screenW, screenH}, px);
    std::ofstream out(o.text("out"), std::ios::binary);
    out << "P6\n" << screenW << ' ' << screenH << "\n255\n";
    for (uint32_t p : px) {
        const char rgb[3] = {char((p >> 16) & 0xFF), char((p >> 8) & 0xFF), char(p & 0xFF)};
        out.write(rgb, 3);
    }
    std::printf("{\"ok\": %s}\n", out ? "true" : "false");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COMMAND [--option value ...] [-- PROGRAM ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string command = argv[1];
    const Options options = parseOptions(argc, argv, 2);
    openDisplay();
    Grabber g;
    grabber = &g;
    const std::map<std::string, int (*)(const Options &)> commands = {
        {"launch", cmdLaunch},     {"wait-window", cmdWaitWindow}, {"settle", cmdSettle},
        {"calibrate", cmdCalibrate}, {"snap", cmdSnap},            {"keys", cmdKeys},
        {"type", cmdType},         {"until-shown", cmdUntilShown}, {"to-final", cmdToFinal},
        {"type-timed", cmdTypeTimed}, {"resize", cmdResize},       {"text", cmdText},
        {"shot", cmdShot},
    };
    const auto it = commands.find(command);
    if (it == commands.end())
        die("unknown command " + command);
    const int status = it->second(options);
    std::fflush(stdout);
    XCloseDisplay(dpy);
    return status;
}
