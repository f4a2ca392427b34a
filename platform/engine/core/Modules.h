// Loadable modules of our own (libzilvo_*.so): parts of the engine whose libraries are many and are not
// needed for the first frame (the mixer's codecs, the HTTP library's TLS and protocols), so that the process
// does not map and relocate them before it can draw.
//
// A module lies beside the binary that holds the engine: the executable, or the shared library that a phone's
// host loaded. Else it is looked up by its bare name, as the system finds libraries (a test links the modules
// and its run path names the build's folder). Modules are never closed. Any thread.
#pragma once

#include <string>

namespace engine {
namespace modules {

// The full path of `file` in the folder of the binary that holds this code.
std::string besideThisBinary(const std::string& file);

// Opens the module `file` (a bare file name) beside this binary, else by its name (see the top), and looks up
// `entry` in it. Null with the reason the one beside this binary did not open in *error.
void* openEntry(const std::string& file, const char* entry, std::string* error);

// As openEntry, for a module at a full path (tests point at modules that are missing or wrong).
void* openEntryAt(const std::string& path, const char* entry, std::string* error);

// The first frame first: a host that starts the game holds the modules' loads (holdUntilFirstFrame), so that
// their mapping and relocation do not slow the first frame's decoding on the main thread, nor what the host
// does with that frame before its next step (presenting it, a screenshot of it: a thread started while a
// module is being mapped waits for the mapping). The renderer says when it has drawn a frame
// (firstFrameDrawn) and the director releases the loads at its next step (frameStepped); both are cheap
// after the release. A worker calls
// waitWhileHeld before it opens a module: it returns at the release, or after kLongestHoldMs (a host that
// draws late, a headless run without pictures); without a hold it returns at once. It returns false when the
// loads were stopped (stopLoads): the worker then opens nothing.
constexpr int kLongestHoldMs = 250;
void holdUntilFirstFrame();
void firstFrameDrawn();
void frameStepped();
bool waitWhileHeld();

// Loads under way: whoever starts a worker that opens a module calls beginLoad before starting it, and the
// worker calls endLoad once the module is open or has failed to open.
void beginLoad();
void endLoad();
// For a session that runs faster than the clock (the demo plays half an hour in a fraction of a second): lets
// the held loads go at once and blocks until every load begun has ended, so that they land at the session's
// start, as they do within a real session's first second, and not at whatever game time the clock reaches.
void finishLoads();
// At the end of the process, before its exit handlers run: a library's own exit handler (the TLS stack's)
// must not tear down what a worker is still setting up. Loads not yet begun give up, and it blocks until
// those opening a module have ended. Later loads open nothing.
void stopLoads();

}  // namespace modules
}  // namespace engine
