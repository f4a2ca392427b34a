// Reading a whole file into memory, for any thread.
//
// One reader for every whole-file read: the resource files (FileUtils::getFileData, which logs what failed)
// and the pictures decoded on workers, the launcher's among them (it runs before the rest of the engine is in
// the process, so this lives in the core, which needs nothing).
#pragma once

#include <string>
#include <vector>

namespace engine {

// The whole file at `path` (a path, not a resource name) into *bytes; false when it cannot be opened or read,
// with the step that failed ("open" or "read") in *failedStep and errno's value in *error (*bytes is then
// empty). Logs nothing and touches no shared state: any thread may call it.
bool readWholeFile(const std::string& path, std::vector<unsigned char>* bytes, const char** failedStep,
                   int* error);

}  // namespace engine
