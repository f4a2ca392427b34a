/*
 * Keeps posted tasks in a vector guarded by a mutex; drain() takes the whole batch and runs it on
 * the calling thread. Empty tasks are dropped in post(). The running total is kept outside the
 * lock.
 */
#include "engine/core/MainQueue.h"

#include <mutex>
#include <vector>

namespace engine {

namespace {
std::mutex& queueMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& queue() {
    static std::vector<std::function<void()>> q;
    return q;
}
// Main thread only, as drain().
std::size_t drained = 0;
}  // namespace

void MainQueue::post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(queueMutex());
    queue().push_back(std::move(task));
}

std::size_t MainQueue::drain() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(queueMutex());
        // Swapping lets the tasks run after the lock is released: a task that calls post() would
        // otherwise deadlock on the non-recursive mutex.
        tasks.swap(queue());
    }
    drained += tasks.size();
    for (auto& task : tasks) task();
    return tasks.size();
}

std::size_t MainQueue::pending() {
    std::lock_guard<std::mutex> lock(queueMutex());
    return queue().size();
}

}  // namespace engine

namespace engine {
std::size_t MainQueue::drainedTotal() {
    return drained;
}
}  // namespace engine
