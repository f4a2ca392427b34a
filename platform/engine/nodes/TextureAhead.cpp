#include "engine/nodes/TextureAhead.h"

#include "engine/core/Threads.h"
#include "engine/core/WholeFile.h"
#include "engine/nodes/TexturePng.h"

namespace engine {

std::unique_ptr<AheadDecode> startAheadDecode(const std::string& path, int maxSide) {
    auto decode = std::make_unique<AheadDecode>();
    decode->path = path;
    AheadDecode* into = decode.get();
    const bool running = startThread(&into->worker, [into, maxSide] {
        // Read without a log line: the main thread says what failed when it reads the file again.
        std::vector<unsigned char> bytes;
        const char* failedStep = "";
        int error = 0;
        into->decoded = readWholeFile(into->path, &bytes, &failedStep, &error) &&
                        decodePlainPngQuietly(bytes.data(), bytes.size(), maxSide, &into->rgba, &into->width,
                                              &into->height);
        into->finished.store(true, std::memory_order_release);
    });
    return running ? std::move(decode) : nullptr;
}

}  // namespace engine
