// Crash-safe file replacement: the bytes go to a temporary file beside the target, which is synced and then
// renamed over the target; the folder is synced so the rename itself survives a power cut. A crash at any
// instant leaves the old file or the new one, never a torn mix. Does not lock: one writer per path.
#pragma once

#include <string>

namespace engine {

// Writes bytes to tempPath, fsyncs it, renames it over path and fsyncs the folder. True only once all of
// that succeeded; on failure the temporary file is removed and path is untouched. tempPath must be in the
// same folder as path (a rename does not cross file systems).
bool replaceFileAtomically(const std::string& path, const std::string& tempPath, const std::string& bytes);

// The two halves of the above, for callers that rotate files between them or report failures their own way:
// writes bytes to path (created or truncated) and fsyncs it (false, with the reason in error, on failure);
// and fsyncs a folder so that renames and links in it are durable.
bool writeSynced(const std::string& path, const std::string& bytes, std::string& error);
bool syncFolder(const std::string& folder);

// The folder part of a path ("a/b/c.txt" -> "a/b", "c.txt" -> ".").
std::string parentFolder(const std::string& path);

// Creates a folder and its missing parents (mkdir -p). True when the folder exists afterwards.
bool makeFolders(const std::string& folder);

}  // namespace engine
