// RateLimit: at most N events per key (a client address) in each window of time, in this process.
//
// A fixed window per key: the first event opens a window of `window`, and events past `limit` in it are
// refused until it ends. Keys whose window has ended are dropped as the table grows, so memory stays
// bounded by the keys active in one window. A limit of 0 allows everything.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace services {

class RateLimit {
  public:
    RateLimit(int limit, std::chrono::seconds window) : limit_(limit), window_(window) {}
    // True when the event may go ahead; otherwise `retryAfterSeconds` says when the window ends.
    bool allow(const std::string& key, int* retryAfterSeconds);

  private:
    struct Window {
        std::chrono::steady_clock::time_point start;
        int count = 0;
    };
    int limit_;
    std::chrono::seconds window_;
    std::mutex mutex_;
    std::unordered_map<std::string, Window> windows_;
};

}  // namespace services
