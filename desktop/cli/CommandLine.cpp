/*
 * Reads the arguments from left to right into an Options and stops at the first one it cannot
 * accept. Numbers, sizes and the host name are checked for form and range on the way; paths and
 * the screen name only have to be non-empty. The work is done on a local copy that reaches the
 * caller at the end, so a failure leaves the caller's options as they were. An option given twice
 * keeps its last value. The usage text and the fallback for the data directory live here as well.
 */
#include "desktop/cli/CommandLine.h"

#include <cctype>
#include <cstdlib>

#include "desktop/cli/Text.h"

namespace desktop {

namespace {

bool parseSize(const std::string& text, int* w, int* h) {
    std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!parseInteger(text.substr(0, x), &a) || !parseInteger(text.substr(x + 1), &b)) return false;
    // Checked while still long long: narrowing to int first could bring a huge number back into
    // the range.
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    *w = int(a);
    *h = int(b);
    return true;
}

// Letters, digits, '.' and '-': what a host in a URL may be without changing the rest of the URL.
bool isHostName(const std::string& text) {
    // 253 characters is the longest name DNS allows. An empty text would pass, but the caller's
    // value() has already refused it.
    if (text.size() > 253) return false;
    // unsigned char matters: std::isalnum is undefined for the negative values a plain char can
    // hold.
    for (unsigned char c : text)
        if (!std::isalnum(c) && c != '.' && c != '-') return false;
    return true;
}

}  // namespace

std::string usageText() {
    return "usage: zilvo [--headless] [--size WxH] [--max-texture N] [--data-dir DIR] [--resources DIR] "
           "[--seed N]\n"
           "             [--clock EPOCH] [--script FILE] [--demo] [--seconds S] [--screenshots DIR]\n"
           "             [--host-config FILE] [--start NAME] [--services HOST] [--ca FILE] [--record FILE]\n";
}

bool parseCommandLine(const std::vector<std::string>& args, Options* options, std::string* error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument and moves i onto it, so the loop does not read it as an option.
        // It is taken whatever it looks like: "--script --demo" names a script "--demo" and starts
        // no demo.
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                *error = arg + " needs a value";
                return false;
            }
            *out = args[++i];
            // In Options an empty string means "not given", so an empty value would quietly turn
            // into the default.
            if (out->empty()) {
                *error = arg + " needs a non-empty value";
                return false;
            }
            return true;
        };
        std::string v;
        long long n = 0;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--demo") {
            o.demo = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a bad argument after --help still fails.
            o.help = true;
        } else if (arg == "--size") {
            if (!value(&v)) return false;
            if (!parseSize(v, &o.width, &o.height)) {
                *error = "--size wants WxH in pixels (16..16384), not " + quoted(v);
                return false;
            }
        } else if (arg == "--max-texture") {
            if (!value(&v)) return false;
            if (!parseInteger(v, &n) || n < 64 || n > 65536) {
                *error = "--max-texture wants a size in pixels (64..65536), not " + quoted(v);
                return false;
            }
            o.maxTexture = int(n);
        } else if (arg == "--seed") {
            if (!value(&v)) return false;
            if (!parseInteger(v, &n)) {
                *error = "--seed wants an integer, not " + quoted(v);
                return false;
            }
            // The flag tells a given seed of 0 from no seed.
            o.hasSeed = true;
            o.seed = long(n);
        } else if (arg == "--clock") {
            if (!value(&v)) return false;
            if (!parseInteger(v, &n) || n < 0) {
                *error = "--clock wants seconds since 1970, not " + quoted(v);
                return false;
            }
            o.hasClock = true;
            o.clock = n;
        } else if (arg == "--seconds") {
            if (!value(&v)) return false;
            double s = 0;
            if (!parseFiniteNumber(v, &s) || s < 0 || s > 1e9) {
                *error = "--seconds wants a number of seconds (0..1000000000), not " + quoted(v);
                return false;
            }
            o.seconds = s;
        } else if (arg == "--data-dir") {
            if (!value(&o.dataDir)) return false;
        } else if (arg == "--resources") {
            if (!value(&o.resources)) return false;
        } else if (arg == "--script") {
            if (!value(&o.script)) return false;
        } else if (arg == "--record") {
            if (!value(&o.record)) return false;
        } else if (arg == "--screenshots") {
            if (!value(&o.screenshots)) return false;
        } else if (arg == "--host-config") {
            if (!value(&o.hostConfig)) return false;
        } else if (arg == "--start") {
            if (!value(&o.start)) return false;
        } else if (arg == "--services") {
            if (!value(&o.services)) return false;
            if (!isHostName(o.services)) {
                *error = "--services wants a host name or IPv4 address, not " + quoted(o.services);
                return false;
            }
        } else if (arg == "--ca") {
            if (!value(&o.caFile)) return false;
        } else {
            *error = "unknown argument " + quoted(arg);
            return false;
        }
    }
    *options = o;
    return true;
}

std::string defaultDataDir() {
    // A variable that is set but empty counts as unset; otherwise the path would become "/zilvo"
    // at the root.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/zilvo";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/zilvo";
    return "zilvo-data";
}

}  // namespace desktop
