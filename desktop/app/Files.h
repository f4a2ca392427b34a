// Whole-file reads and writes for what the desktop game takes in and gives out (scripts, dumps), with every
// failure reported: a write that did not reach the file in full (a full disk, /dev/full, a failed close) is
// a failure, never a short file reported as written.
//
// Not crash-safe replacement (engine/services/AtomicFile.h does that for the settings): these files are the
// output of one run, and a path may be a device or a pipe (/dev/stdout), which cannot be synced or renamed.
#pragma once

#include <cstddef>
#include <string>

namespace desktop {

// Creates the folders above `path` that are missing. False with the reason in *error.
bool makeParentFolders(const std::string& path, std::string* error);
// Creates the folders above `path`, then writes `bytes` as the whole file (created or truncated). True only
// when every byte was written and the file closed without error; false with the reason in *error.
bool writeOutputFile(const std::string& path, const std::string& bytes, std::string* error);
// Reads a whole regular file, FIFO (until its writer closes it) or device of at most maxBytes. False with
// the reason in *error for a folder, a read error, a longer file, or an exit signal (ExitSignals.h) that
// arrives while it waits for input.
bool readInputFile(const std::string& path, std::size_t maxBytes, std::string* bytes, std::string* error);

}  // namespace desktop
