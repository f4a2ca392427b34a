/*
 * Keeps one URL in force per service, starting from the build's settings and changeable at run
 * time. All access goes through current(), indexed by the Service enumerator, so a change shows in
 * the next get(), while strings handed out earlier are copies and stay as they were.
 */
#include "nubrix/ServiceUrls.h"

#include <array>
#include <cctype>

#include "engine/core/Log.h"

#ifndef ZILVO_LEADERBOARD_URL
#define ZILVO_LEADERBOARD_URL "https://127.0.0.1:10001/leaderboard"
#endif
#ifndef ZILVO_REDEEM_URL
#define ZILVO_REDEEM_URL "http://127.0.0.1:10000/ziredivizad/redeem.php"
#endif
#ifndef ZILVO_EVENTS_URL
#define ZILVO_EVENTS_URL "https://127.0.0.1:10001/ziredivizad/events.php"
#endif
#ifndef ZILVO_ANALYTICS_URL
#define ZILVO_ANALYTICS_URL "http://127.0.0.1:10002/analytics"
#endif
#ifndef ZILVO_IPGEO_URL
#define ZILVO_IPGEO_URL "http://127.0.0.1:10002/json"
#endif

namespace Nubrix {

namespace {

constexpr std::size_t kServices = 5;

// In the order of the Service enumerators, since indexOf() uses the enumerator's value as the
// index. A new service needs an entry at the same position and a larger kServices.
const std::array<const char*, kServices> kBuilt = {ZILVO_LEADERBOARD_URL, ZILVO_REDEEM_URL, ZILVO_EVENTS_URL,
                                                   ZILVO_ANALYTICS_URL, ZILVO_IPGEO_URL};

std::array<std::string, kServices>& current() {
    static std::array<std::string, kServices> urls = [] {
        std::array<std::string, kServices> built;
        for (std::size_t i = 0; i < kServices; ++i) built[i] = kBuilt[i];
        return built;
    }();
    return urls;
}

std::size_t indexOf(ServiceUrls::Service service) {
    return static_cast<std::size_t>(service);
}

// Refusing ':' and '/' keeps a host such as "box:8080" from altering the port or path. It also
// rules out IPv6 literals.
bool validHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '.' && c != '-') return false;
    return true;
}

// The URL with its host (between "://" and the next ':' or '/') replaced.
std::string withHost(const std::string& url, const std::string& host) {
    std::size_t start = url.find("://");
    if (start == std::string::npos) return url;
    start += 3;
    std::size_t end = url.find_first_of(":/", start);
    if (end == std::string::npos) end = url.size();
    return url.substr(0, start) + host + url.substr(end);
}

}  // namespace

std::string ServiceUrls::get(Service service) {
    return current()[indexOf(service)];
}

bool ServiceUrls::setHost(const std::string& host) {
    if (!validHost(host)) {
        engine::log("ServiceUrls: \"%s\" is not a host name or address; the services stay where they are",
                    host.c_str());
        return false;
    }
    for (std::string& url : current()) url = withHost(url, host);
    return true;
}

void ServiceUrls::setUrl(Service service, const std::string& url) {
    std::size_t i = indexOf(service);
    // An empty url brings back the built host too, undoing an earlier setHost() for this service.
    current()[i] = url.empty() ? std::string(kBuilt[i]) : url;
}

void ServiceUrls::reset() {
    for (std::size_t i = 0; i < kServices; ++i) current()[i] = kBuilt[i];
}

}  // namespace Nubrix
