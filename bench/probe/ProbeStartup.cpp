// Start-up: the program started on the display, timed to its window mapped
// and focused and to the first typed key visible; then the text that
// arrived, read back through the clipboard.

#include "ProbeCommands.h"
#include "ProbeTyping.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <set>

namespace probe {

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
                                   &data)
                    == Success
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

} // namespace probe
