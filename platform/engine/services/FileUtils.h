// Resource look-up and file access. Resources are named, not pathed: a name is tried under each search
// path in order ("512/" then "./" of the resource root, say) and the first existing file wins. Absolute
// names are used as they are. A relative name that climbs above its own start ("../x", "a/../../x") is
// refused with a log line: resources are named, not pathed, so no name can reach outside the resource root.
// The writable directory holds the settings store and anything the game writes.
// Main thread only (the search state is not locked).
#pragma once

#include <string>
#include <vector>

namespace engine {

class FileUtils {
  public:
    static FileUtils& shared();

    // The resource root that relative search paths are resolved against. Default: the working directory.
    void setResourceRoot(const std::string& directory);
    const std::string& resourceRoot() const;
    // Search paths relative to the resource root (or absolute), tried in order. Default: {""}.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& searchPaths() const;

    // The full path of the first existing file for name, or "" when none exists.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // The bytes of a resource (looked up as above) or of an absolute path; empty when unreadable.
    std::vector<unsigned char> getFileData(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;

    // The writable directory, with a trailing '/'; created (mkdir -p) when set and when asked for.
    // Default: "writable/" under the working directory.
    void setWritablePath(const std::string& directory);
    std::string getWritablePath() const;
};

}  // namespace engine
