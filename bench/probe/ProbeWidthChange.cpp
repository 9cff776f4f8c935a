// Width change: the window made narrower, timed to the text area's first
// repaint, and keys typed at a steady pace from then on.

#include "ProbeCommands.h"
#include "ProbeTyping.h"

#include <cstdio>

namespace probe {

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

} // namespace probe
