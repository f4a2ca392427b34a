// Frame marks: when the process drew its first and its last frame, for benchmarks that time a whole process
// (start-up to the first frame, the last frame to the end of the process).
//
// Off unless the environment names a file in ZILVO_FRAME_MARKS. Then every finished frame (Renderer::draw)
// rewrites that file in place with one line, "first <ns> last <ns>\n", both CLOCK_MONOTONIC nanoseconds, so
// the file is right however the process ends (a plain exit, _exit, a signal after the last frame). Off, a
// frame pays one branch.
#pragma once

#include <cstdint>

namespace engine {
namespace frame_marks {

// Records that a frame has been drawn.
void frameDrawn();
// CLOCK_MONOTONIC now, in nanoseconds (the clock the marks use).
std::int64_t monotonicNanoseconds();

}  // namespace frame_marks
}  // namespace engine
