// TextureAhead: one picture file read and decoded on a worker thread of its own (TexturePng's plain PNG
// read), so that a first frame that shows it waits only for what is left of the decode.
//
// TextureCache::decodeAhead starts these, and so does the desktop launcher, before the game's libraries are
// mapped, handing them to the cache (TextureCache::adoptAhead) once the game is loaded: like TexturePng, this
// depends on nothing of the engine. The worker writes only its own rows, size and result and touches nothing
// else; whoever holds the decode reads them after finish() (or after `finished` says so). Destroying a decode
// joins its worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct AheadDecode {
    std::string path;  // the file, as it was opened
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    bool decoded = false;  // false: not a plain PNG, unreadable, damaged or over maxSide
    std::atomic<bool> finished{false};

    // Waits for the worker (at once when it has finished or never ran).
    void finish() {
        if (worker.joinable()) worker.join();
    }
    ~AheadDecode() { finish(); }

    std::thread worker;
};

// Starts reading and decoding the file at `path` (a full path) on a new thread; pictures wider or higher
// than maxSide are not decoded. Null when no thread can be started (the caller decodes it itself later).
std::unique_ptr<AheadDecode> startAheadDecode(const std::string& path, int maxSide);

}  // namespace engine
