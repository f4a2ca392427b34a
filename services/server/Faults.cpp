/*
 * Makes chosen endpoints misbehave on demand. Faults maps an endpoint to its current fault, and
 * play turns a fault kind into the matching bad reply. Locks cover single short accesses: a stall
 * copies its length first and then sleeps in Shutdown, which can wake it early.
 */
#include "services/server/Faults.h"

#include <httplib.h>

#include <algorithm>

namespace services {

// set refuses names outside this list, so a new endpoint must be added here before it can be given
// a fault.
const std::vector<std::string> kFaultEndpoints = {"score",  "highscore", "rank",      "redeem",
                                                  "events", "banner",    "analytics", "geo"};

namespace {
struct KindName {
    FaultKind kind;
    const char* name;
};
// Both conversions read this table: a kind left out of it could not be parsed and would be
// reported as "none".
const KindName kKindNames[] = {{FaultKind::None, "none"},   {FaultKind::Status500, "status500"},
                               {FaultKind::Stall, "stall"}, {FaultKind::NotJson, "notjson"},
                               {FaultKind::Huge, "huge"},   {FaultKind::Close, "close"}};
}  // namespace

// An unknown name gives nullopt, which differs from "none", a valid kind that set uses to remove a
// fault.
std::optional<FaultKind> parseFaultKind(const std::string& name) {
    for (const KindName& k : kKindNames)
        if (name == k.name) return k.kind;
    return std::nullopt;
}

const char* faultKindName(FaultKind kind) {
    for (const KindName& k : kKindNames)
        if (kind == k.kind) return k.name;
    return "none";
}

void Shutdown::request() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Changed under the lock, so a sleeper cannot miss it between testing the flag and starting to
    // wait.
    requested_ = true;
    wake_.notify_all();
}

bool Shutdown::requested() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requested_;
}

bool Shutdown::sleepFor(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    // True when the full time passed, false when a shutdown cut it short. The flag is tested
    // before waiting, so once requested this returns at once.
    return !wake_.wait_for(lock, time, [this] { return requested_; });
}

bool Faults::set(const std::string& endpoint, FaultKind kind) {
    if (std::find(kFaultEndpoints.begin(), kFaultEndpoints.end(), endpoint) == kFaultEndpoints.end())
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // None is kept as absence, so active() lists real faults only.
    if (kind == FaultKind::None)
        faults_.erase(endpoint);
    else
        faults_[endpoint] = kind;
    return true;
}

FaultKind Faults::get(const std::string& endpoint) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = faults_.find(endpoint);
    return it == faults_.end() ? FaultKind::None : it->second;
}

void Faults::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

std::map<std::string, FaultKind> Faults::active() {
    std::lock_guard<std::mutex> lock(mutex_);
    return faults_;
}

void Faults::setStall(std::chrono::milliseconds time) {
    std::lock_guard<std::mutex> lock(mutex_);
    stall_ = time;
}

std::chrono::milliseconds Faults::stall() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stall_;
}

// False means the response is untouched; true means it now holds the fault's reply.
bool Faults::play(FaultKind kind, httplib::Response& res, Shutdown& shutdown) {
    switch (kind) {
        case FaultKind::None:
            return false;
        case FaultKind::Status500:
            res.status = 500;
            res.set_content("{\"error\":\"internal server error (fault)\"}", "application/json");
            return true;
        case FaultKind::Stall:
            shutdown.sleepFor(stall());
            res.status = 503;
            res.set_content("{\"error\":\"stalled (fault)\"}", "application/json");
            return true;
        case FaultKind::NotJson:
            res.status = 200;
            res.set_content("<html><body>Service temporarily unavailable</body></html>", "text/html");
            return true;
        case FaultKind::Huge:
            res.status = 200;
            res.set_content_provider(kHugeBytes, "application/json",
                                     [](size_t offset, size_t length, httplib::DataSink& sink) {
                                         static const std::string spaces(64 * 1024, ' ');
                                         size_t left = kHugeBytes - offset;
                                         // The body ends in "{}", so it is valid JSON behind
                                         // leading spaces. With 2 bytes left both go out; with 1
                                         // left, index 1 sends just "}".
                                         if (left <= 2) return sink.write(&"{}"[2 - left], left);
                                         // Spaces stop two bytes short of the end: with 5 left, at
                                         // most 3 are sent.
                                         size_t n = std::min({length, spaces.size(), left - 2});
                                         return sink.write(spaces.data(), n);
                                     });
            return true;
        case FaultKind::Close:
            res.status = 200;
            // Declares a whole reply, sends its first part, then gives up: the connection closes mid-body.
            res.set_content_provider(4096, "application/json",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The first call sends 17 of the 4096 bytes, so the next
                                         // one comes with offset 17 and fails.
                                         if (offset > 0) return false;
                                         static const char part[] = "{\"data\":{\"rank\":\"";
                                         return sink.write(part, sizeof part - 1);
                                     });
            return true;
    }
    return false;
}

}  // namespace services
