#include "engine/nodes/TextureAhead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/core/Threads.h"
#include "engine/nodes/TexturePng.h"

namespace engine {

namespace {

// The whole file in one buffer of its size, quietly (the main thread says what failed when it reads the file
// again). Not FileUtils' reader: this runs before the engine is in the process.
bool readQuietly(const std::string& path, std::vector<unsigned char>* bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < (1 << 30);
    if (ok) {
        bytes->resize(std::size_t(st.st_size));
        std::size_t done = 0;
        while (done < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += std::size_t(n);
        }
        ok = done == bytes->size();
    }
    ::close(fd);
    return ok;
}

}  // namespace

std::unique_ptr<AheadDecode> startAheadDecode(const std::string& path, int maxSide) {
    auto decode = std::make_unique<AheadDecode>();
    decode->path = path;
    AheadDecode* into = decode.get();
    const bool running = startThread(&into->worker, [into, maxSide] {
        std::vector<unsigned char> bytes;
        into->decoded = readQuietly(into->path, &bytes) &&
                        decodePlainPngQuietly(bytes.data(), bytes.size(), maxSide, &into->rgba, &into->width,
                                              &into->height);
        into->finished.store(true, std::memory_order_release);
    });
    return running ? std::move(decode) : nullptr;
}

}  // namespace engine
