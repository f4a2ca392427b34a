/*
 * Formats printf-style arguments into a string, which log() sends to stderr and the sink and
 * format() returns. Both go through vformat, which yields an empty string when formatting fails.
 * The sink and the stderr flag are shared by the whole process.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
bool toStderr = true;

std::string vformat(const char* fmt, va_list args) {
    // The measuring pass uses up its va_list, so it runs on a copy and leaves args for the pass
    // that writes.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (needed < 0) return std::string();
    std::string out(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), fmt, args);
    out.resize(static_cast<size_t>(needed));
    return out;
}
}  // namespace

void log(const char* fmt, ...) {
    if (!toStderr && !sink()) return;  // nobody reads it: skip the formatting and its allocation
    va_list args;
    va_start(args, fmt);
    std::string line = vformat(fmt, args);
    va_end(args);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    if (toStderr) std::fprintf(stderr, "%s\n", line.c_str());
    if (sink()) sink()(line);
}

void setLogSink(LogSink s) {
    sink() = std::move(s);
}
void setLogToStderr(bool enabled) {
    toStderr = enabled;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = vformat(fmt, args);
    va_end(args);
    return out;
}

}  // namespace engine
