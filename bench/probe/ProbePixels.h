// What the screen shows: pixels read back from the root window (MIT-SHM
// where the server offers it), kept copies of watched areas that tell what
// a repaint changed, and reference pictures to recognise a screen by.

#pragma once

#include "ProbeDisplay.h"

#include <X11/extensions/XShm.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace probe {

// ---------------------------------------------------------------- pixels

class Grabber
{
public:
    Grabber();

    // The pixels of `r` (clipped to the screen) as 0xRRGGBB, row by row.
    // Returns the rectangle actually read.
    Rect grab(Rect r, std::vector<uint32_t> &out);

private:
    XShmSegmentInfo m_shm{};
    bool m_ok = false;
};

// The one grabber, made by main once the display is open.
extern Grabber *grabber;

// Inline, as comparisons call them for every pixel.
inline int channelDistance(uint32_t a, uint32_t b)
{
    const int dr = std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF));
    const int dg = std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF));
    const int db = std::abs(int(a & 0xFF) - int(b & 0xFF));
    return std::max(dr, std::max(dg, db));
}

inline uint8_t luma(uint32_t p)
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
    explicit Watch(Rect r);

    const Rect &rect() const { return m_rect; }
    const std::vector<uint32_t> &pixels() const { return m_px; }

    // Reads the damaged parts of the area and tells what changed.
    Change apply(const std::vector<Rect> &damaged);

private:
    Rect m_rect;
    std::vector<uint32_t> m_px;
    std::vector<uint32_t> m_tmp;
};

// Waits until `watch` shows no significant change for `quietMs`. Returns
// the time of the last significant change (or the start when none).
double waitQuiet(Watch &watch, double quietMs, double deadline, bool &timedOut);

// ---------------------------------------------------------------- references

// A picture of one area with the pixels that stayed the same over several
// looks (the caret's blink is left out).
struct Reference {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    std::vector<uint8_t> care;
};

void saveReference(const Reference &ref, const std::string &path);
Reference loadReference(const std::string &path);

// True when the area shows the reference: nearly all its steady pixels, and
// nearly all of its ink (pixels far from the background), are there.
bool showsReference(const Reference &ref, const std::vector<uint32_t> &px, uint32_t background);

} // namespace probe
