#include "desktop/cli/Script.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace desktop {

namespace {

constexpr double kMaxSeconds = 1e9;

std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

bool toNumber(const std::string& text, double* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The text after the first n words (and the blanks after them).
std::string restAfterWords(const std::string& s, int n) {
    std::size_t i = 0;
    for (int k = 0; k < n; ++k) {
        i = s.find_first_not_of(" \t", i);
        if (i == std::string::npos) return "";
        i = s.find_first_of(" \t", i);
        if (i == std::string::npos) return "";
    }
    i = s.find_first_not_of(" \t", i);
    return i == std::string::npos ? "" : s.substr(i);
}

ScriptCommand parseLine(const std::string& line) {
    ScriptCommand c;
    c.source = line;
    std::vector<std::string> w = words(line);
    const std::string& name = w[0];
    auto fail = [&](const std::string& message) {
        c.op = ScriptOp::Invalid;
        c.text = message;
        return c;
    };
    auto wantArgs = [&](std::size_t n) { return w.size() == n + 1; };

    if (name == "wait" || name == "clock") {
        if (!wantArgs(1)) return fail(name + " wants one number of seconds");
        std::string arg = w[1];
        if (name == "clock") {
            if (arg.size() < 2 || arg[0] != '+') return fail("clock wants +SECONDS");
            arg = arg.substr(1);
        }
        if (!toNumber(arg, &c.number) || c.number < 0)
            return fail(name + ": \"" + w[1] + "\" is not a number of seconds");
        // Seconds become frame counts and clock seconds in 64 bits; a billion (some thirty years) is plenty.
        if (c.number > kMaxSeconds)
            return fail(name + " takes at most " + std::to_string(long(kMaxSeconds)) + " seconds at a time");
        c.op = name == "wait" ? ScriptOp::Wait : ScriptOp::ClockForward;
        return c;
    }
    if (name == "tap" || name == "down" || name == "up") {
        double x = 0, y = 0;
        if (!wantArgs(2) || !toNumber(w[1], &x) || !toNumber(w[2], &y))
            return fail(name + " wants X Y in design points");
        c.x = float(x);
        c.y = float(y);
        c.op = name == "tap" ? ScriptOp::Tap : (name == "down" ? ScriptOp::Down : ScriptOp::Up);
        return c;
    }
    if (name == "key") {
        if (wantArgs(1) && w[1] == "back")
            c.op = ScriptOp::KeyBack;
        else if (wantArgs(1) && w[1] == "return")
            c.op = ScriptOp::KeyReturn;
        else
            return fail("key wants back or return");
        return c;
    }
    if (name == "type") {
        c.text = restAfterWords(line, 1);
        if (c.text.empty()) return fail("type wants the text to type");
        c.op = ScriptOp::Type;
        return c;
    }
    if (name == "setting") {
        if (w.size() < 4) return fail("setting wants int|bool|float|string KEY VALUE");
        c.type = w[1];
        c.key = w[2];
        c.text = c.type == "string" ? restAfterWords(line, 3) : w[3];
        double& v = c.number;
        if (c.type == "int") {
            if (w.size() != 4 || !toNumber(w[3], &v) || v != std::floor(v) || std::fabs(v) > 2147483647.0)
                return fail("setting int wants an integer value");
        } else if (c.type == "float") {
            if (w.size() != 4 || !toNumber(w[3], &v) || std::fabs(v) > double(FLT_MAX))
                return fail("setting float wants a number");
        } else if (c.type == "bool") {
            if (w.size() != 4 || (w[3] != "true" && w[3] != "false" && w[3] != "1" && w[3] != "0"))
                return fail("setting bool wants true or false");
        } else if (c.type != "string") {
            return fail("setting type must be int, bool, float or string, not \"" + c.type + "\"");
        }
        c.op = ScriptOp::Setting;
        return c;
    }
    struct OneArg {
        const char* name;
        ScriptOp op;
    } oneArg[] = {{"tap-frame", ScriptOp::TapFrame},
                  {"screenshot", ScriptOp::Screenshot},
                  {"dump", ScriptOp::Dump},
                  {"expect-screen", ScriptOp::ExpectScreen}};
    for (const OneArg& o : oneArg) {
        if (name == o.name) {
            if (!wantArgs(1)) return fail(name + " wants one argument");
            c.text = w[1];
            c.op = o.op;
            return c;
        }
    }
    struct NoArg {
        const char* name;
        ScriptOp op;
    } noArg[] = {
        {"background", ScriptOp::Background}, {"foreground", ScriptOp::Foreground}, {"quit", ScriptOp::Quit}};
    for (const NoArg& o : noArg) {
        if (name == o.name) {
            if (!wantArgs(0)) return fail(name + " takes no arguments");
            c.op = o.op;
            return c;
        }
    }
    return fail("unknown command \"" + name + "\"");
}

}  // namespace

std::vector<ScriptCommand> parseScript(const std::string& content) {
    std::vector<ScriptCommand> out;
    std::istringstream in(content);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        ScriptCommand c = parseLine(line);
        c.line = number;
        out.push_back(c);
    }
    return out;
}

std::string scriptError(const std::string& file, const ScriptCommand& command, const std::string& message) {
    return file + ":" + std::to_string(command.line) + ": " + message;
}

}  // namespace desktop
