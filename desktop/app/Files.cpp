/*
 * Moves whole files between memory and disk, returning false with a text that names the failing
 * step and its cause. Writing makes the parent folders first, then hands the bytes to the engine's
 * writer. Reading alternates poll() and read() until end of file and fills *bytes only on success.
 */
#include "desktop/app/Files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "desktop/app/ExitSignals.h"
#include "engine/services/AtomicFile.h"

namespace desktop {

namespace {

// Reads errno, so it must run before another call, such as close(), can change it.
std::string reason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

bool makeParentFolders(const std::string& path, std::string* error) {
    const std::string folder = engine::parentFolder(path);
    if (engine::makeFolders(folder)) return true;
    *error = reason("cannot create its folder");
    return false;
}

bool writeOutputFile(const std::string& path, const std::string& bytes, std::string* error) {
    if (!makeParentFolders(path, error)) return false;
    std::string why;
    if (engine::writeWholeFile(path, bytes, why)) return true;
    *error = "cannot write it: " + why;
    return false;
}

bool readInputFile(const std::string& path, std::size_t maxBytes, std::string* bytes, std::string* error) {
    // Non-blocking, and waiting in poll() a slice at a time: a FIFO or a terminal may keep the reader waiting
    // for ever, and an exit signal can land on any of the process's threads, so only polling sees it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = reason("cannot open it");
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        *error = "it is a folder, not a file";
        return false;
    }
    auto fail = [&](const std::string& message) {
        *error = message;
        ::close(fd);
        return false;
    };
    std::string content;
    char buffer[65536];
    for (;;) {
        if (exitSignal()) return fail("interrupted by a signal");
        // Each wait lasts at most 100 ms, so a signal is noticed within about that time; a timeout
        // or EINTR goes back round to the exitSignal() check.
        struct pollfd ready = {fd, POLLIN, 0};
        int polled = ::poll(&ready, 1, 100);
        if (polled < 0 && errno != EINTR) return fail(reason("cannot read it"));
        if (polled <= 0) continue;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return fail(reason("cannot read it"));
        if (n == 0) break;
        // Checked before appending, so content never exceeds maxBytes: with a limit of 100000, one
        // full 65536-byte chunk fits and a second fails at 131072.
        if (content.size() + std::size_t(n) > maxBytes)
            return fail("it is longer than " + std::to_string(maxBytes) + " bytes");
        content.append(buffer, std::size_t(n));
    }
    ::close(fd);
    *bytes = std::move(content);
    return true;
}

}  // namespace desktop
