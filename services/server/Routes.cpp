/*
 * Turns HTTP requests into calls on the leaderboard, redeem, promotion and analytics logic, and
 * the results into replies. Four installers each fill one server with its endpoints, and each adds
 * the shared health check. A typical game handler runs inside `guarded`, reads its fields, checks
 * them together once, passes a rate limit where there is one, and only then leases a store
 * connection and replies. The handlers capture `this` and share its pool, limits, faults and
 * settings, so the Routes object must outlive every server it was installed on.
 */
#include "services/server/Routes.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <climits>
#include <cstdio>
#include <functional>

#include "services/logic/Analytics.h"
#include "services/logic/FacebookTokens.h"
#include "services/logic/Leaderboard.h"
#include "services/logic/Promotions.h"
#include "services/logic/RedeemCodes.h"
#include "services/logic/Time.h"
#include "services/server/Fields.h"
#include "services/server/Options.h"

namespace services {

namespace {

using httplib::Request;
using httplib::Response;
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The --game option in Options.cpp repeats this 100 as a literal; change both together, or
// commands and requests would differ on which game ids they take.
constexpr size_t kMaxGame = 100;
constexpr size_t kMaxName = 99;
constexpr size_t kMaxLongText = 199;
constexpr size_t kMaxToken = 4096;
constexpr size_t kMaxCode = 100;

// Passes the length along, so a string holding a zero byte is written whole instead of being cut
// there.
void writeString(JsonWriter& w, const std::string& s) {
    w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
}

// set_content copies the bytes, so callers may pass a buffer that lives only as long as their
// handler.
void replyJson(Response& res, int status, const rapidjson::StringBuffer& json) {
    res.status = status;
    res.set_content(json.GetString(), json.GetSize(), "application/json");
}

// Writes {"error": message} through the JSON writer, because some messages quote what the client
// sent and need escaping.
void replyError(Response& res, int status, const std::string& message) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("error");
    writeString(w, message);
    w.EndObject();
    replyJson(res, status, buffer);
}

// `retryAfter` is in seconds, as RateLimit::allow reports it.
void replyTooMany(Response& res, int retryAfter) {
    res.set_header("Retry-After", std::to_string(retryAfter));
    replyError(res, 429, "too many requests; try again later");
}

void replyOk(Response& res) {
    res.status = 200;
    res.set_content("{\"result\":\"ok\"}", "application/json");
}

// Takes the query from the raw target, still percent-encoded, because Fields does its own parsing.
// "/json?a=1" gives "a=1"; a target without '?' and one that ends in it both give an empty text.
std::string rawQuery(const Request& req) {
    size_t mark = req.target.find('?');
    return mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
}

Fields queryFields(const Request& req) {
    return Fields::parse(rawQuery(req));
}

// Runs one endpoint: its fault if one is set, else its handler, with store failures answered as 500.
void guarded(Faults& faults, Shutdown& shutdown, const std::string& endpoint, Response& res,
             const std::function<void()>& handle) {
    // A fault that has been played is the whole answer: the handler does not run, so nothing is
    // read or stored for that request.
    if (faults.play(faults.get(endpoint), res, shutdown)) return;
    try {
        handle();
    } catch (const StoreUnavailable& e) {
        // The details go to stderr only; the client gets a fixed text that tells nothing about the
        // store. This case is answered with 503 and Retry-After, since a later try may succeed,
        // while the other failures give 500.
        std::fprintf(stderr, "zilvo-services: %s: store unavailable: %s\n", endpoint.c_str(), e.what());
        res.set_header("Retry-After", "5");
        replyError(res, 503, "the store does not answer");
    } catch (const StoreError& e) {
        std::fprintf(stderr, "zilvo-services: %s: store failure: %s\n", endpoint.c_str(), e.what());
        replyError(res, 500, "the store failed");
    } catch (const std::exception& e) {
        // Clauses are tried in order, so this widest one has to stay last or it would take the
        // store errors derived from it.
        std::fprintf(stderr, "zilvo-services: %s: failure: %s\n", endpoint.c_str(), e.what());
        replyError(res, 500, "internal error");
    }
}

// Gives {"data":{"game":..,"displayname":..,"devicename":..}}. `facebookid` is left out, not
// written as null, while the device has no linked account.
void writeDevice(JsonWriter& w, const Device& device) {
    w.StartObject();
    w.Key("data");
    w.StartObject();
    w.Key("game");
    writeString(w, device.game);
    w.Key("displayname");
    writeString(w, device.displayname);
    w.Key("devicename");
    writeString(w, device.devicename);
    if (device.facebookid) {
        w.Key("facebookid");
        writeString(w, *device.facebookid);
    }
    w.EndObject();
    w.EndObject();
}

// Tabs and line breaks are allowed in an envelope; other control bytes and broken UTF-8 are not.
bool acceptableEnvelope(std::string body) {
    // `body` is a copy made for this check. Turning the three allowed control bytes into spaces
    // lets the strict printable test judge the rest: "a", tab, "b" is tested as "a b", while the
    // caller still stores the tab.
    for (char& c : body)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return Fields::printableUtf8(body);
}

}  // namespace

// Serves code redemption and the banner images that the event list links to.
void Routes::installPlain(httplib::Server& server) {
    server.Post("/ziredivizad/redeem.php", [this](const Request& req, Response& res) {
        guarded(faults_, shutdown_, "redeem", res, [&] {
            Fields f = Fields::parse(req.body);
            std::string game = f.text("id", 1, kMaxGame);
            std::string code = f.text("code", 1, kMaxCode);
            // These two are read for their length checks alone; the values are dropped, but a bad
            // one still makes `f.ok()` false.
            f.text("v", 0, kMaxName, false);
            f.text("platform", 0, 32, false);
            if (!f.ok()) return replyError(res, 400, f.error());
            // Guessing codes is the attack here; the request names no device, so its address is the key.
            int retryAfter = 0;
            // Counted after the field checks, so a malformed request costs no attempt, but before
            // the code is looked up, so wrong guesses count as much as right ones.
            if (!redeems_.allow(clientAddress(req), &retryAfter)) return replyTooMany(res, retryAfter);
            auto db = pool_.lease();
            // A refused code is no HTTP error: whatever the verdict, the reply is 200 and the game
            // reads the outcome from `errcode` and `errmsg`.
            RedeemVerdict verdict = RedeemCodes(*db).redeem(game, code, nowSeconds());
            rapidjson::StringBuffer buffer;
            JsonWriter w(buffer);
            w.StartObject();
            w.Key("errcode");
            writeString(w, verdict.errcode);
            w.Key("errmsg");
            writeString(w, verdict.errmsg);
            w.Key("param");
            writeString(w, verdict.param);
            w.EndObject();
            replyJson(res, 200, buffer);
        });
    });

    server.Get("/banners/([^/]+)", [this](const Request& req, Response& res) {
        guarded(faults_, shutdown_, "banner", res, [&] {
            std::string name = req.matches[1];
            // The name comes from the client, so it is checked before it reaches the store. The
            // route pattern only ensures that it is one path segment.
            if (!Promotions::validBannerName(name)) return replyError(res, 400, "invalid banner name");
            auto db = pool_.lease();
            std::optional<Banner> banner = Promotions(*db).banner(name);
            if (!banner) return replyError(res, 404, "no such banner");
            res.status = 200;
            res.set_content(banner->bytes, banner->contentType.c_str());
        });
    });

    installHealth(server);
}

// Lets an operator set, list and clear faults and read the envelopes kept. The fault endpoints do
// not pass through `guarded`, so no fault can block the request that would clear it.
void Routes::installAdmin(httplib::Server& server) {
    server.Get("/admin/faults", [this](const Request&, Response& res) {
        rapidjson::StringBuffer buffer;
        JsonWriter w(buffer);
        w.StartObject();
        for (const auto& [endpoint, kind] : faults_.active()) {
            w.Key(endpoint.c_str());
            w.String(faultKindName(kind));
        }
        w.EndObject();
        replyJson(res, 200, buffer);
    });

    server.Post("/admin/fault", [this](const Request& req, Response& res) {
        std::string query = rawQuery(req);
        // The fields may come in the query or in the body. A query that is not empty wins and the
        // body is then ignored; the two are never merged.
        Fields f = Fields::parse(query.empty() ? req.body : query);
        std::string endpoint = f.text("endpoint", 1, 32);
        std::string kindName = f.text("kind", 1, 32);
        if (!f.ok()) return replyError(res, 400, f.error());
        std::optional<FaultKind> kind = parseFaultKind(kindName);
        if (!kind) return replyError(res, 400, "unknown fault kind " + kindName);
        // `set` is what knows the endpoint names; false means this one is not among them, and
        // nothing is reported as changed.
        if (!faults_.set(endpoint, *kind)) return replyError(res, 400, "unknown endpoint " + endpoint);
        replyOk(res);
    });

    server.Post("/admin/stall", [this](const Request& req, Response& res) {
        std::string query = rawQuery(req);
        Fields f = Fields::parse(query.empty() ? req.body : query);
        int32_t ms = f.integer("ms", 0, 600000);
        if (!f.ok()) return replyError(res, 400, f.error());
        faults_.setStall(std::chrono::milliseconds(ms));
        replyOk(res);
    });

    server.Post("/admin/reset", [this](const Request&, Response& res) {
        faults_.clear();
        replyOk(res);
    });

    server.Get("/admin/analytics", [this](const Request& req, Response& res) {
        Fields f = queryFields(req);
        int32_t after = f.integer("after", 0, INT32_MAX, false, 0);
        if (!f.ok()) return replyError(res, 400, f.error());
        // Used here for its exception answers, so that a store failure gives the same 503 or 500
        // as on the game's endpoints.
        guarded(faults_, shutdown_, "", res, [&] {
            auto db = pool_.lease();
            rapidjson::StringBuffer buffer;
            JsonWriter w(buffer);
            w.StartArray();
            for (const Envelope& e : Analytics(*db).envelopes(after)) {
                w.StartObject();
                w.Key("id");
                w.Int64(e.id);
                w.Key("received_at");
                w.Int64(e.receivedAt);
                w.Key("peer");
                writeString(w, e.peer);
                w.Key("body");
                writeString(w, e.body);
                w.EndObject();
            }
            w.EndArray();
            replyJson(res, 200, buffer);
        });
    });
    installHealth(server);
}

// Serves score submission, the leaderboard queries and the event list.
void Routes::installSecure(httplib::Server& server) {
    server.Post("/leaderboard/score2.php", [this](const Request& req, Response& res) {
        guarded(faults_, shutdown_, "score", res, [&] {
            Fields f = Fields::parse(req.body);
            std::string game = f.text("game", 1, kMaxGame);
            std::string leaderboard = f.text("leaderboard", 1, kMaxName);
            int32_t score = f.integer("score", INT32_MIN, INT32_MAX);
            bool highToLow = f.flag("highToLow", false, true);
            std::string platform = f.text("platform", 0, 32, false);
            std::string pushDevice = f.text("device", 0, kMaxLongText, false);
            std::string token, user, displayname, email;
            // A device is named in one of three ways: a token with a user, a user alone, or
            // neither, which registers a new device. A given user has at least one character, so
            // past the `f.ok()` check an empty `user` means registration and nothing else.
            if (f.has("accesstoken")) {
                token = f.text("accesstoken", 1, kMaxToken);
                user = f.text("user", 1, kMaxName);
            } else if (f.has("user")) {
                user = f.text("user", 1, kMaxName);
            } else {
                displayname = f.text("displayname", 0, kMaxName);
                email = f.text("email", 0, kMaxLongText, false);
            }
            if (!f.ok()) return replyError(res, 400, f.error());
            int retryAfter = 0;
            // Only registrations spend from this limit; && stops before `allow` for a known user,
            // so ordinary score submissions are not counted.
            if (user.empty() && !registrations_.allow(clientAddress(req), &retryAfter))
                return replyTooMany(res, retryAfter);

            auto db = pool_.lease();
            Leaderboard board(*db);
            Device device;
            if (!user.empty()) {
                // Looked up by game and user together, so a user known in one game is not found in
                // another.
                std::optional<Device> found = board.findDevice(game, user);
                if (!found) return replyError(res, 404, "no such device for this game");
                device = *found;
                if (!token.empty()) {
                    std::optional<std::string> account = FacebookTokens(*db).account(token);
                    // Returns before `submit`, so a score sent with a refused token is not kept. A
                    // submission without a token skips this step and leaves any earlier link
                    // alone.
                    if (!account) return replyError(res, 401, "access token not accepted");
                    board.linkFacebook(device, *account);
                }
            } else {
                // Five strings given by position: the compiler would not notice two of them
                // swapped, so keep the order of the struct's members.
                device = board.registerDevice({game, displayname, email, platform, pushDevice});
            }
            board.submit(device, leaderboard, score, highToLow);
            rapidjson::StringBuffer buffer;
            JsonWriter w(buffer);
            writeDevice(w, device);
            replyJson(res, 200, buffer);
        });
    });

    // One handler for GET and POST: `func` and its parameters are in the query either way, and
    // only the access token is read from the body. `func` is checked outside `guarded` because it
    // decides which endpoint's fault applies.
    auto leaderboardQuery = [this](const Request& req, Response& res) {
        Fields f = queryFields(req);
        std::string func = f.text("func", 1, 32);
        if (!f.ok()) return replyError(res, 400, f.error());
        if (func == "bestHighScore") {
            guarded(faults_, shutdown_, "highscore", res, [&] {
                std::string game = f.text("game", 1, kMaxGame);
                std::string leaderboard = f.text("leaderboard", 1, kMaxName);
                int32_t count = f.integer("numOfRecords", 0, INT32_MAX);
                bool highToLow = f.flag("highToLow", false, true);
                bool facebookOnly = f.flag("filterfb", false, false);
                Fields body = Fields::parse(req.body);
                // The token is required only with `filterfb`; without it, an absent token is
                // accepted and the store is not asked about one.
                std::string token = body.text("accesstoken", 1, kMaxToken, facebookOnly);
                if (!f.ok()) return replyError(res, 400, f.error());
                if (!body.ok()) return replyError(res, 400, body.error());
                auto db = pool_.lease();
                if (facebookOnly && !FacebookTokens(*db).account(token))
                    return replyError(res, 401, "access token not accepted");
                // A count above kMaxTopRecords is cut down to it instead of refused, so a client
                // may ask for any number and the query stays bounded.
                std::vector<RankedScore> rows = Leaderboard(*db).top(
                    game, leaderboard, std::min(count, kMaxTopRecords), highToLow, facebookOnly);
                rapidjson::StringBuffer buffer;
                JsonWriter w(buffer);
                w.StartObject();
                w.Key("data");
                w.StartArray();
                for (const RankedScore& row : rows) {
                    w.StartObject();
                    w.Key("displayname");
                    writeString(w, row.displayname);
                    w.Key("score");
                    // Scores go out as JSON strings, 1500 as "1500", and so does the rank below; a
                    // client that reads strings would break on bare numbers.
                    writeString(w, std::to_string(row.score));
                    w.EndObject();
                }
                w.EndArray();
                w.EndObject();
                replyJson(res, 200, buffer);
            });
        } else if (func == "rank") {
            guarded(faults_, shutdown_, "rank", res, [&] {
                std::string game = f.text("game", 1, kMaxGame);
                std::string leaderboard = f.text("leaderboard", 1, kMaxName);
                int32_t score = f.integer("score", INT32_MIN, INT32_MAX);
                bool highToLow = f.flag("highToLow", false, true);
                if (!f.ok()) return replyError(res, 400, f.error());
                auto db = pool_.lease();
                int64_t rank = Leaderboard(*db).rank(game, leaderboard, score, highToLow);
                rapidjson::StringBuffer buffer;
                JsonWriter w(buffer);
                w.StartObject();
                w.Key("data");
                w.StartObject();
                w.Key("rank");
                writeString(w, std::to_string(rank));
                w.EndObject();
                w.EndObject();
                replyJson(res, 200, buffer);
            });
        } else {
            replyError(res, 400, "unknown func " + func);
        }
    };
    installHealth(server);
    server.Get("/leaderboard/leaderboard.php", leaderboardQuery);
    server.Post("/leaderboard/leaderboard.php", leaderboardQuery);

    server.Get("/ziredivizad/events.php", [this](const Request& req, Response& res) {
        guarded(faults_, shutdown_, "events", res, [&] {
            Fields f = queryFields(req);
            std::string game = f.text("id", 1, kMaxGame);
            f.text("platform", 0, 32, false);
            f.integer("v", INT32_MIN, INT32_MAX, false);
            if (!f.ok()) return replyError(res, 400, f.error());
            auto db = pool_.lease();
            rapidjson::StringBuffer buffer;
            JsonWriter w(buffer);
            w.StartArray();
            for (const Promotion& p : Promotions(*db).forGame(game)) {
                w.StartObject();
                // A stored banner wins over an image location. Fields that are not set are left
                // out, so a promotion with only a parameter gives an object holding just `param`.
                if (p.banner) {
                    w.Key("image");
                    // The path has to match the /banners/ route of `installPlain`, and the link is
                    // plain http, so the server listening on port 10000 must be the one filled
                    // there.
                    writeString(w, "http://" + settings_.address + ":10000/banners/" + *p.banner);
                } else if (p.imageLocation) {
                    w.Key("image");
                    writeString(w, *p.imageLocation);
                }
                if (p.param) {
                    w.Key("param");
                    writeString(w, *p.param);
                }
                if (p.timeleft) {
                    w.Key("timeleft");
                    writeString(w, *p.timeleft);
                }
                w.EndObject();
            }
            w.EndArray();
            replyJson(res, 200, buffer);
        });
    });
}

// Takes the game's analytics envelopes and answers its question about the player's country.
void Routes::installAnalytics(httplib::Server& server) {
    server.Post("/analytics", [this](const Request& req, Response& res) {
        guarded(faults_, shutdown_, "analytics", res, [&] {
            if (req.body.empty()) return replyError(res, 400, "empty envelope");
            // The size is tested first, because the text check below copies the whole body.
            if (req.body.size() > kMaxEnvelope) return replyError(res, 413, "envelope too large");
            if (!acceptableEnvelope(req.body)) return replyError(res, 400, "envelope is not UTF-8 text");
            auto db = pool_.lease();
            // Stores the body as it came, with the sender's address and the time of arrival; its
            // content is not parsed.
            Analytics(*db).keep(clientAddress(req), req.body, nowSeconds());
            replyOk(res);
        });
    });

    server.Get("/json", [this](const Request& req, Response& res) {
        guarded(faults_, shutdown_, "geo", res, [&] {
            rapidjson::StringBuffer buffer;
            JsonWriter w(buffer);
            w.StartObject();
            w.Key("status");
            w.String("success");
            w.Key("countryCode");
            // The country is the one set by --country, the same for every client; no lookup is
            // made from the address.
            writeString(w, settings_.country);
            w.Key("query");
            writeString(w, clientAddress(req));
            w.EndObject();
            replyJson(res, 200, buffer);
        });
    });
    installHealth(server);
}

// Runs a real query, so 200 means that the store answers and not just that the process is up. It
// stays outside `guarded`: a fault set for testing does not make the service look unhealthy.
void Routes::installHealth(httplib::Server& server) {
    server.Get("/health", [this](const Request&, Response& res) {
        try {
            // The lease is inside the try, so failing to get a connection is reported as 503 just
            // like a failing query.
            auto db = pool_.lease();
            db->query("SELECT 1");
            res.status = 200;
            res.set_content("{\"status\":\"ok\"}", "application/json");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zilvo-services: health: the store does not answer: %s\n", e.what());
            res.set_header("Retry-After", "5");
            replyError(res, 503, "the store does not answer");
        }
    });
}

// Gives the key for both rate limits and the address kept with each envelope. The header counts
// only behind the front; otherwise a client could name a new address in each request and never
// meet a limit.
std::string Routes::clientAddress(const httplib::Request& req) const {
    // Behind the front every peer is the front itself; it passes the client's address on.
    if (settings_.behindFront) {
        std::string forwarded = req.get_header_value("X-Real-IP");
        // A missing header or one that is not IPv4 falls through to the peer's address, so
        // unchecked text never becomes a key.
        if (isIpv4Address(forwarded)) return forwarded;
    }
    return req.remote_addr;
}

}  // namespace services
