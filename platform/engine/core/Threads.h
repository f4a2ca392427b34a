// Starting a worker thread that the system may refuse.
//
// std::thread's constructor throws std::system_error when no thread can be had (a limit on processes or
// threads, no memory for its stack); left uncaught, that ends the whole game. Every worker the engine starts
// goes through startThread, and its caller says what is done without the worker: the work done on the
// calling thread, or a failure reported the way that work reports its others.
//
// Header-only, so that the loadable modules, which link no part of the engine, use it too. Any thread.
#pragma once

#include <string>
#include <system_error>
#include <thread>

namespace engine {

// Starts a copy of `work` on a new thread held in *thread and returns true. When the system refuses the
// thread, returns false with the reason in *reason (when given): *thread is left as it was and `work` itself
// is untouched, so the caller may run it where it stands. *thread must not hold a running thread.
template <class Work>
bool startThread(std::thread* thread, const Work& work, std::string* reason = nullptr) {
    try {
        *thread = std::thread(work);
        return true;
    } catch (const std::system_error& failure) {
        if (reason) *reason = failure.what();
        return false;
    }
}

}  // namespace engine
