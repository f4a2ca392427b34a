#include "engine/core/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

namespace {

// One read, again when a signal interrupted it: the count read, 0 at the end, -1 on an error.
ssize_t readSome(int fd, unsigned char* into, std::size_t room) {
    ssize_t n;
    do {
        n = ::read(fd, into, room);
    } while (n < 0 && errno == EINTR);
    return n;
}

}  // namespace

bool readWholeFile(const std::string& path, std::vector<unsigned char>* bytes, const char** failedStep,
                   int* error) {
    bytes->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *failedStep = "open";
        *error = errno;
        return false;
    }
    // Straight into a buffer of the file's size: no copy through a smaller one, and no room left over (a file
    // kept in memory, a font's bytes, would otherwise hold more than its size).
    struct stat st;
    const std::size_t expected =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 ? std::size_t(st.st_size) : 0;
    bytes->resize(expected);
    std::size_t done = 0;
    ssize_t n = 1;
    while (done < expected && (n = readSome(fd, bytes->data() + done, expected - done)) > 0)
        done += std::size_t(n);
    bytes->resize(done);
    // Whatever lies past that size (a file that grew, or one that has no size): appended.
    unsigned char buffer[65536];
    while (n > 0 && (n = readSome(fd, buffer, sizeof buffer)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + n);
    const bool ok = n >= 0;
    if (!ok) {
        *failedStep = "read";
        *error = errno;
        bytes->clear();
    }
    ::close(fd);
    return ok;
}

}  // namespace engine
