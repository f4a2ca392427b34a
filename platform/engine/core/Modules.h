// Loadable modules of our own (libzilvo_*.so): parts of the engine whose libraries are many and are not
// needed for the first frame (the mixer's codecs, the HTTP library's TLS and protocols), so that the process
// does not map and relocate them before it can draw.
//
// A module lies beside the binary that holds the engine: the executable, or the shared library that a phone's
// host loaded. A process that links a module itself (a test) has it already; open() finds it by name then.
// Modules are never closed. Any thread.
#pragma once

#include <string>

namespace engine {
namespace modules {

// The full path of `file` in the folder of the binary that holds this code.
std::string besideThisBinary(const std::string& file);

// Opens the module `file` (a bare file name) beside this binary, else the one of that name already in the
// process, and looks up `entry` in it. Null with dlopen's or dlsym's reason in *error.
void* openEntry(const std::string& file, const char* entry, std::string* error);

// As openEntry, for a module at a full path (tests point at modules that are missing or wrong).
void* openEntryAt(const std::string& path, const char* entry, std::string* error);

}  // namespace modules
}  // namespace engine
