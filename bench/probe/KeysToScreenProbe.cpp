// The X side of bench/keys-to-screen: starts a program on the display, sends
// it real key events through XTest and times when the screen shows their
// effect. Changes are seen through XDamage on the root window; the changed
// areas are then read back (MIT-SHM) and compared pixel by pixel, so a
// repaint that leaves the pixels as they were, or only blinks the caret
// (a column a few pixels wide), does not count as the answer to a key.
//
//   keys-to-screen-probe COMMAND [--option value ...] [-- PROGRAM ARGS...]
//
// Each command prints one JSON object on stdout. Times are milliseconds on
// the monotonic clock, relative to the moment named in the field. Positions
// given as x,y,w,h are relative to the client window's top-left corner.
//
// The commands are grouped by what they measure, one file each: start-up,
// opening a page, keys, the width change; calibration and the waits between
// steps beside them. What they share (the display and its damage, pixels
// read back, keys sent and timed, the clock and the JSON) is in the
// Probe*.h files of this folder.

#include "ProbeCommands.h"
#include "ProbePixels.h"

#include <cstdio>
#include <map>
#include <string>

using namespace probe;

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COMMAND [--option value ...] [-- PROGRAM ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string command = argv[1];
    const Options options = parseOptions(argc, argv, 2);
    openDisplay();
    Grabber g;
    grabber = &g;
    const std::map<std::string, int (*)(const Options &)> commands = {
        {"launch", cmdLaunch},    {"wait-window", cmdWaitWindow},
        {"settle", cmdSettle},    {"calibrate", cmdCalibrate},
        {"snap", cmdSnap},        {"keys", cmdKeys},
        {"type", cmdType},        {"until-shown", cmdUntilShown},
        {"to-final", cmdToFinal}, {"type-timed", cmdTypeTimed},
        {"resize", cmdResize},    {"text", cmdText},
        {"shot", cmdShot},
    };
    const auto it = commands.find(command);
    if (it == commands.end())
        die("unknown command " + command);
    const int status = it->second(options);
    std::fflush(stdout);
    XCloseDisplay(dpy);
    return status;
}
