/*
 * Keeps a one-line file with the times of the first and latest drawn frames. The first frameDrawn
 * call settles the state for good, and each later call either returns at once or overwrites the
 * line.
 */
#include "engine/render/FrameMarks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/core/Log.h"

namespace engine {
namespace frame_marks {

namespace {

enum class State { Unknown, Off, On };
State gState = State::Unknown;
int gFile = -1;
std::int64_t gFirst = 0;

}  // namespace

std::int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void frameDrawn() {
    if (gState == State::Off) return;
    // Read before the file is opened, so that opening it does not delay the first mark.
    const std::int64_t now = monotonicNanoseconds();
    if (gState == State::Unknown) {
        const char* path = std::getenv("ZILVO_FRAME_MARKS");
        // Set ahead of the checks, so an unset path or a failed open is not tried again.
        gState = State::Off;
        if (!path || !*path) return;
        gFile = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (gFile < 0) {
            log("frame marks: cannot write %s", path);
            return;
        }
        gState = State::On;
        gFirst = now;
    }
    // Fixed width, so each rewrite covers the one before.
    char line[64];
    // 19 digits hold any positive 64-bit value; the line is 51 bytes, within the buffer.
    int n = std::snprintf(line, sizeof line, "first %019lld last %019lld\n", static_cast<long long>(gFirst),
                          static_cast<long long>(now));
    if (n > 0 && ::pwrite(gFile, line, std::size_t(n), 0) != n) log("frame marks: a write failed");
}

}  // namespace frame_marks
}  // namespace engine
