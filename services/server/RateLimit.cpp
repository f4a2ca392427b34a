/*
 * Counts events per key under one mutex, so two workers cannot both take the last place in a
 * window.
 */
#include "services/server/RateLimit.h"

namespace services {

bool RateLimit::allow(const std::string& key, int* retryAfterSeconds) {
    if (limit_ <= 0) return true;
    auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    if (windows_.size() > 50000) {
        for (auto it = windows_.begin(); it != windows_.end();)
            it = now - it->second.start >= window_ ? windows_.erase(it) : std::next(it);
    }
    Window& w = windows_[key];
    if (w.count == 0 || now - w.start >= window_) {
        w.start = now;
        w.count = 0;
    }
    if (w.count >= limit_) {
        auto left = std::chrono::duration_cast<std::chrono::seconds>(w.start + window_ - now).count();
        // The cast drops the fraction, so one is added: 12.4 seconds left gives 13, and a client
        // that waits finds the window over.
        if (retryAfterSeconds) *retryAfterSeconds = static_cast<int>(left) + 1;
        return false;
    }
    ++w.count;
    return true;
}

}  // namespace services
