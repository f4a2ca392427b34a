// Options: the command line of zilvo-services (parsing only; see the usage text in Options.cpp).
//
//   zilvo-services --address 127.0.0.N --data-dir DIR [--cert FILE --key FILE] [--postgres CONNINFO]
//                  [--front] [--redeem-limit N] [--register-limit N] [--country CC] [--stall-ms MS] [--fault
//                  ENDPOINT=KIND ...]
//                  [--public-address A] [--admin-socket PATH]
//   zilvo-services --data-dir DIR [--postgres CONNINFO] COMMAND ARGS...
//     certificates --address A
//     add-code CODE KIND N [--game ID] [--expires EPOCH|YYYY-MM-DD]
//     add-promotion [--game ID] [--image FILE | --image-location TEXT] [--param TEXT] [--timeleft N]
//     add-facebook-token TOKEN FACEBOOKID
//     analytics
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/server/Faults.h"

namespace services {

extern const char* const kDefaultGame;  // the game id that commands use without --game: the bundle id
extern const char* const kUsage;

struct Options {
    std::string command = "serve";
    std::vector<std::string> args;  // the command's positional arguments
    std::string address;
    std::string dataDir;
    std::string cert, key;
    std::string postgres;       // libpq connection string; empty: SQLite in the data folder
    std::string publicAddress;  // what banner links name; empty: --address
    std::string adminSocket;    // empty: DIR/admin.sock
    bool front = false;         // behind nginx: every port plain HTTP, clients known by the front's X-Real-IP
    std::string country = "TH";
    int redeemsPerMinute = 20;        // per client address; 0: no limit
    int registrationsPerMinute = 60;  // per client address; 0: no limit
    int stallMs = 10000;
    std::vector<std::pair<std::string, FaultKind>> faults;
    bool help = false;

    std::string game = kDefaultGame;
    std::optional<int64_t> expires;
    std::optional<std::string> image, imageLocation, param, timeleft;
};

// The data folder's own database, written by scripts/serve: used when no --postgres is given.
extern const char* const kConninfoFileName;

// Fills `out`; returns an error message, or an empty text when the command line is sound.
std::string parseOptions(int argc, const char* const* argv, Options& out);

// An IPv4 address in dotted decimal ("127.0.0.2").
bool isIpv4Address(const std::string& text);
// Seconds since 1970 from "1767225600" or from "2026-12-31" (the end of that day, UTC).
std::optional<int64_t> parseExpiry(const std::string& text);

}  // namespace services
