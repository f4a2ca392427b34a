// Routes: every endpoint of the services, installed on the three servers of one address.
//
//   HTTP  10000  POST /ziredivizad/redeem.php      redeem a code
//                GET  /banners/NAME                a promotion's banner picture
//   HTTPS 10001  POST /leaderboard/score2.php      register, submit a score, link to Facebook
//                GET|POST /leaderboard/leaderboard.php?func=bestHighScore|rank
//                GET  /ziredivizad/events.php      promotion events
//   HTTP  10002  POST /analytics                   the analytics sink
//                GET  /json                        IP geolocation
//   admin socket      /admin/...                   faults and the analytics log (a Unix socket, mode 0600)
//   every server      GET /health                  200 when the store answers, else 503
//
// Every reply is JSON. A malformed request gets 400 with {"error": reason}; a store failure 500, a store that
// does not answer in time 503 (with Retry-After). Each request leases one store connection for its duration.
// Faults (see Faults.h) are played before the endpoint acts. Redeem attempts and registrations are limited
// per client address (429 with Retry-After).
#pragma once

#include <string>

#include "services/server/Faults.h"
#include "services/server/RateLimit.h"
#include "services/store/Database.h"

namespace httplib {
class Server;
struct Request;
}  // namespace httplib

namespace services {

struct RouteSettings {
    std::string address;              // the address the servers listen on (banner links point at it)
    std::string country = "TH";       // what the geolocation endpoint answers
    bool behindFront = false;         // the peer is the front (nginx): the client is its X-Real-IP
    int redeemsPerMinute = 20;        // per client address; 0: no limit
    int registrationsPerMinute = 60;  // per client address; 0: no limit
};

class Routes {
  public:
    Routes(ConnectionPool& pool, Faults& faults, Shutdown& shutdown, RouteSettings settings)
        : pool_(pool),
          faults_(faults),
          shutdown_(shutdown),
          settings_(std::move(settings)),
          redeems_(settings_.redeemsPerMinute, std::chrono::seconds(60)),
          registrations_(settings_.registrationsPerMinute, std::chrono::seconds(60)) {}

    void installPlain(httplib::Server& server);      // port 10000
    void installSecure(httplib::Server& server);     // port 10001
    void installAnalytics(httplib::Server& server);  // port 10002
    void installAdmin(httplib::Server& server);      // the admin socket

    static constexpr size_t kMaxEnvelope = 64 * 1024;
    static constexpr int kMaxTopRecords = 100;

  private:
    void installHealth(httplib::Server& server);
    std::string clientAddress(const httplib::Request& req) const;
    ConnectionPool& pool_;
    Faults& faults_;
    Shutdown& shutdown_;
    RouteSettings settings_;
    RateLimit redeems_, registrations_;
};

}  // namespace services
