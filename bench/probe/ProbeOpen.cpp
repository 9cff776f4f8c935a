// Opening a page: the Open dialog's window awaited, then Enter timed to the
// page's first screen on show, and the keys typed at once after it.

#include "ProbeCommands.h"
#include "ProbeTyping.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace probe {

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

} // namespace probe
