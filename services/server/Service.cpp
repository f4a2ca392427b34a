#include "services/server/Service.h"

#include <httplib.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "services/logic/Analytics.h"
#include "services/logic/FacebookTokens.h"
#include "services/logic/Promotions.h"
#include "services/logic/RedeemCodes.h"
#include "services/server/Certificates.h"
#include "services/server/Fields.h"
#include "services/server/Routes.h"

namespace services {

namespace {

constexpr size_t kMaxPayload = 1024 * 1024;
constexpr size_t kThreadsPerServer = 16;
constexpr size_t kMaxBannerBytes = 8 * 1024 * 1024;

void configure(httplib::Server& server, const char* label) {
    server.new_task_queue = [] { return new httplib::ThreadPool(kThreadsPerServer); };
    server.set_payload_max_length(kMaxPayload);
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_keep_alive_timeout(2);
    // Headers and body go out in separate writes; without this, Nagle's algorithm holds the body back
    // until the client's delayed ACK (40 ms a request).
    server.set_tcp_nodelay(true);
    // Address reuse for quick restarts, but no port sharing: a second server on the same address must fail
    // to bind instead of silently taking half of the connections.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // One line per request: never the query or the body, which may carry tokens. The path is the client's
    // text: control bytes in it must not start lines of their own in the log.
    server.set_logger([label](const httplib::Request& req, const httplib::Response& res) {
        std::string path = req.path.substr(0, 200);
        for (char& c : path)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        std::fprintf(stderr, "zilvo-services: %s %s %s %s %d\n", label, req.remote_addr.c_str(),
                     req.method.c_str(), path.c_str(), res.status);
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
        banner.contentType = Promotions::pictureType(banner.bytes);
        if (banner.contentType.empty()) {
            std::fprintf(stderr, "zilvo-services: %s is not a PNG, JPEG, GIF or WebP picture\n",
                         o.image->c_str());
            return 2;
        }
        promotions.putBanner(banner);
        p.banner = banner.name;
    }
    int64_t id = promotions.add(p);
    std::printf("added promotion %lld for %s\n", static_cast<long long>(id), p.game.c_str());
    return 0;
}

}  // namespace

void blockStopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

int serve(const Options& options, ConnectionPool& pool) {
    TlsFiles tls{options.cert, options.key};
    if (tls.cert.empty()) {
        try {
            tls = ensureCertificates(options.dataDir, options.address);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zilvo-services: %s\n", e.what());
            return 1;
        }
    }
    Faults faults;
    Shutdown shutdown;
    faults.setStall(std::chrono::milliseconds(options.stallMs));
    for (const auto& [endpoint, kind] : options.faults) faults.set(endpoint, kind);

    httplib::Server plain;
    httplib::SSLServer secure(tls.cert.c_str(), tls.key.c_str());
    httplib::Server analytics;
    if (!secure.is_valid()) {
        std::fprintf(stderr, "zilvo-services: cannot use the certificate %s with the key %s\n",
                     tls.cert.c_str(), tls.key.c_str());
        return 1;
    }
    Routes routes(pool, faults, shutdown, RouteSettings{options.address, options.country});
    routes.installPlain(plain);
    routes.installSecure(secure);
    routes.installAnalytics(analytics);

    struct Port {
        httplib::Server* server;
        int port;
        const char* label;
    };
    Port ports[] = {{&plain, kRedeemPort, "http"},
                    {&secure, kLeaderboardPort, "https"},
                    {&analytics, kAnalyticsPort, "http"}};
    for (Port& p : ports) {
        configure(*p.server, p.label);
        if (!p.server->bind_to_port(options.address, p.port)) {
            std::fprintf(stderr,
                         "zilvo-services: cannot listen on %s:%d (in use, or not an address of this host)\n",
                         options.address.c_str(), p.port);
            return 1;
        }
    }
    std::vector<std::thread> threads;
    for (Port& p : ports) threads.emplace_back([server = p.server] { server->listen_after_bind(); });
    std::printf("zilvo-services: serving %s (HTTP %d, HTTPS %d, HTTP %d), data in %s\n",
                options.address.c_str(), kRedeemPort, kLeaderboardPort, kAnalyticsPort,
                options.postgres.empty() ? (options.dataDir + "/services.sqlite").c_str() : "PostgreSQL");
    std::fflush(stdout);

    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    int signal = 0;
    sigwait(&set, &signal);
    std::fprintf(stderr, "zilvo-services: stopping (signal %d)\n", signal);
    shutdown.request();
    for (Port& p : ports) p.server->stop();
    for (std::thread& t : threads) t.join();
    std::fprintf(stderr, "zilvo-services: stopped\n");
    return 0;
}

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
    if (o.command == "analytics") {
        for (const Envelope& e : Analytics(*db).envelopes())
            std::printf("%lld\t%lld\t%s\t%s\n", static_cast<long long>(e.id),
                        static_cast<long long>(e.receivedAt), e.peer.c_str(), e.body.c_str());
        return 0;
    }
    std::fprintf(stderr, "zilvo-services: unknown command %s\n", o.command.c_str());
    return 2;
}

}  // namespace services
