/*
 * Turns command-line arguments into options, and results into JSON text. parseOptions stores each
 * value as a plain string, converted only when a command asks for it by name. Malformed arguments
 * and rectangles end in die, which prints an error object in place of a result and exits with
 * status 1.
 */
#include "ProbeSupport.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace probe {

void sleepMs(double ms)
{
    // Callers may pass the time left to a moment already past; nanosleep would reject a negative
    // time.
    if (ms <= 0)
        return;
    timespec ts{};
    ts.tv_sec = time_t(ms / 1e3);
    ts.tv_nsec = long(std::fmod(ms, 1e3) * 1e6);
    // An interrupted nanosleep writes the unslept time back into ts, so the loop sleeps just the
    // rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

[[noreturn]] void die(const std::string &message)
{
    std::printf("{\"error\": \"%s\"}\n", message.c_str());
    std::fflush(stdout);
    std::exit(1);
}

std::string rectJson(const Rect &r)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "{\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d}", r.x, r.y, r.w, r.h);
    return buf;
}

std::string jsonString(const std::string &s)
{
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up pass through instead of counting as negative and
    // below 0x20.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string numbersJson(const std::vector<double> &values)
{
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%.2f", i ? ", " : "", values[i]);
        out += buf;
    }
    return out + "]";
}

std::string Options::text(const std::string &name, const std::string &fallback) const
{
    const auto it = values.find(name);
    return it == values.end() ? fallback : it->second;
}

double Options::number(const std::string &name, double fallback) const
{
    const auto it = values.find(name);
    // Text that is no number gives 0, not the fallback.
    return it == values.end() ? fallback : std::strtod(it->second.c_str(), nullptr);
}

Rect Options::rect(const std::string &name) const
{
    Rect r;
    // An option not given reads as empty text and ends the probe here too.
    if (std::sscanf(text(name).c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4)
        die("--" + name + " wants x,y,w,h");
    return r;
}

Options parseOptions(int argc, char **argv, int first)
{
    Options o;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            for (int j = i + 1; j < argc; ++j)
                o.program.push_back(argv[j]);
            break;
        }
        if (arg.rfind("--", 0) != 0 || i + 1 >= argc)
            die("bad argument " + arg);
        o.values[arg.substr(2)] = argv[++i];
    }
    return o;
}

uint32_t colourOption(const Options &o, const char *name)
{
    return uint32_t(std::strtoul(o.text(name, "ffffff").c_str(), nullptr, 16));
}

} // namespace probe
