/*
 * Turns resource names into full paths and reads the files behind them, and manages the folder for
 * written data. Every look-up goes through fullPathForFilename(), which joins resource root,
 * search path and name, and takes the first regular file. The settings live in one FileUtilsState
 * shared by the process, not in the FileUtils object, which is why const methods can fill in
 * defaults on first use. Folders are stored with a trailing slash, so paths are built by plain
 * joining.
 */
#include "engine/services/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/WholeFile.h"
#include "engine/services/AtomicFile.h"

namespace engine {

namespace {

struct FileUtilsState {
    std::string root;
    std::vector<std::string> searchPaths{""};
    std::string writable;
};

FileUtilsState& state() {
    static FileUtilsState s;
    return s;
}

// An empty string stays empty: as a search path it then adds nothing to the root, and as a root or
// writable folder it still means "not set".
std::string withTrailingSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string workingDirectory() {
    char buffer[4096];
    // Fails also when the path does not fit the buffer; "./" then keeps joined paths relative to
    // the working directory.
    if (::getcwd(buffer, sizeof buffer) == nullptr) return "./";
    return withTrailingSlash(buffer);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a regular file counts. A folder with the wanted name does
    // not, and the search goes on.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// True when a relative name never climbs above the folder it starts in.
bool staysInside(const std::string& name) {
    // Depth is checked after each part, not just at the end: "a/../b" goes 1, 0, 1 and passes,
    // while "a/../../x" goes 1, 0, -1 and is refused even though a later part would climb back to
    // 0. Empty parts and "." leave it unchanged.
    int depth = 0;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        std::string part = name.substr(start, slash - start);
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = slash + 1;
    }
    return true;
}

// A folder without its trailing slash, except the root itself.
std::string bareFolder(const std::string& folder) {
    if (folder.size() > 1 && folder.back() == '/') return folder.substr(0, folder.size() - 1);
    return folder;
}

}  // namespace

FileUtils& FileUtils::shared() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setResourceRoot(const std::string& directory) {
    // Full paths handed out are absolute, so that a full path looked up again still names the same file.
    if (!directory.empty() && directory[0] != '/') {
        state().root = withTrailingSlash(workingDirectory() + directory);
    } else {
        state().root = withTrailingSlash(directory);
    }
}

const std::string& FileUtils::resourceRoot() const {
    // Fixed at the first call, so a later change of working directory does not move the root.
    if (state().root.empty()) state().root = workingDirectory();
    return state().root;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    // An empty list would leave the look-up loop nothing to try, and no relative name would be
    // found. The single empty entry means the root itself.
    state().searchPaths = paths.empty() ? std::vector<std::string>{""} : paths;
}

const std::vector<std::string>& FileUtils::searchPaths() const {
    return state().searchPaths;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return std::string();
    if (name[0] == '/') return isRegularFile(name) ? name : std::string();
    if (!staysInside(name)) {
        log("FileUtils: refused resource name \"%s\": it leaves the resource folder", name.c_str());
        return std::string();
    }
    // With root "/app/" and paths "512/" and "", the name "a.png" is tried as "/app/512/a.png",
    // then "/app/a.png". Order therefore decides which variant wins.
    for (const std::string& searchPath : state().searchPaths) {
        std::string base = (!searchPath.empty() && searchPath[0] == '/')
                               ? withTrailingSlash(searchPath)
                               : resourceRoot() + withTrailingSlash(searchPath);
        std::string candidate = base + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return std::string();
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

std::vector<unsigned char> FileUtils::getFileData(const std::string& name) const {
    std::vector<unsigned char> bytes;
    std::string path = fullPathForFilename(name);
    // A missing file gives empty bytes without a log line, just as an empty file does; callers
    // that must tell them apart can ask isFileExist().
    if (path.empty()) return bytes;
    const char* failedStep = "";
    int error = 0;
    if (!readWholeFile(path, &bytes, &failedStep, &error))
        log("FileUtils: cannot %s %s: %s", failedStep, path.c_str(), std::strerror(error));
    return bytes;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<unsigned char> bytes = getFileData(name);
    // Built from a byte range, so zero bytes inside the file are kept.
    return std::string(bytes.begin(), bytes.end());
}

void FileUtils::setWritablePath(const std::string& directory) {
    state().writable = withTrailingSlash(directory);
    if (!state().writable.empty() && !makeFolders(bareFolder(state().writable)))
        log("FileUtils: cannot create the writable folder %s: %s", state().writable.c_str(),
            std::strerror(errno));
}

std::string FileUtils::getWritablePath() const {
    if (state().writable.empty()) state().writable = workingDirectory() + "writable/";
    const std::string& folder = state().writable;
    std::string bare = bareFolder(folder);
    struct stat st;
    // Checked on each call, so a folder deleted while the program runs is made again before the
    // caller writes into it. The path is returned even when that fails, so a caller's own write
    // can still fail.
    if (::stat(bare.c_str(), &st) != 0 && !makeFolders(bare))
        log("FileUtils: cannot create the writable folder %s: %s", folder.c_str(), std::strerror(errno));
    return folder;
}

}  // namespace engine
