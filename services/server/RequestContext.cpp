/*
 * Keeps one context per thread, so handlers reach it without a lock.
 */
#include "services/server/RequestContext.h"

#include <unistd.h>
#include <atomic>
#include <cstdio>

namespace services {

namespace {
thread_local RequestContext context;
std::atomic<uint64_t> counter{0};
}  // namespace

void RequestContext::begin() {
    context.start = std::chrono::steady_clock::now();
    // A worker serves many requests; a close asked for by the last one must not carry over.
    context.closeConnection = false;
    char id[32];
    std::snprintf(id, sizeof id, "%x-%llx", static_cast<unsigned>(::getpid()),
                  static_cast<unsigned long long>(++counter));
    context.id = id;
}

RequestContext& RequestContext::current() {
    return context;
}

}  // namespace services
