// PngWriter: opaque frames (screenshots) as 8-bit RGB PNG files, fast.
//
// The rows are filtered with Sub and deflated at level 1 in horizontal strips, each strip on a thread of its
// own, and the strips' streams are joined into the one zlib stream a PNG holds (each but the last ends on a
// byte boundary with a sync flush; the check sum is the strips' sums combined). Any PNG reader reads the
// file; it is a little larger than one deflated in a single run, and several times faster to make. A
// screenshot is the last thing a scripted run does before it ends, so its encode is what the process's end
// waits for.
//
// Does not write the file (the caller writes it in one checked step) and does not read the renderer.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Encodes h rows of w ARGB8888 pixels (native 32-bit words, `pitch` bytes apart; alpha ignored) into *out as
// a PNG. `threads` strips at most (1: no thread is started); 0 picks by the machine and the picture's size.
// False with a reason in *error when the size is not positive or the encoder fails.
bool encodeOpaquePng(const uint8_t* pixels, int pitch, int w, int h, std::string* out, std::string* error,
                     int threads = 0);

}  // namespace engine
