#include "engine/core/Modules.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace engine {
namespace modules {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string executablePath() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

void* lookUp(void* handle, const char* entry, std::string* error) {
    dlerror();
    void* found = dlsym(handle, entry);
    if (!found) {
        const char* why = dlerror();
        *error = why ? why : std::string("no entry ") + entry;
    }
    return found;
}

struct Hold {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    std::atomic<bool> frameDrawn{false};  // a frame is drawn; the loads go at the next step
    std::atomic<bool> frameSeen{false};   // ... and that step has come: the loads are let go for good
    int loads = 0;                        // begun and not yet ended
    bool stopped = false;
    std::condition_variable loadEnded;
};

Hold& hold() {
    static Hold* made = new Hold();  // never destroyed: a worker may still wait on it at exit
    return *made;
}

}  // namespace

void holdUntilFirstFrame() {
    Hold& h = hold();
    std::lock_guard<std::mutex> lock(h.mutex);
    if (!h.frameSeen) h.held = true;
}

void firstFrameDrawn() {
    hold().frameDrawn.store(true, std::memory_order_relaxed);
}

void frameStepped() {
    Hold& h = hold();
    if (h.frameSeen.load(std::memory_order_relaxed) || !h.frameDrawn.load(std::memory_order_relaxed)) return;
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        h.frameSeen = true;
        h.held = false;
    }
    h.released.notify_all();
}

bool waitWhileHeld() {
    Hold& h = hold();
    std::unique_lock<std::mutex> lock(h.mutex);
    h.released.wait_for(lock, std::chrono::milliseconds(kLongestHoldMs),
                        [&h] { return !h.held || h.stopped; });
    return !h.stopped;
}

void beginLoad() {
    Hold& h = hold();
    std::lock_guard<std::mutex> lock(h.mutex);
    ++h.loads;
}

void endLoad() {
    Hold& h = hold();
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        if (h.loads > 0) --h.loads;
    }
    h.loadEnded.notify_all();
}

namespace {

// Wakes the workers waiting on the hold (after the caller changed it) and waits until no load is under way.
void wakeAndWaitForLoads(Hold& h, std::unique_lock<std::mutex>& lock) {
    h.released.notify_all();
    h.loadEnded.wait(lock, [&h] { return h.loads == 0; });
}

}  // namespace

void finishLoads() {
    Hold& h = hold();
    std::unique_lock<std::mutex> lock(h.mutex);
    h.held = false;
    wakeAndWaitForLoads(h, lock);
}

void stopLoads() {
    Hold& h = hold();
    std::unique_lock<std::mutex> lock(h.mutex);
    h.stopped = true;
    wakeAndWaitForLoads(h, lock);
}

std::string besideThisBinary(const std::string& file) {
    // The executable's link map has an empty name; a shared library's is its path.
    Dl_info info{};
    link_map* map = nullptr;
    std::string binary;
    if (dladdr1(reinterpret_cast<void*>(&besideThisBinary), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) != 0 &&
        map && map->l_name && map->l_name[0] == '/')
        binary = map->l_name;
    if (binary.empty()) binary = executablePath();
    return (binary.empty() ? std::string(".") : folderOf(binary)) + "/" + file;
}

void* openEntryAt(const std::string& path, const char* entry, std::string* error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        *error = why ? why : "cannot open " + path;
        return nullptr;
    }
    return lookUp(handle, entry, error);
}

void* openEntry(const std::string& file, const char* entry, std::string* error) {
    void* found = openEntryAt(besideThisBinary(file), entry, error);
    if (found) return found;
    // By its name: one the process already has, or on the library path (a test links the modules, and its
    // run path names the build's folder).
    if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        std::string ignored;
        if (void* linked = lookUp(handle, entry, &ignored)) return linked;
    }
    return nullptr;
}

}  // namespace modules
}  // namespace engine
