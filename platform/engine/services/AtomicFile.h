// Crash-safe file replacement: the bytes go to a temporary file beside the target, which is synced and then
// renamed over the target; the folder is synced so the rename itself survives a power cut. A crash at any
// instant leaves the old file or the new one, never a torn mix. Does not lock: one writer per path.
#pragma once

#include <string>

namespace engine {

// Writes bytes to tempPath, fsyncs it, renames it over path and fsyncs the folder. True only once all of
// that succeeded; on failure the temporary file is removed and path is untouched. tempPath must be in the
// same folder as path (a rename does not cross file systems); it is cleared first (see clearScratchName()).
bool replaceFileAtomically(const std::string& path, const std::string& tempPath, const std::string& bytes);

// The pieces of the above, for callers that rotate files between them or report failures their own way.
//
// A name for a scratch file at `base`, free to be created: whatever stood there (a leftover file, a link,
// a FIFO, an empty folder; a link is removed, never what it points to) is removed first. When that cannot
// be done (a folder with files in it), the next of "base.1" .. "base.8" that can be cleared. Empty, with the
// reason in error, when none can.
std::string clearScratchName(const std::string& base, std::string& error);
// Removes the scratch files, links and empty folders at base and "base.1" .. "base.8" (what writes that were
// cut short leave behind).
void removeScratchNames(const std::string& base);
// Creates a new file at path (which must not exist: never through a link, never into another file), writes
// bytes and fsyncs it. False, with the reason in error, on failure.
bool writeSynced(const std::string& path, const std::string& bytes, std::string& error);
// Fsyncs a folder so that renames and links in it are durable.
bool syncFolder(const std::string& folder);

// Not crash-safe, for outputs that may be devices or pipes (a screenshot to /dev/stdout): creates or
// truncates path and writes all of bytes. True only when every byte was written and the close succeeded;
// false with the reason (strerror's text, or "nothing was written") in error.
bool writeWholeFile(const std::string& path, const std::string& bytes, std::string& error);

// The folder part of a path ("a/b/c.txt" -> "a/b", "c.txt" -> ".").
std::string parentFolder(const std::string& path);

// Creates a folder and its missing parents (mkdir -p). True when the folder exists afterwards.
bool makeFolders(const std::string& folder);

}  // namespace engine
