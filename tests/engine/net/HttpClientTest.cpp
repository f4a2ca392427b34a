/*
 * Runs the shared HTTP client against real servers on the loopback address, over plain HTTP and
 * TLS. A request goes out with send(), a worker carries out the exchange, and the response waits
 * in the main queue until the test drains it, so each test has to keep draining or wait for the
 * client and then drain. Because the client is shared by the whole process, the fixture resets its
 * settings and empties the queue before each of its tests. The last two tests run in child
 * processes, as they concern loading and exit.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "TestPki.h"
#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Modules.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::MainQueue;
using nettest::LoopbackServer;
using nettest::RawSocket;
using Clock = std::chrono::steady_clock;

namespace {

// Five MiB lies under the 16 MiB cap the fixture sets and over the 1 MiB cap of the size test, so
// one body serves both.
const std::size_t kBigBodyBytes = 5u * 1024u * 1024u;

std::string bigBody() {
    std::string body(kBigBodyBytes, '\0');
    // i * 7 alone repeats every 26 bytes; the i / 4096 term shifts the pattern at each 4096-byte
    // block, so misplaced data is more likely to show. Index 0 gives 'a' and index 4096 gives 'v'.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    return body;
}

// The routes every test server answers.
void addRoutes(httplib::Server& server) {
    // One request per connection: stopping a server otherwise waits out the idle connections curl keeps.
    server.set_keep_alive_max_count(1);
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello zilvo", "text/plain");
    });
    // Two headers and the body come back joined by bars, so one string comparison checks
    // everything that was sent.
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(
            req.get_header_value("X-Game") + "|" + req.get_header_value("Content-Type") + "|" + req.body,
            "text/plain");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("{\"error\":\"database down\"}", "application/json");
    });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(bigBody(), "application/octet-stream");
    });
    // The same bytes without a Content-Length, so only the running count can catch an oversized reply.
    server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
        // The provider runs after this handler has returned, so the lambda shares ownership of the
        // body to keep it alive.
        auto body = std::make_shared<std::string>(bigBody());
        res.set_chunked_content_provider("application/octet-stream",
                                         [body](size_t offset, httplib::DataSink& sink) {
                                             // The provider is called again with a growing offset
                                             // until done(). At 64 KiB a time the 5 MiB body takes
                                             // 80 full chunks, and the call after them ends the
                                             // reply.
                                             if (offset >= body->size()) {
                                                 sink.done();
                                                 return true;
                                             }
                                             size_t n = std::min<size_t>(64 * 1024, body->size() - offset);
                                             return sink.write(body->data() + offset, n);
                                         });
    });
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // Long enough for a request sent later to overtake this one, yet well under the fixture's
        // read timeout of 5 seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        res.set_content("slow", "text/plain");
    });
}

std::unique_ptr<httplib::Server> plainServer() {
    auto server = std::make_unique<httplib::Server>();
    addRoutes(*server);
    return server;
}

// Returned as the base type, so LoopbackServer takes a plain or a TLS server alike.
std::unique_ptr<httplib::Server> tlsServer(const nettest::CertificateFiles& files) {
    auto server = std::make_unique<httplib::SSLServer>(files.certificate.c_str(), files.privateKey.c_str());
    addRoutes(*server);
    return server;
}

std::string url(int port, const std::string& path, const char* scheme = "http") {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
}

HttpRequest get(const std::string& address) {
    HttpRequest request;
    request.url = address;
    return request;
}

struct Delivery {
    HttpResponse response;
    std::thread::id thread;
};

// Sends and then runs the main loop's part (draining the queue) until the response arrives.
std::optional<Delivery> fetch(const HttpRequest& request, int timeoutSeconds = 10) {
    std::optional<Delivery> delivered;
    // The callback runs inside drain() below, on this same thread, so writing the local needs no
    // lock.
    HttpClient::shared().send(request, [&](const HttpResponse& response) {
        delivered = Delivery{response, std::this_thread::get_id()};
    });
    auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    while (!delivered && Clock::now() < deadline) {
        MainQueue::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Empty when the deadline passed first, which is why callers assert on the result before
    // reading it.
    return delivered;
}

// Gives each test the same client settings and a captured log. Tests may change the shared client
// freely, because the next SetUp() puts back the values listed there.
class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HttpClient& client = HttpClient::shared();
        client.setConnectTimeout(5);
        client.setReadTimeout(5);
        client.setTotalTimeout(30);
        client.setCaBundle("");
        client.setExtraCaFile("");
        client.setMaxResponseBytes(16u * 1024u * 1024u);
        // The order matters: once the client is idle its last responses are in the queue, and the
        // drain then runs them. The other way round, a response from an earlier test could still
        // arrive during this one.
        client.waitIdle();
        MainQueue::drain();
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        // Outstanding callbacks run while the fixture still exists. The log sink captures this, so
        // it has to be removed before the fixture is destroyed.
        HttpClient::shared().waitIdle();
        MainQueue::drain();
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
    }
    std::vector<std::string> logLines;
};

TEST_F(HttpClientTest, GetReturnsStatusBodyAndTag) {
    LoopbackServer server(plainServer());
    ASSERT_TRUE(server.ok());
    HttpRequest request = get(url(server.port(), "/hello"));
    request.tag = "greeting";
    auto delivery = fetch(request);
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->response.status, 200);
    EXPECT_TRUE(delivery->response.succeeded());
    EXPECT_EQ(delivery->response.bodyText(), "hello zilvo");
    EXPECT_EQ(delivery->response.tag, "greeting");
    EXPECT_TRUE(delivery->response.error.empty());
    // A successful exchange leaves nothing in the log.
    EXPECT_TRUE(logLines.empty());
}

TEST_F(HttpClientTest, PostSendsBodyAndHeaders) {
    LoopbackServer server(plainServer());
    ASSERT_TRUE(server.ok());
    // Bodies of a few kilobytes must go out at once, not after curl's wait for "100 Continue".
    for (std::string body : {std::string("game=7&score=1200"), std::string(8000, 'x')}) {
        HttpRequest request;
        request.method = HttpRequest::Method::Post;
        request.url = url(server.port(), "/echo");
        request.headers = {"X-Game: zilvo", "Content-Type: application/x-www-form-urlencoded"};
        request.body = body;
        auto started = Clock::now();
        auto delivery = fetch(request);
        ASSERT_TRUE(delivery);
        EXPECT_EQ(delivery->response.status, 200);
        EXPECT_EQ(delivery->response.bodyText(), "zilvo|application/x-www-form-urlencoded|" + body);
        // By default curl waits up to a second for "100 Continue", so a round trip under 900 ms
        // shows that no such wait took place.
        EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(900));
    }
}

TEST_F(HttpClientTest, ErrorAndRedirectStatusesComeBackAsTheyAre) {
    LoopbackServer server(plainServer());
    ASSERT_TRUE(server.ok());
    auto broken = fetch(get(url(server.port(), "/broken")));
    ASSERT_TRUE(broken);
    // An error status is still a completed exchange: the status is positive and the body is kept,
    // and only succeeded() turns false. Failures without an HTTP answer have a negative status
    // instead.
    EXPECT_EQ(broken->response.status, 500);
    EXPECT_FALSE(broken->response.succeeded());
    EXPECT_EQ(broken->response.bodyText(), "{\"error\":\"database down\"}");

    auto moved = fetch(get(url(server.port(), "/moved")));
    ASSERT_TRUE(moved);
    // The client does not follow redirects; had it done so, the result would be 200 with the
    // greeting.
    EXPECT_EQ(moved->response.status, 302);
    EXPECT_NE(moved->response.bodyText(), "hello zilvo");
}

TEST_F(HttpClientTest, RefusedConnectionFailsWithoutStatusAndLogsOnlyTheHost) {
    RawSocket closed(false);
    ASSERT_GT(closed.port(), 0);
    auto delivery = fetch(get(url(closed.port(), "/score2.php?accesstoken=SECRET-TOKEN")));
    ASSERT_TRUE(delivery);
    EXPECT_LT(delivery->response.status, 0);
    EXPECT_FALSE(delivery->response.error.empty());
    EXPECT_TRUE(delivery->response.body.empty());
    // The failure is reported exactly once. The line names the host, while the path and the query,
    // which may carry tokens, stay out of it.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("127.0.0.1"), std::string::npos) << logLines[0];
    EXPECT_EQ(logLines[0].find("SECRET-TOKEN"), std::string::npos) << logLines[0];
    EXPECT_EQ(logLines[0].find("score2.php"), std::string::npos) << logLines[0];
}

TEST_F(HttpClientTest, StalledServerHitsReadTimeoutWhileTheMainLoopRuns) {
    RawSocket stalled(true);
    ASSERT_GT(stalled.port(), 0);
    HttpClient::shared().setReadTimeout(1);

    // The loop is written out here instead of calling fetch(), because the test measures send()
    // and each turn of the loop separately.
    std::optional<HttpResponse> response;
    auto started = Clock::now();
    HttpClient::shared().send(get(url(stalled.port(), "/hello")),
                              [&](const HttpResponse& r) { response = r; });
    auto sendTook = Clock::now() - started;
    Clock::duration longestFrame{};
    int frames = 0;
    auto previous = Clock::now();
    while (!response && Clock::now() - started < std::chrono::seconds(10)) {
        MainQueue::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto now = Clock::now();
        // A frame runs from the end of one sleep to the end of the next, so it includes the drain;
        // if draining blocked on the network, this maximum would grow toward the read timeout.
        longestFrame = std::max(longestFrame, now - previous);
        previous = now;
        ++frames;
    }
    auto elapsed = Clock::now() - started;
    ASSERT_TRUE(response);
    EXPECT_LT(response->status, 0);
    EXPECT_FALSE(response->error.empty());
    // The limit is 1 second and the bound leaves some slack for timer rounding. Staying under 5
    // seconds shows that the read timeout ended the exchange, not the total timeout of 30 seconds.
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    // The loop kept turning: no frame waited on the exchange.
    EXPECT_LT(sendTook, std::chrono::milliseconds(50));
    EXPECT_LT(longestFrame, std::chrono::milliseconds(200));
    // One second in steps of 5 ms is roughly 200 frames; asking for more than 50 leaves room for a
    // slow machine.
    EXPECT_GT(frames, 50);
}

TEST_F(HttpClientTest, LargeBodyArrivesIntact) {
    LoopbackServer server(plainServer());
    ASSERT_TRUE(server.ok());
    for (const char* path : {"/big", "/big-chunked"}) {
        auto delivery = fetch(get(url(server.port(), path)));
        ASSERT_TRUE(delivery) << path;
        EXPECT_EQ(delivery->response.status, 200) << path;
        EXPECT_EQ(delivery->response.body.size(), kBigBodyBytes) << path;
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both 5 MiB strings on a
        // mismatch.
        EXPECT_TRUE(delivery->response.bodyText() == bigBody()) << path;
    }
}

TEST_F(HttpClientTest, ResponseOverTheSizeCapFails) {
    LoopbackServer server(plainServer());
    ASSERT_TRUE(server.ok());
    HttpClient::shared().setMaxResponseBytes(1024 * 1024);
    // With a Content-Length the transfer stops at once; without one it stops when the count passes the cap.
    for (const char* path : {"/big", "/big-chunked"}) {
        auto delivery = fetch(get(url(server.port(), path)));
        ASSERT_TRUE(delivery) << path;
        EXPECT_LT(delivery->response.status, 0) << path;
        // What had arrived before the cap was hit is dropped, so a caller never sees a partial
        // body.
        EXPECT_TRUE(delivery->response.body.empty()) << path;
        EXPECT_NE(delivery->response.error.find("larger than 1048576 bytes"), std::string::npos)
            << path << ": " << delivery->response.error;
    }
    // A reply under the cap still passes.
    auto small = fetch(get(url(server.port(), "/hello")));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->response.status, 200);
}

TEST_F(HttpClientTest, RequestsCurlMustNotSeeAreRejectedThroughTheQueue) {
    struct Case {
        const char* label;
        std::string url;
        std::vector<std::string> headers;
    };
    // Each entry has one reason to be refused. In the last two, a CR LF that got through would end
    // the line and make X-Injected a header of its own.
    const std::vector<Case> cases = {
        {"empty URL", "", {}},
        {"not a URL", "::not a url::", {}},
        {"file scheme", "file:///etc/passwd", {}},
        {"ftp scheme", "ftp://127.0.0.1/x", {}},
        {"space in URL", "http://127.0.0.1:1/a b", {}},
        {"line break in URL", "http://127.0.0.1:1/a\r\nX-Injected: 1", {}},
        {"line break in header", "http://127.0.0.1:1/", {"X-Game: a\r\nX-Injected: 1"}},
    };
    for (const Case& c : cases) {
        HttpRequest request = get(c.url);
        request.headers = c.headers;
        bool called = false;
        HttpResponse response;
        HttpClient::shared().send(request, [&](const HttpResponse& r) {
            called = true;
            response = r;
        });
        EXPECT_FALSE(called) << c.label;  // never from inside send()
        // A rejection takes the same road as an answer. Once the client is idle the response is
        // already queued, so a single drain is enough to deliver it.
        HttpClient::shared().waitIdle();
        MainQueue::drain();
        ASSERT_TRUE(called) << c.label;
        EXPECT_LT(response.status, 0) << c.label;
        EXPECT_FALSE(response.error.empty()) << c.label;
    }
}

TEST_F(HttpClientTest, ResponsesArriveOnlyThroughTheMainQueueOnTheMainThread) {
    LoopbackServer server(plainServer());
    ASSERT_TRUE(server.ok());
    bool called = false;
    std::thread::id callbackThread;
    HttpClient::shared().send(get(url(server.port(), "/hello")), [&](const HttpResponse& response) {
        called = true;
        callbackThread = std::this_thread::get_id();
        EXPECT_EQ(response.status, 200);
    });
    EXPECT_EQ(HttpClient::shared().pending(), 1);
    HttpClient::shared().waitIdle();
    // pending() counts exchanges, not callbacks: it reaches zero while the response still waits in
    // the queue.
    EXPECT_EQ(HttpClient::shared().pending(), 0);
    // The exchange is over but nothing ran yet: the worker only queued the response.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(called);
    EXPECT_GE(MainQueue::pending(), 1u);
    MainQueue::drain();
    EXPECT_TRUE(called);
    // The callback runs on the thread that called drain(), not on the worker that did the
    // transfer.
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, RequestsInFlightTogetherCompleteInCompletionOrder) {
    LoopbackServer server(plainServer());
    ASSERT_TRUE(server.ok());
    std::vector<std::string> order;
    // Both callbacks append to the same vector without a lock, as they run one after another
    // inside drain() on this thread.
    auto record = [&](const HttpResponse& response) { order.push_back(response.tag); };
    HttpRequest slow = get(url(server.port(), "/slow"));
    slow.tag = "slow";
    HttpRequest fast = get(url(server.port(), "/hello"));
    fast.tag = "fast";
    auto started = Clock::now();
    HttpClient::shared().send(slow, record);
    HttpClient::shared().send(fast, record);
    while (order.size() < 2 && Clock::now() - started < std::chrono::seconds(10)) {
        MainQueue::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The slow request went out first and needs at least 600 ms, so a client that handled one
    // request at a time would give the opposite order.
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

// Adds two certificate authorities to the fixture: the tests tell the client to trust the first,
// and the second signs certificates that must be refused. Both are made once for the suite, and
// the members are static because the suite's set-up runs without a fixture object.
class HttpsTest : public HttpClientTest {
  protected:
    static void SetUpTestSuite() {
        pki = new nettest::TestPki();
        trusted = pki->makeAuthority("zilvo-test-ca");
        other = pki->makeAuthority("stranger-ca");
    }
    static void TearDownTestSuite() {
        delete pki;
        pki = nullptr;
    }
    static nettest::TestPki* pki;
    static nettest::CertificateFiles trusted;
    static nettest::CertificateFiles other;
};
nettest::TestPki* HttpsTest::pki = nullptr;
nettest::CertificateFiles HttpsTest::trusted;
nettest::CertificateFiles HttpsTest::other;

TEST_F(HttpsTest, ServerSignedByTheTrustedCaIsAccepted) {
    // The certificate lists the IP address as well as the name, because url() addresses the server
    // by number.
    LoopbackServer server(tlsServer(pki->makeServer(trusted, "good", "IP:127.0.0.1,DNS:localhost")));
    ASSERT_TRUE(server.ok());
    HttpClient::shared().setCaBundle(trusted.certificate);
    auto delivery = fetch(get(url(server.port(), "/hello", "https")));
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->response.status, 200) << delivery->response.error;
    EXPECT_EQ(delivery->response.bodyText(), "hello zilvo");

    HttpRequest post;
    post.method = HttpRequest::Method::Post;
    post.url = url(server.port(), "/echo", "https");
    // No Content-Type is given here. The echo below shows the form type that curl adds to a POST
    // by default.
    post.headers = {"X-Game: zilvo"};
    post.body = "func=rank";
    auto echoed = fetch(post);
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->response.status, 200);
    EXPECT_EQ(echoed->response.bodyText(), "zilvo|application/x-www-form-urlencoded|func=rank");
}

TEST_F(HttpsTest, UntrustedOrMisnamedCertificatesAreRefused) {
    struct Case {
        const char* label;
        std::string caBundle;
        nettest::CertificateFiles serverFiles;
    };
    // Each case breaks a single condition: the signer, the name in the certificate, or the set of
    // trusted authorities. In the misnamed case the signature is good, so only the host name check
    // can refuse it.
    const std::vector<Case> cases = {
        {"signed by another CA", trusted.certificate,
         pki->makeServer(other, "stranger", "IP:127.0.0.1,DNS:localhost")},
        {"another host name", trusted.certificate,
         pki->makeServer(trusted, "misnamed", "DNS:elsewhere.test")},
        {"private CA not trusted by the system bundle", "",
         pki->makeServer(trusted, "system", "IP:127.0.0.1,DNS:localhost")},
        {"missing CA bundle file", pki->folder() + "/no-such-bundle.pem",
         pki->makeServer(trusted, "nobundle", "IP:127.0.0.1,DNS:localhost")},
    };
    for (const Case& c : cases) {
        LoopbackServer server(tlsServer(c.serverFiles));
        ASSERT_TRUE(server.ok()) << c.label;
        // The client is shared, so the new bundle must take effect for the next request without
        // creating a new client.
        HttpClient::shared().setCaBundle(c.caBundle);
        auto delivery = fetch(get(url(server.port(), "/hello", "https")));
        ASSERT_TRUE(delivery) << c.label;
        EXPECT_LT(delivery->response.status, 0) << c.label;
        EXPECT_FALSE(delivery->response.error.empty()) << c.label;
        EXPECT_TRUE(delivery->response.body.empty()) << c.label;
    }
}

// An extra CA is trusted beside the bundle, not instead of it: the private server passes, and what the
// bundle and the extra CA both refuse is still refused.
TEST_F(HttpsTest, ExtraCaIsTrustedInAdditionToTheBundle) {
    struct Case {
        const char* label;
        nettest::CertificateFiles serverFiles;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"signed by the extra CA", pki->makeServer(trusted, "extra-good", "IP:127.0.0.1"), true},
        {"signed by another CA", pki->makeServer(other, "extra-stranger", "IP:127.0.0.1"), false},
        {"another host name", pki->makeServer(trusted, "extra-misnamed", "DNS:elsewhere.test"), false},
    };
    // The bundle stays as SetUp() left it, so acceptance of the private server can only come from
    // the extra CA.
    ASSERT_TRUE(HttpClient::shared().setExtraCaFile(trusted.certificate));
    for (const Case& c : cases) {
        LoopbackServer server(tlsServer(c.serverFiles));
        ASSERT_TRUE(server.ok()) << c.label;
        auto delivery = fetch(get(url(server.port(), "/hello", "https")));
        ASSERT_TRUE(delivery) << c.label;
        // Comparing two booleans covers both outcomes: an accepted server must answer 200, and a
        // refused one must not.
        EXPECT_EQ(c.accepted, delivery->response.status == 200)
            << c.label << ": " << delivery->response.error;
    }

    // A file that holds no certificate is refused and the extra CA in force stays.
    EXPECT_FALSE(HttpClient::shared().setExtraCaFile(pki->folder() + "/no-such-ca.pem"));
    // Unlike the file before it, this one exists and can be read, but it holds a key and no
    // certificate.
    EXPECT_FALSE(HttpClient::shared().setExtraCaFile(trusted.privateKey));
    LoopbackServer server(tlsServer(cases[0].serverFiles));
    // Neither refused call may have cleared the earlier setting, so the server signed by the extra
    // CA must still pass.
    auto kept = fetch(get(url(server.port(), "/hello", "https")));
    ASSERT_TRUE(kept);
    EXPECT_EQ(200, kept->response.status) << kept->response.error;

    // Dropped again: the private CA is no longer trusted.
    ASSERT_TRUE(HttpClient::shared().setExtraCaFile(""));
    // Same server and same certificate as the request before, so the changed result comes from the
    // trust setting alone.
    auto dropped = fetch(get(url(server.port(), "/hello", "https")));
    ASSERT_TRUE(dropped);
    EXPECT_LT(dropped->response.status, 0);
}

// Linux lists the files mapped into the process in /proc/self/maps, so the module's name appears
// there once it is loaded. If the list cannot be opened, the loop does not run and the answer is
// false.
bool netModuleMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libzilvo_net.so") != std::string::npos) return true;
    return false;
}

// A game loads the HTTP module at start-up, before it sends anything: in a process of its own (so that no
// earlier request has loaded it) the module is mapped once the background load has finished.
TEST(HttpClientLoadTest, LoadingInTheBackgroundMapsTheModuleWithoutARequest) {
    // The threadsafe style runs the test binary afresh for the child instead of continuing from a
    // fork, so modules loaded by earlier tests are not already mapped there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit codes tell the failures apart: 2 means the module was mapped before the load began, 3
    // that it was still missing after finishLoads(). _Exit() skips static destructors, so the code
    // reflects this check alone.
    EXPECT_EXIT(
        {
            if (netModuleMapped()) std::_Exit(2);
            HttpClient::shared().loadInBackground();
            engine::modules::finishLoads();
            std::_Exit(netModuleMapped() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// The worker is stopped and joined by a static destructor; exiting with a transfer stuck in flight must be
// clean (under the sanitizers too).
TEST(HttpClientExitTest, ExitWithATransferInFlightIsClean) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit() runs the static destructors, which _Exit() would skip, and they are what is
    // under test. The 200 ms pause gives the transfer time to start, and the 30-second read
    // timeout keeps it from ending by itself before the exit. A callback that ran would end the
    // child with code 3 and fail the test.
    EXPECT_EXIT(
        {
            RawSocket stalled(true);
            HttpClient::shared().setReadTimeout(30);
            HttpClient::shared().send(get(url(stalled.port(), "/hello")), [](const HttpResponse&) {
                std::_Exit(3);  // must never run: nobody drains the queue
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
