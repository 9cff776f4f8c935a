// What the measures stand on: where an editor draws an empty document's
// caret and its blank text area, a reference picture of a page's first
// screen, a wait for a still screen between steps, and a picture of the
// whole screen when a step fails.

#include "ProbeCommands.h"
#include "ProbePixels.h"

#include <cstdio>
#include <fstream>
#include <utility>

namespace probe {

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

} // namespace probe
