/*
 * Writes files through raw POSIX calls, so that each failure can be seen and reported.
 * replaceFileAtomically() chains the pieces: clear a scratch name, write and sync a new file
 * there, rename it over the target, then sync the folder. The order carries the guarantee, since
 * the data must be on disk before the rename makes it visible. writeWholeFile() stands apart and
 * writes straight into its target. No state is kept between calls.
 */
#include "engine/services/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {

// write() may accept only part of the data, so the loop moves on by what was taken. An interrupted
// call is simply repeated; on other errors errno is left for the caller to report.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Removes what stands at a name (not what a link there points to). True when nothing is there afterwards.
bool clearName(const std::string& name) {
    struct stat st;
    // lstat looks at a link itself, so a dangling link still counts as something to remove. Only
    // ENOENT means the name is free; with other errors its state is unknown.
    if (::lstat(name.c_str(), &st) != 0) return errno == ENOENT;
    // rmdir refuses a folder that has contents, so those are never deleted.
    if (S_ISDIR(st.st_mode)) return ::rmdir(name.c_str()) == 0;
    return ::unlink(name.c_str()) == 0 || errno == ENOENT;
}

constexpr int kScratchAlternatives = 8;

}  // namespace

std::string clearScratchName(const std::string& base, std::string& error) {
    for (int n = 0; n <= kScratchAlternatives; ++n) {
        std::string name = n == 0 ? base : base + "." + std::to_string(n);
        if (clearName(name)) return name;
        // Only the failure at base itself is kept, as the later ones would hide the first cause.
        // The text stays set even when an alternative then succeeds, so callers must test the
        // returned name and not error.
        if (n == 0) error = format("cannot clear %s: %s", base.c_str(), std::strerror(errno));
    }
    error += format(", nor any of %s.1 .. %s.%d", base.c_str(), base.c_str(), kScratchAlternatives);
    return std::string();
}

// Failures are ignored. Plain files at all nine names are deleted whoever made them, so base must
// be a name reserved for scratch use.
void removeScratchNames(const std::string& base) {
    for (int n = 0; n <= kScratchAlternatives; ++n) clearName(n == 0 ? base : base + "." + std::to_string(n));
}

std::string parentFolder(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For "/x" the part before the slash is empty, yet the folder is the root.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, since retrying it could loop forever.
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing was written";
            ::close(fd);
            return false;
        }
        data += n;
        left -= std::size_t(n);
    }
    // Some file systems report a failed write only at close.
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool makeFolders(const std::string& folder) {
    if (folder.empty()) return false;
    std::string partial;
    std::size_t start = 0;
    // Each pass makes one longer prefix: "a/b" gives "a", then "a/b". A leading slash gives an
    // empty prefix, which is skipped.
    while (start <= folder.size()) {
        std::size_t slash = folder.find('/', start);
        if (slash == std::string::npos) slash = folder.size();
        partial = folder.substr(0, slash);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        start = slash + 1;
    }
    // EEXIST is also reported when a plain file has the name, so the final stat decides whether a
    // folder is really there.
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool writeSynced(const std::string& path, const std::string& bytes, std::string& error) {
    // O_EXCL makes creation fail if anything has the name, hence the clearing of the scratch name
    // beforehand.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = format("cannot create %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Saved because close() can overwrite errno. A close error is reported only if writing and
    // syncing succeeded, so the first failure wins. A partly written file stays behind for the
    // caller to remove.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) error = format("cannot write %s: %s", path.c_str(), std::strerror(savedErrno));
    return ok;
}

bool replaceFileAtomically(const std::string& path, const std::string& tempPath, const std::string& bytes) {
    std::string error;
    const std::string temp = clearScratchName(tempPath, error);
    if (temp.empty()) {
        log("file: cannot write %s: %s", path.c_str(), error.c_str());
        return false;
    }
    if (!writeSynced(temp, bytes, error)) {
        log("file: %s", error.c_str());
        ::unlink(temp.c_str());
        return false;
    }
    // rename swaps the name in one step, so a reader opening path gets either the whole old file
    // or the whole new one.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        log("file: cannot rename %s to %s: %s", temp.c_str(), path.c_str(), std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    // Without this the rename may still be only in memory when power is lost.
    if (!syncFolder(parentFolder(path))) {
        log("file: cannot sync the folder of %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace engine
