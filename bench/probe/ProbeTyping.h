// Real key and mouse events sent through XTest, and typing timed key by key
// to the first change a watched area shows after each key.

#pragma once

#include "ProbePixels.h"

#include <string>
#include <vector>

namespace probe {

// ---------------------------------------------------------------- keys

struct Stroke {
    std::vector<KeyCode> modifiers;
    KeyCode key = 0;
};

KeyCode keycodeFor(KeySym sym);
Stroke strokeForChar(char c);

// "ctrl+End", "Return", "ctrl+shift+a".
Stroke strokeForCombo(const std::string &combo);

// Queues the presses and releases of the stroke without sending them.
void queue(const Stroke &s);

// Presses and releases the stroke; returns the time the events left.
double send(const Stroke &s);

// Sends the space-separated combinations, `gapMs` apart.
void sendCombos(const std::string &list, double gapMs);

void click(int x, int y);

// ---------------------------------------------------------------- typing

struct TypingResult {
    std::vector<double> sent;    // times keys left, relative to `origin`
    std::vector<double> latency; // ms to the first screen change after each key; -1: none seen
};

// Applies the damage whose events are already queued (after a sync: all
// drawing the server handled before it) to `watch`.
Change applyQueuedDamage(Watch &watch);

// Sends a key and draws the line between what the screen did before it
// and after it. Damage is fetched and read from the screen only after its
// event, so an echo drawn while earlier damage was still being read was
// read with it, its own damage cleared with it, and the key timed to the
// next change on the screen. So the server is held (XGrabServer) while
// the drawing already done is read: no program draws in the meantime, and
// the key, the release of the server and a sync leave in one write. What
// was drawn before the key is returned; `after`, when given, is what was
// read at the sync after it, which can only be drawn after the key.
Change sendAndCut(const Stroke &s, Watch &watch, double &sent, Change *after = nullptr);

// Types `count` letters at a fixed pace, as a person at a steady speed
// would, whatever the program does. A key's latency is the time to the
// first significant change in the watched area after it reached the
// program: keys sent while the program is busy share the change that ends
// the wait.
TypingResult typeAtPace(Watch &watch, int count, double intervalMs, const std::string &letters, double tailMs);

// Types `count` letters one at a time: each key waits for the screen to
// answer the one before (or for `timeoutMs`), for the rest of `gapMs`, and
// for the area to have been still for 25 ms, so that a late repaint of one
// key is not taken for the answer to the next.
TypingResult typeOneByOne(Watch &watch, int count, double gapMs, const std::string &letters, double timeoutMs);

// "sent": [...], "latency": [...], the times sent relative to `origin`.
std::string typingJson(const TypingResult &r, double origin);

} // namespace probe
