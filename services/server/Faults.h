// Faults: failures the server plays on purpose, per endpoint, so that clients can test every failure path
// over real sockets. Set from the command line (`--fault redeem=status500`) or by an admin request from
// loopback; read by every request of that endpoint until cleared.
//
// Kinds: "status500" (HTTP 500), "stall" (holds the reply for the stall time, then answers 503 without
// acting), "notjson" (HTTP 200 with an HTML body), "huge" (HTTP 200 with a 20 MiB body: whitespace, then
// "{}"), "close" (HTTP 200 whose body stops halfway and the connection closes). A faulty endpoint does not
// act on the request: no score is stored and no code is spent.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
struct Response;
}

namespace services {

enum class FaultKind { None, Status500, Stall, NotJson, Huge, Close };

// The endpoints that take faults, by the names used on the command line and in admin requests.
extern const std::vector<std::string> kFaultEndpoints;

std::optional<FaultKind> parseFaultKind(const std::string& name);
const char* faultKindName(FaultKind kind);

// Set when the server is asked to stop; a stalled reply wakes up at once.
class Shutdown {
  public:
    void request();
    bool requested();
    // Waits until the time passes or a stop is requested; returns false when stopped.
    bool sleepFor(std::chrono::milliseconds time);

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
};

class Faults {
  public:
    static constexpr size_t kHugeBytes = 20 * 1024 * 1024;

    // False for an endpoint name that is not in kFaultEndpoints.
    bool set(const std::string& endpoint, FaultKind kind);
    FaultKind get(const std::string& endpoint);
    void clear();
    std::map<std::string, FaultKind> active();

    void setStall(std::chrono::milliseconds time);
    std::chrono::milliseconds stall();

    // Answers the request with the fault; false for FaultKind::None (the endpoint handles it).
    bool play(FaultKind kind, httplib::Response& res, Shutdown& shutdown);

  private:
    std::mutex mutex_;
    std::map<std::string, FaultKind> faults_;
    std::chrono::milliseconds stall_{10000};
};

}  // namespace services
