// What every command of the probe shares besides the display: the clock,
// the JSON it prints and the options it reads.

#pragma once

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace probe {

// ---------------------------------------------------------------- timing

// Inline, as the waits read the clock in their loops.
inline double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void sleepMs(double ms);

// ---------------------------------------------------------------- output

// Prints {"error": MESSAGE} and ends the probe.
[[noreturn]] void die(const std::string &message);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    Rect intersect(const Rect &o) const
    {
        const int l = std::max(x, o.x), t = std::max(y, o.y);
        const int r = std::min(x + w, o.x + o.w), b = std::min(y + h, o.y + o.h);
        return {l, t, r - l, b - t};
    }
    Rect unite(const Rect &o) const
    {
        if (empty())
            return o;
        if (o.empty())
            return *this;
        const int l = std::min(x, o.x), t = std::min(y, o.y);
        const int r = std::max(x + w, o.x + o.w), b = std::max(y + h, o.y + o.h);
        return {l, t, r - l, b - t};
    }
    Rect moved(int dx, int dy) const { return {x + dx, y + dy, w, h}; }
};

std::string rectJson(const Rect &r);
std::string jsonString(const std::string &s);
std::string numbersJson(const std::vector<double> &values);

// ---------------------------------------------------------------- options

struct Options {
    std::map<std::string, std::string> values;
    std::vector<std::string> program;

    bool has(const std::string &name) const { return values.count(name) != 0; }
    std::string text(const std::string &name, const std::string &fallback = {}) const;
    double number(const std::string &name, double fallback) const;
    Rect rect(const std::string &name) const;
};

// --name value pairs from argv[first] on; what follows "--" is the program.
Options parseOptions(int argc, char **argv, int first);

// --NAME as a colour RRGGBB, white when not given.
uint32_t colourOption(const Options &o, const char *name);

} // namespace probe
