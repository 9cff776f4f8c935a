/*
 * Reads rectangles of the screen into 24-bit pixels and judges whether they changed or match a
 * saved picture. Grabber does the reading and needs openDisplay() first, for the connection and
 * the screen size; the global pointer to it must be set before a Watch is built. A Watch holds the
 * last seen pixels of its area, and apply() rereads just the damaged part and updates them.
 * waitQuiet() feeds it damage until significant changes stop.
 */
#include "ProbePixels.h"

#include <X11/Xutil.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <fstream>

namespace probe {

Grabber *grabber = nullptr;

Grabber::Grabber()
{
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (!XShmQueryVersion(dpy, &major, &minor, &pixmaps))
        return;
    // Room for the whole screen at 4 bytes a pixel, 8294400 bytes for 1920 by 1080, so each
    // clipped grab fits.
    const std::size_t bytes = std::size_t(screenW) * std::size_t(screenH) * 4;
    m_shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (m_shm.shmid < 0)
        return;
    m_shm.shmaddr = static_cast<char *>(shmat(m_shm.shmid, nullptr, 0));
    m_shm.readOnly = False;
    // Marked for removal at once, so the segment goes away with its last user even if the probe
    // dies. Linux still lets the X server attach to it below.
    shmctl(m_shm.shmid, IPC_RMID, nullptr);
    if (m_shm.shmaddr == reinterpret_cast<char *>(-1))
        return;
    lastXError = 0;
    XShmAttach(dpy, &m_shm);
    // The attach is only queued until this round trip, after which a refusal shows in lastXError;
    // grab() uses XGetImage when m_ok is false.
    XSync(dpy, False);
    m_ok = lastXError == 0;
}

Rect Grabber::grab(Rect r, std::vector<uint32_t> &out)
{
    // The caller gets the clipped rectangle back, and its width is the row length of the pixels in
    // out.
    r = r.intersect({0, 0, screenW, screenH});
    out.assign(std::size_t(std::max(0, r.w)) * std::size_t(std::max(0, r.h)), 0);
    if (r.empty())
        return r;
    Visual *visual = DefaultVisual(dpy, DefaultScreen(dpy));
    const int depth = DefaultDepth(dpy, DefaultScreen(dpy));
    XImage *image = nullptr;
    if (m_ok) {
        image = XShmCreateImage(dpy, visual, unsigned(depth), ZPixmap, nullptr, &m_shm, unsigned(r.w), unsigned(r.h));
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
            // Rows are stepped by bytes_per_line because they may be padded. The mask drops the
            // unused top byte, which could make equal colours compare as different.
            const auto *line = reinterpret_cast<const uint32_t *>(image->data
                                                                  + std::size_t(row) * image->bytes_per_line);
            uint32_t *dst = out.data() + std::size_t(row) * r.w;
            for (int col = 0; col < r.w; ++col)
                dst[col] = line[col] & 0xFFFFFF;
        }
    } else {
        for (int row = 0; row < r.h; ++row)
            for (int col = 0; col < r.w; ++col)
                out[std::size_t(row) * r.w + col] = uint32_t(XGetPixel(image, col, row)) & 0xFFFFFF;
    }
    // The segment belongs to the Grabber and serves the next grab, so the image lets go of it
    // first. An image from XGetImage keeps its data, which XDestroyImage frees.
    if (shared)
        image->data = nullptr;
    XDestroyImage(image);
    return r;
}

Watch::Watch(Rect r)
    : m_rect(r.intersect({0, 0, screenW, screenH}))
{
    grabber->grab(m_rect, m_px);
}

Change Watch::apply(const std::vector<Rect> &damaged)
{
    Rect area;
    for (const Rect &d : damaged)
        area = area.unite(d.intersect(m_rect));
    Change change;
    if (area.empty())
        return change;
    area = grabber->grab(area, m_tmp);
    // Starts as an inside-out box that the first differing pixel replaces. With area.x 100,
    // differences at columns 12 and 14 give left 112, right 114 and a width of 3.
    int left = area.x + area.w, top = area.y + area.h, right = -1, bottom = -1;
    for (int row = 0; row < area.h; ++row) {
        const uint32_t *src = m_tmp.data() + std::size_t(row) * area.w;
        // Finds the damaged row inside the larger kept picture: for m_rect at 10,20 and 300 wide,
        // an area at 15,22 starts at 2 * 300 + 5 = 605.
        uint32_t *dst = m_px.data() + std::size_t(area.y - m_rect.y + row) * m_rect.w + (area.x - m_rect.x);
        for (int col = 0; col < area.w; ++col) {
            if (src[col] != dst[col]) {
                ++change.count;
                left = std::min(left, area.x + col);
                right = std::max(right, area.x + col);
                top = std::min(top, area.y + row);
                bottom = std::max(bottom, area.y + row);
                // Keeps the new pixel, so the next call reports only what changed since this one.
                dst[col] = src[col];
            }
        }
    }
    if (change.count)
        change.box = {left, top, right - left + 1, bottom - top + 1};
    return change;
}

double waitQuiet(Watch &watch, double quietMs, double deadline, bool &timedOut)
{
    std::vector<Rect> rects;
    double last = nowMs();
    timedOut = false;
    for (;;) {
        // Only a significant change moves last. With 1500 ms of quiet, a change at 400 waits until
        // 1900, and a caret blink at 1000 leaves that as it is.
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
    // Takes exactly the newline that ends the header; skipping white space in general could
    // swallow pixel bytes.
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

// Needs px laid out like ref.px. Ink, the pixels that stand out from the background, is counted
// separately because a blank page matches most of a sparse one: with 200 ink pixels among 10000,
// it reaches 98% overall but 0% of the ink. Those 200 need 194 matches, and a reference without
// ink is never shown.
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

} // namespace probe
