// printf-style logging, one level. Lines go to stderr, and to an optional sink (tests and the desktop log).
// Never log tokens, keys or request bodies that carry them.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Formats like printf and emits one line (a trailing newline is added when missing).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every line after formatting (without the newline). Pass nullptr to remove.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);
// When false, lines are not written to stderr (the sink still gets them). Default true.
void setLogToStderr(bool enabled);

// printf into a std::string.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
