/*
 * Runs the service from start to stop and carries out the data commands. serve prepares TLS,
 * installs the endpoints on four httplib servers, gives each the request rules of configure, binds
 * them all, starts them together and then waits for a stop signal. That wait works only if
 * blockStopSignals ran before any thread was started. runCommand instead leases one store
 * connection and works on it directly. Both return a process exit status: 0 for success, 1 for a
 * failure while running and, from commands only, 2 for bad arguments.
 */
#include "services/server/Service.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <system_error>
#include <thread>

#include "services/logic/Analytics.h"
#include "services/logic/FacebookTokens.h"
#include "services/logic/Promotions.h"
#include "services/logic/RedeemCodes.h"
#include "services/server/Certificates.h"
#include "services/server/Fields.h"
#include "services/server/Listener.h"
#include "services/server/RequestContext.h"
#include "services/server/Routes.h"

namespace services {

namespace {

constexpr size_t kMaxBannerBytes = 8 * 1024 * 1024;
// Every request's work is short (one store round trip or two), so a few workers serve many connections:
// connections wait in the listener, not in a worker.
constexpr size_t kWorkers = 16;
// A stop that cannot finish (a store that never answers) ends the process anyway after this.
constexpr auto kStopDeadline = std::chrono::milliseconds(4500);

// One clock reading gives both the seconds and the milliseconds, so the two parts belong together:
// 1700000000042 ms after the epoch ends in .042. gmtime_r fills a local tm, where gmtime would
// share one static buffer among the logging threads.
std::string utcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[96];
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return text;
}

// A request id from the front (nginx's $request_id) is kept when it looks like one.
bool soundRequestId(const std::string& id) {
    // The id goes into a response header and the log line, so length and alphabet are limited:
    // "a1-b2" passes, while a space, a line break or a 65th character fails and the context keeps
    // its own id.
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

// The logger keeps label as a bare pointer, so the text must outlive the server; serve passes
// string literals.
void configure(httplib::Server& server, const char* label, bool behindFront) {
    server.set_payload_max_length(ListenerLimits{}.maxBody);
    // The listener reads and writes under its own deadlines; these bound httplib's own waits.
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        RequestContext& context = RequestContext::current();
        std::string id = req.get_header_value("X-Request-Id");
        if (soundRequestId(id)) context.id = id;
        res.set_header("X-Request-Id", context.id);
        // Two lengths that disagree: which body is meant cannot be known, and a front may have read the
        // other one. Refused, and the connection closed, since its next bytes may belong to either.
        size_t lengths = req.get_header_value_count("Content-Length");
        // Compares each further header with the first, so none or a single one skips the loop; 5
        // and 5 pass, 5 and 7 are refused. The comparison is of text: 5 and 05 differ too.
        for (size_t i = 1; i < lengths; ++i) {
            if (req.get_header_value("Content-Length", i) != req.get_header_value("Content-Length", 0)) {
                context.closeConnection = true;
                res.status = 400;
                res.set_content("{\"error\":\"conflicting Content-Length headers\"}", "application/json");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // One line per request: time, id, port, peer, method, path, status, latency. Never the query or the
    // body, which carry codes and tokens. The path is the client's text: control bytes in it must not
    // start lines of their own in the log.
    server.set_logger([label, behindFront](const httplib::Request& req, const httplib::Response& res) {
        const RequestContext& context = RequestContext::current();
        std::string peer = req.remote_addr;
        // The header is read only behind the front, since a client that connects directly could
        // write any address in it. A value that is not IPv4 leaves the socket's peer in the log.
        if (behindFront && isIpv4Address(req.get_header_value("X-Real-IP")))
            peer = req.get_header_value("X-Real-IP");
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - context.start)
                .count();
        // Cutting first bounds what one long path adds to the log. Spaces are replaced because
        // they separate the fields: "/a b" is logged as "/a?b".
        std::string path = req.path.substr(0, 200);
        for (char& c : path)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ') c = '?';
        std::string method = req.method.substr(0, 16);
        for (char& c : method)
            if (!std::isalpha(static_cast<unsigned char>(c))) c = '?';
        std::fprintf(stderr, "zilvo-services: %s id=%s %s %s %s %s %d %.1fms\n", utcNow().c_str(),
                     context.id.c_str(), label, peer.c_str(), method.c_str(), path.c_str(), res.status, ms);
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const char* message = res.status == 404   ? "no such endpoint"
                              : res.status == 413 ? "request too large"
                              : res.status == 400 ? "malformed request"
                                                  : "request failed";
        res.set_content(std::string("{\"error\":\"") + message + "\"}", "application/json");
    });
}

using TlsContext = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;

TlsContext makeTlsContext(const TlsFiles& files) {
    TlsContext ctx(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    if (!ctx) return ctx;
    SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
    SSL_CTX_set_options(ctx.get(), SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    // The chain file holds the server's own certificate first, then its issuers. A key that does
    // not match the certificate empties the context here, so serve stops at the start instead of
    // failing at each handshake.
    if (SSL_CTX_use_certificate_chain_file(ctx.get(), files.cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx.get(), files.key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx.get()) != 1)
        ctx.reset();
    return ctx;
}

// Opening at the end lets tellg give the size before any memory is taken. Returns false when the
// file cannot be opened, exceeds the limit or comes up short; an empty file succeeds with empty
// bytes.
bool readFile(const std::string& path, size_t limit, std::string& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<size_t>(size) > limit) return false;  // checked before anything is read
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(&bytes[0], size)) || size == 0;
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Needs three arguments in order: code, kind, amount. A bad one returns 2 before the store is
// asked; a code already stored returns 1.
int addCode(const Options& o, Database& db) {
    const std::string& code = o.args[0];
    const std::string& kind = o.args[1];
    if (code.empty() || code.size() > 100 || !Fields::printableUtf8(code)) {
        std::fprintf(stderr, "zilvo-services: a code is 1 to 100 printable characters\n");
        return 2;
    }
    bool kindOk = !kind.empty() && kind.size() <= 32;
    for (char c : kind) kindOk = kindOk && ((c >= 'a' && c <= 'z') || c == '_');
    if (!kindOk) {
        std::fprintf(stderr, "zilvo-services: a kind is 1 to 32 lower-case letters or '_' (cocoa)\n");
        return 2;
    }
    char* end = nullptr;
    long long amount = std::strtoll(o.args[2].c_str(), &end, 10);
    // *end must be the terminator, so "12x" is refused although strtoll reads 12. A number too
    // large for long long comes back as the largest one, which the upper bound refuses without a
    // look at errno.
    if (o.args[2].empty() || *end || amount < 1 || amount > 1000000000) {
        std::fprintf(stderr, "zilvo-services: an amount is 1 to 1000000000\n");
        return 2;
    }
    if (!RedeemCodes(db).add({code, o.game, kind, amount, o.expires})) {
        std::fprintf(stderr, "zilvo-services: code %s exists already\n", code.c_str());
        return 1;
    }
    std::printf("added code %s for %s: give:%s_%lld\n", code.c_str(), o.game.c_str(), kind.c_str(), amount);
    return 0;
}

// Options left unset stay unset in the promotion and skip their checks. The checks, the picture's
// included, come before putBanner and add, so a refused command stores neither banner nor
// promotion.
int addPromotion(const Options& o, Database& db) {
    Promotion p;
    p.game = o.game;
    p.imageLocation = o.imageLocation;
    p.param = o.param;
    p.timeleft = o.timeleft;
    if (p.param && (p.param->size() > 499 || !Fields::printableUtf8(*p.param))) {
        std::fprintf(stderr, "zilvo-services: a parameter is at most 499 printable characters\n");
        return 2;
    }
    if (p.imageLocation && (p.imageLocation->size() > 499 || !Fields::printableUtf8(*p.imageLocation))) {
        std::fprintf(stderr, "zilvo-services: an image location is at most 499 printable characters\n");
        return 2;
    }
    if (p.timeleft) {
        bool digits = !p.timeleft->empty() && p.timeleft->size() <= 10;
        for (char c : *p.timeleft) digits = digits && c >= '0' && c <= '9';
        if (!digits) {
            std::fprintf(stderr, "zilvo-services: --timeleft takes a number of seconds\n");
            return 2;
        }
    }
    Promotions promotions(db);
    if (o.image) {
        Banner banner;
        banner.name = baseName(*o.image);
        if (!Promotions::validBannerName(banner.name)) {
            std::fprintf(stderr,
                         "zilvo-services: a banner file name uses only letters, digits, '.', '_', '-'\n");
            return 2;
        }
        if (!readFile(*o.image, kMaxBannerBytes, banner.bytes)) {
            std::fprintf(stderr, "zilvo-services: cannot read %s (at most 8 MiB)\n", o.image->c_str());
            return 1;
        }
        // The type comes from the bytes and not from the file's extension, so a text file renamed
        // to .png is refused.
        banner.contentType = Promotions::pictureType(banner.bytes);
        if (banner.contentType.empty()) {
            std::fprintf(stderr, "zilvo-services: %s is not a PNG, JPEG, GIF or WebP picture\n",
                         o.image->c_str());
            return 2;
        }
        // Stored first, so the promotion added below names a banner that is already there.
        promotions.putBanner(banner);
        p.banner = banner.name;
    }
    int64_t id = promotions.add(p);
    std::printf("added promotion %lld for %s\n", static_cast<long long>(id), p.game.c_str());
    return 0;
}

}  // namespace

namespace {
// Blocking and waiting share this one set: a signal that sigwait waits for must be blocked, or its
// default action could end the process instead.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}
}  // namespace

void blockStopSignals() {
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A write to a connection the client has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
}

int waitForStopSignal() {
    const sigset_t set = stopSignals();
    int signal = 0;
    sigwait(&set, &signal);
    return signal;
}

// Locals are destroyed in reverse order, on the early returns as well. The listeners are declared
// after the servers, routes, faults and TLS context they rely on, so they go first; keep that
// order.
int serve(const Options& options, ConnectionPool& pool) {
    // Behind the front, TLS ends in nginx: the leaderboard port speaks plain HTTP to it.
    TlsContext tlsContext(nullptr, SSL_CTX_free);
    if (!options.front) {
        TlsFiles tls{options.cert, options.key};
        if (tls.cert.empty()) {
            try {
                tls = ensureCertificates(options.dataDir, options.address);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "zilvo-services: %s\n", e.what());
                return 1;
            }
        }
        tlsContext = makeTlsContext(tls);
        if (!tlsContext) {
            std::fprintf(stderr, "zilvo-services: cannot use the certificate %s with the key %s\n",
                         tls.cert.c_str(), tls.key.c_str());
            return 1;
        }
    }
    Faults faults;
    Shutdown shutdown;
    faults.setStall(std::chrono::milliseconds(options.stallMs));
    for (const auto& [endpoint, kind] : options.faults) faults.set(endpoint, kind);

    RequestServer plain, secure, analytics, admin;
    // Filled by position, so the order must match RouteSettings: address, country, behindFront,
    // then the two limits.
    RouteSettings settings{options.publicAddress.empty() ? options.address : options.publicAddress,
                           options.country, options.front, options.redeemsPerMinute,
                           options.registrationsPerMinute};
    Routes routes(pool, faults, shutdown, settings);
    routes.installPlain(plain);
    routes.installSecure(secure);
    routes.installAnalytics(analytics);
    routes.installAdmin(admin);

    ListenerLimits limits;
    limits.workers = kWorkers;
    // The admin socket gets two workers of its own, so busy public ports do not use them up.
    ListenerLimits adminLimits = limits;
    adminLimits.workers = 2;
    struct Port {
        RequestServer* server;
        int port;  // 0: the admin socket
        const char* label;
        SSL_CTX* tls;
        ListenerLimits limits;
    };
    Port ports[] = {{&plain, kRedeemPort, "http", nullptr, limits},
                    {&secure, kLeaderboardPort, options.front ? "front" : "https", tlsContext.get(), limits},
                    {&analytics, kAnalyticsPort, "http", nullptr, limits},
                    {&admin, 0, "admin", nullptr, adminLimits}};
    std::vector<std::unique_ptr<Listener>> listeners;
    std::string adminSocket =
        options.adminSocket.empty() ? options.dataDir + "/" + kAdminSocketName : options.adminSocket;
    // All four are bound before any is started, so a port in use ends the start while no request
    // has been taken.
    for (Port& p : ports) {
        configure(*p.server, p.label, options.front);
        listeners.push_back(std::make_unique<Listener>(*p.server, p.limits, p.tls));
        std::string why;
        bool bound = p.port ? listeners.back()->bindTcp(options.address, p.port, &why)
                            : listeners.back()->bindUnix(adminSocket, &why);
        if (!bound) {
            if (p.port)
                std::fprintf(stderr,
                             "zilvo-services: cannot listen on %s:%d (%s: in use, or not an address of this "
                             "host)\n",
                             options.address.c_str(), p.port, why.c_str());
            else
                std::fprintf(stderr, "zilvo-services: cannot listen on %s: %s\n", adminSocket.c_str(),
                             why.c_str());
            return 1;
        }
    }
    if (!Listener::startAll(listeners)) return 1;
    std::printf("zilvo-services: serving %s (HTTP %d, %s %d, HTTP %d), admin on %s, data in %s\n",
                options.address.c_str(), kRedeemPort, options.front ? "HTTP" : "HTTPS", kLeaderboardPort,
                kAnalyticsPort, adminSocket.c_str(),
                options.postgres.empty() ? (options.dataDir + "/services.sqlite").c_str() : "PostgreSQL");
    // Output to a pipe or file is fully buffered, so without the flush a program waiting for this
    // line would not see it yet.
    std::fflush(stdout);

    const int signal = waitForStopSignal();
    std::fprintf(stderr, "zilvo-services: stopping (signal %d)\n", signal);
    // Requests waiting on a store that no longer answers end at their statement timeout; should anything
    // still hold the stop up, the process ends at the deadline all the same.
    try {
        // Nothing cancels this detached thread: after a normal stop the caller must let the
        // process end, or it is ended here with status 1 once the 4.5 seconds have passed. _exit
        // skips destructors and exit handlers, which could hang on the same stuck work.
        std::thread([] {
            std::this_thread::sleep_for(kStopDeadline);
            std::fprintf(stderr, "zilvo-services: stop deadline passed, exiting\n");
            std::fflush(stderr);
            ::_exit(1);
        }).detach();
    } catch (const std::system_error&) {
        // No thread for the deadline: the stop goes on without one.
    }
    // The request comes before the stops, so a stalled reply is woken and no listener has to wait
    // the stall out.
    shutdown.request();
    for (auto& listener : listeners) listener->stop();
    std::fprintf(stderr, "zilvo-services: stopped\n");
    return 0;
}

// The lease lasts for the whole command. An exception passes on to the caller, and the lease then
// closes its connection instead of returning it to the pool.
int runCommand(const Options& o, ConnectionPool& pool) {
    auto db = pool.lease();
    if (o.command == "add-code") return addCode(o, *db);
    if (o.command == "add-promotion") return addPromotion(o, *db);
    if (o.command == "add-facebook-token") {
        if (o.args[0].empty() || o.args[0].size() > 4096 || o.args[1].empty() || o.args[1].size() > 99 ||
            !Fields::printableUtf8(o.args[1])) {
            std::fprintf(stderr,
                         "zilvo-services: a token is 1 to 4096 bytes, an account 1 to 99 characters\n");
            return 2;
        }
        FacebookTokens(*db).add(o.args[0], o.args[1]);
        std::printf("added an access token for Facebook account %s\n", o.args[1].c_str());
        return 0;
    }
    if (o.command == "certificates") {
        TlsFiles files = ensureCertificates(o.dataDir, o.address);
        std::printf("%s/ca.pem\n%s\n%s\n", o.dataDir.c_str(), files.cert.c_str(), files.key.c_str());
        return 0;
    }
    if (o.command == "analytics") {
        // One line per envelope, separated by tabs; the body comes last, so tabs inside it leave
        // the first three fields intact.
        for (const Envelope& e : Analytics(*db).envelopes())
            std::printf("%lld\t%lld\t%s\t%s\n", static_cast<long long>(e.id),
                        static_cast<long long>(e.receivedAt), e.peer.c_str(), e.body.c_str());
        return 0;
    }
    std::fprintf(stderr, "zilvo-services: unknown command %s\n", o.command.c_str());
    return 2;
}

}  // namespace services
