// Where the publisher's services live. Each base URL is a build setting (a CMake cache value) whose scheme,
// port and path are fixed by the service; only the host differs between builds, and it defaults to
// 127.0.0.1, so that a game built without one fails fast offline instead of calling out to a public name.
// At run time setHost moves every service to one host at once (the desktop game's --services HOST).
//
// Main thread only.
#pragma once

#include <string>

namespace Nubrix {

class ServiceUrls {
  public:
    enum class Service { Leaderboard, Redeem, Events, Analytics, IpGeo };

    // The base URL in force: "https://127.0.0.1:10001/leaderboard", say.
    static std::string get(Service service);
    // Puts every service on that host (a DNS name or an IPv4 address), keeping schemes, ports and paths.
    // False (with a log line, nothing changed) for a host that is empty or holds other characters than
    // letters, digits, '.' and '-'.
    static bool setHost(const std::string& host);
    // Replaces one base URL outright (tests that serve it on a port of their own). "" restores the build's.
    static void setUrl(Service service, const std::string& url);
    // Every service back to its build setting.
    static void reset();
};

}  // namespace Nubrix
