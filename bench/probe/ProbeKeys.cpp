// Keys: combinations and text sent to the focused window, Ctrl+End timed to
// the final screen, and letters timed key by key to their echo.

#include "ProbeCommands.h"
#include "ProbeTyping.h"

#include <cstdio>
#include <deque>

namespace probe {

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

} // namespace probe
