/*
 * Builds strokes from characters or key names, sends them as XTest events and measures how long a
 * watched area takes to answer. queue only fills Xlib's buffer; a flush or sync sends the events.
 * Both typing loops send through sendAndCut, which brings the Watch up to date before and after
 * the key, so a change is judged against the screen as last read. Times stay nowMs clock values
 * until typingJson shifts them to an origin.
 */
#include "ProbeTyping.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <deque>
#include <sstream>

namespace probe {

KeyCode keycodeFor(KeySym sym)
{
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    if (!code)
        die("no key for keysym " + std::to_string(sym));
    return code;
}

Stroke strokeForChar(char c)
{
    // Latin-1 characters have keysyms equal to their codes; the cast keeps those above 0x7F from
    // turning negative.
    const KeySym sym = c == '\n' ? XK_Return : KeySym((unsigned char)c);
    Stroke s;
    s.key = keycodeFor(sym);
    // On a key whose plain level gives 'a' and whose shifted level gives 'A', 'A' needs Shift and
    // 'a' does not.
    if (XkbKeycodeToKeysym(dpy, s.key, 0, 0) != sym && XkbKeycodeToKeysym(dpy, s.key, 0, 1) == sym)
        s.modifiers.push_back(keycodeFor(XK_Shift_L));
    return s;
}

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

void queue(const Stroke &s)
{
    for (KeyCode m : s.modifiers)
        XTestFakeKeyEvent(dpy, m, True, CurrentTime);
    XTestFakeKeyEvent(dpy, s.key, True, CurrentTime);
    XTestFakeKeyEvent(dpy, s.key, False, CurrentTime);
    for (auto it = s.modifiers.rbegin(); it != s.modifiers.rend(); ++it)
        XTestFakeKeyEvent(dpy, *it, False, CurrentTime);
}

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
        // The gap starts once the server has handled the events.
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

Change applyQueuedDamage(Watch &watch)
{
    bool queued = false;
    // QueuedAlready counts just what Xlib already holds, so XNextEvent does not block here; events
    // of other kinds are dropped.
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

Change sendAndCut(const Stroke &s, Watch &watch, double &sent, Change *after)
{
    XGrabServer(dpy);
    // The round trip makes sure the grab is in force and brings in the events of drawing done
    // before it.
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
        // Keys sent at 0, 30 and 60 ms with a change at 70 ms get 70, 40 and 10.
        for (int k : pending)
            result.latency[std::size_t(k)] = when - result.sent[std::size_t(k)];
        pending.clear();
    };
    while (next < count || !pending.empty()) {
        // Counted from the start, so one late key does not shift the rest: at 30 ms, key 3 is due
        // at 90 ms even if key 2 left at 75.
        const double due = start + next * intervalMs;
        if (next < count && nowMs() >= due) {
            Change after;
            const Change earlier = sendAndCut(strokeForChar(letters[std::size_t(next) % letters.size()]), watch,
                                              lastSent, &after);
            // Drawn before this key reached the program: it answers the keys before it.
            if (earlier.significant())
                answerPending(lastSent);
            result.sent[std::size_t(next)] = lastSent;
            // Joins the waiting keys only now, after the earlier change has gone to the keys
            // before it.
            pending.push_back(next);
            ++next;
            if (after.significant())
                answerPending(nowMs());
            continue;
        }
        const double deadline = next < count ? due : lastSent + tailMs;
        // Keys still unanswered when the tail ends keep -1; without this exit they would hold the
        // loop open.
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

TypingResult typeOneByOne(Watch &watch, int count, double gapMs, const std::string &letters, double timeoutMs)
{
    TypingResult result;
    std::vector<Rect> rects;
    for (int k = 0; k < count; ++k) {
        bool unused = false;
        // After one second the key goes out even if the area is still changing.
        waitQuiet(watch, 25, nowMs() + 1000, unused);
        double t = 0;
        Change late;
        // The returned change from before the key is not used as an answer, but watch has taken it
        // in, so it cannot count for this key.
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
        // With a gap of 100 ms, an answer at 40 ms leaves 60 to sleep; one at 130 gives -30, and
        // sleepMs returns at once.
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

} // namespace probe
