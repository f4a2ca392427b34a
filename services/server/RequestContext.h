// RequestContext: what the worker thread knows about the request it is serving, for the request log and
// for handlers that must close the connection after their reply. One per thread; `begin` starts a request.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace services {

struct RequestContext {
    std::chrono::steady_clock::time_point start;
    std::string id;                // the front's X-Request-Id when sound, else one of our own
    bool closeConnection = false;  // set by a handler: the connection closes after this reply

    static void begin();
    static RequestContext& current();
};

}  // namespace services
