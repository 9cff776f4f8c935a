// The probe's commands, one for each thing the driver asks of the display.
// Each prints one JSON object on stdout and returns the exit status.

#pragma once

#include "ProbeSupport.h"

namespace probe {

// Start-up (ProbeStartup.cpp): start -> window mapped, focused, a typed key
// visible; the text that arrived.
int cmdLaunch(const Options &o);
int cmdText(const Options &o);

// What the other measures stand on (ProbeCalibrate.cpp): where an editor
// draws, its first screen, a still screen, a picture of a failure.
int cmdCalibrate(const Options &o);
int cmdSnap(const Options &o);
int cmdSettle(const Options &o);
int cmdShot(const Options &o);

// Opening a page (ProbeOpen.cpp): the dialog, Enter -> the page's first
// screen painted, and the keys typed right after it.
int cmdWaitWindow(const Options &o);
int cmdUntilShown(const Options &o);

// Keys (ProbeKeys.cpp): combinations and text sent, Ctrl+End to the final
// screen, each key to its echo.
int cmdKeys(const Options &o);
int cmdType(const Options &o);
int cmdToFinal(const Options &o);
int cmdTypeTimed(const Options &o);

// Width change (ProbeWidthChange.cpp): the narrower window repainted, and
// the keys after it.
int cmdResize(const Options &o);

} // namespace probe
