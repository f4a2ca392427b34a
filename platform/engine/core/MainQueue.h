// The main thread's inbox: work posted from any thread runs on the main thread at the director's next
// drain (once per frame, after input and before scheduled callbacks), in the order it was posted.
// The HTTP client's responses, the desktop market and the payment bridge hand their results over this way.
#pragma once

#include <cstddef>
#include <functional>

namespace engine {

class MainQueue {
  public:
    // Thread-safe. The task runs on the main thread during a later drain().
    static void post(std::function<void()> task);
    // Main thread only. Runs every task posted before the call; tasks posted while draining wait for the
    // next. Returns the number of tasks run.
    static std::size_t drain();
    static std::size_t pending();
    // Tasks run by every drain so far (a recorder notes the frames that ran posted work).
    static std::size_t drainedTotal();
};

}  // namespace engine
