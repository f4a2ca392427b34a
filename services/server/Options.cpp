/*
 * Walks argv once, left to right, filling an Options, then checks that the chosen command has what
 * it needs. The first failure returns at once with a message for the user, so `out` may be half
 * filled and is to be used only after an empty return. The address and expiry parsers also stand
 * alone: the routes use the address check on a forwarded client address.
 */
#include "services/server/Options.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <ctime>

#include "services/server/Fields.h"

namespace services {

// The game's bundle id: what its redeem and promotion requests name it by ("id").
const char* const kDefaultGame = "com.brightmoor.nubrix.zilvoattack";

const char* const kConninfoFileName = "postgres.conninfo";

// The defaults 20 and 60, the fault endpoints and the fault kinds are repeated here by hand, so a
// change to any of them in the code needs the same change in this text.
const char* const kUsage =
    "usage:\n"
    "  zilvo-services --address 127.0.0.N --data-dir DIR [--cert FILE --key FILE] [--postgres CONNINFO]\n"
    "                 [--front] [--redeem-limit N] [--register-limit N] [--country CC] [--stall-ms MS] "
    "[--fault ENDPOINT=KIND ...]\n"
    "                 [--public-address A] [--admin-socket PATH]\n"
    "  zilvo-services --data-dir DIR [--postgres CONNINFO] COMMAND ARGS...\n"
    "commands:\n"
    "  add-code CODE KIND N [--game ID] [--expires EPOCH|YYYY-MM-DD]   a single-use code giving "
    "\"give:KIND_N\"\n"
    "  add-promotion [--game ID] [--image FILE | --image-location TEXT] [--param TEXT] [--timeleft N]\n"
    "  add-facebook-token TOKEN FACEBOOKID                             an access token the leaderboard "
    "accepts\n"
    "  analytics                                                       prints every envelope kept\n"
    "  certificates --address A                                        makes the CA and A's certificate\n"
    "without --postgres, the database named in DIR/postgres.conninfo (scripts/serve writes it), else SQLite\n"
    "--redeem-limit N, --register-limit N: redeem attempts and registrations a minute per client address\n"
    "  (429 past them; defaults 20 and 60; 0: no limit)\n"
    "--front: behind nginx (scripts/serve): plain HTTP on every port, the client is the X-Real-IP\n"
    "admin requests: on the Unix socket DIR/admin.sock only\n"
    "fault endpoints: score highscore rank redeem events banner analytics geo\n"
    "fault kinds: status500 stall notjson huge close (none clears)\n";

// inet_pton takes four decimal parts only: host names, IPv6 and forms with fewer parts give false.
bool isIpv4Address(const std::string& text) {
    in_addr addr{};
    return inet_pton(AF_INET, text.c_str(), &addr) == 1;
}

std::optional<int64_t> parseExpiry(const std::string& text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    bool digits = true;
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    // Twenty digits can exceed 64 bits; strtoll then gives the largest value instead of wrapping
    // round to an early time.
    if (digits) return std::strtoll(text.c_str(), nullptr, 10);
    int y, m, d;
    char tail;
    // The fourth conversion catches trailing text: "2026-12-31" fills three fields and passes,
    // "2026-12-31x" fills four and is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1970) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d + 1;  // valid through the whole day: expires at the next midnight
    // timegm reads the fields as UTC, whatever the machine's zone, and carries a day past the
    // month's end: 2026-12-31 is passed as 32 December and becomes 1 January 2027, 1798761600.
    return static_cast<int64_t>(timegm(&tm));
}

std::string parseOptions(int argc, const char* const* argv, Options& out) {
    // `command` starts out as "serve", so its value cannot show whether a command was already
    // given.
    bool commandSeen = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves the loop's own `i`, so the value is not read again as an option or a command. It
        // is taken as it stands, even when it begins with "--".
        auto value = [&](std::string& into) -> bool {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--front") {
            out.front = true;
        } else if (arg.rfind("--", 0) == 0) {
            // From here on every option takes a value, fetched before the name is looked up. An
            // option without a value must be handled above this branch, as --front is, or it would
            // swallow the next argument.
            if (!value(v)) return arg + " needs a value";
            if (arg == "--address") {
                if (!isIpv4Address(v)) return "--address must be an IPv4 address, not " + v;
                out.address = v;
            } else if (arg == "--public-address") {
                if (!isIpv4Address(v)) return "--public-address must be an IPv4 address, not " + v;
                out.publicAddress = v;
            } else if (arg == "--admin-socket") {
                out.adminSocket = v;
            } else if (arg == "--data-dir") {
                out.dataDir = v;
            } else if (arg == "--cert") {
                out.cert = v;
            } else if (arg == "--key") {
                out.key = v;
            } else if (arg == "--postgres") {
                out.postgres = v;
            } else if (arg == "--country") {
                if (v.size() != 2) return "--country takes a two-letter code";
                out.country = v;
            } else if (arg == "--redeem-limit" || arg == "--register-limit") {
                char* end = nullptr;
                long n = std::strtol(v.c_str(), &end, 10);
                // `*end` refuses "20x"; the empty text needs its own test, since strtol stops at
                // its terminator too. A number too big for long comes back as LONG_MAX and fails
                // the upper bound, which also keeps the cast to int exact.
                if (v.empty() || *end || n < 0 || n > 1000000) return arg + " takes 0 to 1000000 a minute";
                (arg == "--redeem-limit" ? out.redeemsPerMinute : out.registrationsPerMinute) =
                    static_cast<int>(n);
            } else if (arg == "--stall-ms") {
                char* end = nullptr;
                long ms = std::strtol(v.c_str(), &end, 10);
                // The same range as /admin/stall accepts at run time.
                if (v.empty() || *end || ms < 0 || ms > 600000) return "--stall-ms takes 0 to 600000";
                out.stallMs = static_cast<int>(ms);
            } else if (arg == "--fault") {
                // Splits at the first '=': "rank=stall" gives the endpoint "rank" and the kind
                // "stall". Repeated options add up in the order given.
                size_t eq = v.find('=');
                if (eq == std::string::npos) return "--fault takes ENDPOINT=KIND";
                std::optional<FaultKind> kind = parseFaultKind(v.substr(eq + 1));
                if (!kind) return "unknown fault kind in " + v;
                std::string endpoint = v.substr(0, eq);
                bool known = false;
                for (const std::string& e : kFaultEndpoints) known = known || e == endpoint;
                if (!known) return "unknown fault endpoint in " + v;
                out.faults.emplace_back(endpoint, *kind);
            } else if (arg == "--game") {
                if (v.empty() || v.size() > 100 || !Fields::printableUtf8(v))
                    return "--game takes 1 to 100 characters";
                out.game = v;
            } else if (arg == "--expires") {
                out.expires = parseExpiry(v);
                if (!out.expires) return "--expires takes seconds since 1970 or YYYY-MM-DD";
            } else if (arg == "--image") {
                out.image = v;
            } else if (arg == "--image-location") {
                out.imageLocation = v;
            } else if (arg == "--param") {
                out.param = v;
            } else if (arg == "--timeleft") {
                out.timeleft = v;
            } else {
                return "unknown option " + arg;
            }
        } else if (!commandSeen) {
            // The first bare word is the command and later ones are its arguments; options may
            // stand before, between or after them.
            out.command = arg;
            commandSeen = true;
        } else {
            out.args.push_back(arg);
        }
    }
    // Comes before the checks below, so that --help alone is not refused for lacking --data-dir.
    if (out.help) return "";
    if (out.dataDir.empty()) return "--data-dir is required";
    if (out.command == "serve") {
        if (out.address.empty()) return "--address is required";
        // True when exactly one of the two is given; both or neither pass.
        if (out.cert.empty() != out.key.empty()) return "--cert and --key go together";
    } else if (out.command == "add-code") {
        if (out.args.size() != 3) return "add-code takes CODE KIND N";
    } else if (out.command == "add-promotion") {
        if (!out.args.empty()) return "add-promotion takes options only";
        if (out.image && out.imageLocation) return "give --image or --image-location, not both";
        // --timeleft alone is not enough. These are optionals, so an option given with an empty
        // value still counts as given.
        if (!out.image && !out.imageLocation && !out.param)
            return "a promotion needs an image or a parameter";
    } else if (out.command == "add-facebook-token") {
        if (out.args.size() != 2) return "add-facebook-token takes TOKEN FACEBOOKID";
    } else if (out.command == "certificates") {
        if (out.address.empty() || !out.args.empty()) return "certificates takes --address A";
    } else if (out.command == "analytics") {
        if (!out.args.empty()) return "analytics takes no arguments";
    } else {
        return "unknown command " + out.command;
    }
    return "";
}

}  // namespace services
