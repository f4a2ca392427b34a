// Every client against zilvo-services itself: the requests and replies as the real service speaks them, and
// every way the exchange can fail on the wire.
#include <rapidjson/document.h>

#include <fstream>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "Harness.h"
#include "TestPki.h"
#include "engine/core/RefArray.h"
#include "engine/scene/Scene.h"
#include "nubrix/Analytics.h"
#include "nubrix/EmbeddedImages.h"
#include "nubrix/LeaderboardHelper.h"
#include "nubrix/NubrixEvent.h"
#include "nubrix/RedeemCodeHelper.h"

using Nubrix::LeaderboardHelper;
using Nubrix::NVCSResponse;
using Nubrix::RedeemCodeHelper;
using Nubrix::RedeemCodeResponse;

namespace {

constexpr const char* kGame = "com.brightmoor.zilvoattack";  // the leaderboard's game id
// The bundle id, which redeem, promotions and analytics send, and which the service's commands default to.
constexpr const char* kAppId = "com.brightmoor.nubrix.zilvoattack";

// Runs the game's clients against a ServerProcess on a loopback address of the test's own. Clients
// answer through notifications, which SetUp turns into lists of codes; tests send a request and
// then wait with answer, redeemAnswer or promotion until the matching entry has arrived. A test
// usually prepares the data folder with command, calls startServer, and only then sends. Lists
// grow for the whole test, so waits are given the number of the answer they expect and not merely
// told to wait for the next one.
class ServicesTest : public clienttest::ClientTest {
  protected:
    void SetUp() override {
        // The base class sets up first, because the lines below fill in the hostStandIn inherited
        // from it.
        ClientTest::SetUp();
        hostStandIn->bundleId = kAppId;
        hostStandIn->strings["RedeemCodeVersion"] = "2";
        hostStandIn->strings["EventVersion"] = "1";
        // Generous: a sanitizer build on a busy machine is slow to shake hands. The stall test shortens them.
        engine::HttpClient::shared().setConnectTimeout(15);
        engine::HttpClient::shared().setReadTimeout(15);
        for (const char* name :
             {LeaderboardHelper::kPostScoreNotification, LeaderboardHelper::kHighScoreNotification,
              LeaderboardHelper::kRankNotification}) {
            std::string n = name;
            // n is captured by value: the loop's string is gone by the time a notification
            // arrives.
            engine::NotificationCenter::shared().addObserver(this, n, [this, n](engine::Ref* o) {
                auto* r = dynamic_cast<NVCSResponse*>(o);
                // A payload of another type is recorded as -1 instead of being skipped, so the
                // position in the list still matches the number of the answer.
                codes[n].push_back(r ? r->getErrorCode() : -1);
                // Only the latest payload is kept per notification, and the Ptr holds on to it
                // after the callback has returned.
                data[n] = r ? engine::Ptr<engine::Ref>(r->getData()) : nullptr;
            });
        }
        engine::NotificationCenter::shared().addObserver(this, RedeemCodeHelper::kRedeemNotification,
                                                         [this](engine::Ref* o) {
                                                             auto* r = dynamic_cast<RedeemCodeResponse*>(o);
                                                             // Code and parameter are appended together, so the
                                                             // same index in both lists belongs to one answer.
                                                             redeemed.push_back(r ? r->errorCode : -1);
                                                             redeemParams.push_back(r ? r->parameter : "");
                                                         });
        engine::NotificationCenter::shared().addObserver(this, Nubrix::NubrixEvent::kCloseNotification,
                                                         [this](engine::Ref*) { ++closes; });
    }
    void TearDown() override {
        engine::HttpClient::shared().setExtraCaFile("");
        engine::Director::shared().resetForTests();
        ClientTest::TearDown();
    }
    // Starts zilvo-services on the test's address (its private CA trusted beside the system's).
    void startServer(int index, std::vector<std::string> extra = {}) {
        // The server gets its address and folder first, then the clients are pointed at it. A
        // failed ASSERT leaves only this helper, not the test that called it.
        server = std::make_unique<services_test::ServerProcess>(address(index), dataDir(), extra);
        std::string why;
        ASSERT_TRUE(server->start(&why)) << why;
        ASSERT_TRUE(Nubrix::ServiceUrls::setHost(address(index)));
        // A server started with extra arguments, such as its own certificate, gets no CA installed
        // here; the caller decides what the client trusts.
        if (extra.empty()) {
            ASSERT_TRUE(engine::HttpClient::shared().setExtraCaFile(server->caFile()));
        }
    }
    // command and startServer both use this folder, which is how codes and promotions added
    // beforehand reach the server.
    std::string dataDir() const { return temp.path() + "/services"; }
    // The test's loopback addresses by index, each drawn free (nothing listens, the ports bind) on first use.
    const std::string& address(int index) {
        // Indexing creates an empty entry the first time, and later calls return the same address.
        // References into a std::map survive later insertions, so the returned one stays valid.
        auto& drawn = addresses[index];
        if (drawn.empty()) drawn = services_test::freeAddress();
        return drawn;
    }
    int command(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--data-dir", dataDir()};
        all.insert(all.end(), args.begin(), args.end());
        return services_test::runServices(all);
    }
    void fault(const std::string& endpoint, const std::string& kind) {
        // Faults are set per endpoint through the running server's admin interface, so startServer
        // must have succeeded.
        auto reply =
            services_test::adminPost(*server, "/admin/fault", "endpoint=" + endpoint + "&kind=" + kind);
        ASSERT_EQ(200, reply.status) << reply.body;
    }
    LeaderboardHelper* board() { return LeaderboardHelper::sharedHelper(kGame); }
    // Waits for n answers under name; the last code, or -2 when they do not come.
    int answer(const char* name, std::size_t n = 1) {
        // n counts from the start of the test: after two submissions, n = 3 waits for the third
        // answer and returns element 2. The result -2 means that nothing came, while -1 means a
        // payload of the wrong type.
        if (!pumpUntil([&] { return codes[name].size() >= n; })) return -2;
        return codes[name][n - 1];
    }
    int redeemAnswer(std::size_t n = 1) {
        if (!pumpUntil([&] { return redeemed.size() >= n; })) return -2;
        return redeemed[n - 1];
    }
    // Shows the promotion layer and runs frames until it shows a banner or closes.
    Nubrix::NubrixEvent* promotion() {
        engine::Director& d = engine::Director::shared();
        d.setFrameSize(1024, 800);
        d.setDesignResolutionSize(1024, 800, engine::ResolutionPolicy::ExactFit);
        engine::Ptr<engine::Scene> scene = Nubrix::NubrixEvent::scene();
        // The layer is the scene's first child. The raw pointer returned is good only while the
        // director holds the scene, since the local Ptr ends with this function.
        auto* layer = dynamic_cast<Nubrix::NubrixEvent*>(scene->getChildren().at(0).get());
        // This is read before the scene runs, so a close during the very first step is counted
        // too.
        const int before = closes;
        d.runWithScene(scene);
        d.step(0);
        pumpUntil([&] {
            // The condition itself advances the scene by one frame each time it is checked;
            // without that the layer would stand still while the network is pumped. If waiting
            // runs out, neither a banner nor a close is found and the caller's checks fail.
            d.step(1.0f / 60);
            return closes > before || layer->getChildByTag(Nubrix::NubrixEvent::kBannerTag);
        });
        return layer;
    }
    // Every client once; their answers under the fault in force.
    struct Outcome {
        int score, highScore, rank, redeem;
        bool promotionClosed;
    };
    Outcome everyClient() {
        // One number serves all four answers, so the three leaderboard notifications and the
        // redeem answers must have arrived equally often before. Two earlier scores without any
        // redeem would make n 3 and leave redeemAnswer waiting for a third answer that never
        // comes.
        std::size_t n = codes[LeaderboardHelper::kPostScoreNotification].size() + 1;
        board()->submitScore("zilvoattack_lb", 10, "Ann", nullptr, true);
        board()->getHighScore("zilvoattack_lb", 5, true, nullptr);
        board()->getRank("zilvoattack_lb", 10, true);
        // All four requests are under way before the first wait, so their delays overlap instead
        // of adding up.
        RedeemCodeHelper::sharedInstance()->submit("CODE1");
        Outcome o;
        o.score = answer(LeaderboardHelper::kPostScoreNotification, n);
        o.highScore = answer(LeaderboardHelper::kHighScoreNotification, n);
        o.rank = answer(LeaderboardHelper::kRankNotification, n);
        o.redeem = redeemAnswer(n);
        // closes is a running count, so only an increase shows that this promotion closed.
        int before = closes;
        promotion();
        o.promotionClosed = closes > before;
        return o;
    }

    // Members are destroyed in reverse order, so the folder declared before server outlasts the
    // process that uses it.
    services_test::TempDir temp;
    std::unique_ptr<services_test::ServerProcess> server;
    std::map<int, std::string> addresses;
    std::map<std::string, std::vector<int>> codes;
    std::map<std::string, engine::Ptr<engine::Ref>> data;
    std::vector<int> redeemed;
    std::vector<std::string> redeemParams;
    int closes = 0;
};

}  // namespace

TEST_F(ServicesTest, LeaderboardRegistersSubmitsListsAndRanksOverHttps) {
    startServer(0);
    board()->submitScore("zilvoattack_lb", 120, "Ann", nullptr, true);
    ASSERT_EQ(NVCSResponse::NVCS_SUCCESS, answer(LeaderboardHelper::kPostScoreNotification));
    // The name is copied into a string, so the comparison after the next submission is with the
    // old text and not with whatever the helper's pointer refers to by then.
    std::string device = board()->getDeviceName();
    EXPECT_FALSE(device.empty());
    EXPECT_STREQ("Ann", board()->getDisplayName());
    EXPECT_EQ(device, engine::SettingsStore::shared().getString("leaderboard_devicename"));

    // Registered now: a better score replaces the stored one, a worse one does not.
    board()->submitScore("zilvoattack_lb", 150, "Ann", nullptr, true);
    ASSERT_EQ(NVCSResponse::NVCS_SUCCESS, answer(LeaderboardHelper::kPostScoreNotification, 2));
    EXPECT_EQ(device, board()->getDeviceName());
    // A lower score is still answered with success; that it was not stored shows in the list
    // below, where 150 remains.
    board()->submitScore("zilvoattack_lb", 90, "Ann", nullptr, true);
    ASSERT_EQ(NVCSResponse::NVCS_SUCCESS, answer(LeaderboardHelper::kPostScoreNotification, 3));

    board()->getHighScore("zilvoattack_lb", 5, true, nullptr);
    ASSERT_EQ(NVCSResponse::NVCS_SUCCESS, answer(LeaderboardHelper::kHighScoreNotification));
    auto* rows = dynamic_cast<engine::RefArray*>(data[LeaderboardHelper::kHighScoreNotification].get());
    ASSERT_NE(nullptr, rows);
    // Three submissions from one device leave a single row.
    ASSERT_EQ(1u, rows->count());
    auto* first = dynamic_cast<Nubrix::Rank*>(rows->at(0));
    EXPECT_EQ("Ann", first->getDisplayName());
    EXPECT_EQ(150, first->getScore());
    EXPECT_EQ(1, first->getPosition());

    board()->getRank("zilvoattack_lb", 100, true);
    ASSERT_EQ(NVCSResponse::NVCS_SUCCESS, answer(LeaderboardHelper::kRankNotification));
    auto* rank = dynamic_cast<engine::ValueObject*>(data[LeaderboardHelper::kRankNotification].get());
    ASSERT_NE(nullptr, rank);
    EXPECT_EQ(2, rank->value.asInt());  // one stored score is better than 100
}

TEST_F(ServicesTest, RedeemCodesAreGrantedOnceOverHttp) {
    // The code is in the data folder before the server starts; item and amount come back joined as
    // "give:cocoa_500".
    ASSERT_EQ(0, command({"add-code", "ZILVO-500", "cocoa", "500"}));
    startServer(1);
    RedeemCodeHelper::sharedInstance()->submit("ZILVO-500");
    ASSERT_EQ(RedeemCodeResponse::REDEEM_SUCCESS, redeemAnswer(1));
    EXPECT_EQ("give:cocoa_500", redeemParams[0]);
    RedeemCodeHelper::sharedInstance()->submit("ZILVO-500");
    EXPECT_EQ(RedeemCodeResponse::REDEEM_ALREADY_USED, redeemAnswer(2));
    // The space and the two-byte UTF-8 letter cannot travel unencoded. REDEEM_ERROR_0001 shows
    // that the service received the request and answered it, as opposed to REDEEM_NETWORK_ERROR.
    RedeemCodeHelper::sharedInstance()->submit("NO SUCH CODE \xc3\xa9");
    EXPECT_EQ(RedeemCodeResponse::REDEEM_ERROR_0001, redeemAnswer(3));
}

TEST_F(ServicesTest, AnalyticsEnvelopeAndCountryReachTheService) {
    startServer(2);
    Nubrix::Analytics* analytics = Nubrix::Analytics::sharedInstance();  // asks for the country
    // The envelope is checked for the country further down, so submitting must wait until the
    // lookup has stored it.
    ASSERT_TRUE(pumpUntil(
        [] { return !engine::SettingsStore::shared().getString("nubrix_analytics_ip_geo").empty(); }));
    EXPECT_EQ("TH", engine::SettingsStore::shared().getString("nubrix_analytics_ip_geo"));
    // Quotes in the key and a line break in the value are characters JSON must escape, so this
    // checks that both survive the round trip.
    analytics->setString("screen \"shop\"", "line\nbreak");
    analytics->setInteger("wave", 7);
    analytics->submit();
    // The fixture listens for no analytics notification, so settle gives the request time to
    // finish before the server is asked what it kept.
    settle();
    EXPECT_FALSE(logged("analytics submit error"));
    auto kept = services_test::adminGet(*server, "/admin/analytics");
    ASSERT_EQ(200, kept.status);
    rapidjson::Document list;
    list.Parse(kept.body.c_str());
    ASSERT_TRUE(list.IsArray() && list.Size() == 1) << kept.body;
    // The kept request body is itself JSON held in a string, hence the second parse.
    std::string body = list[0]["body"].GetString();
    rapidjson::Document envelope;
    envelope.Parse(body.c_str());
    ASSERT_FALSE(envelope.HasParseError()) << body;
    EXPECT_STREQ("TH", envelope["country"].GetString());
    EXPECT_STREQ(kAppId, envelope["app"].GetString());
    EXPECT_STREQ("line\nbreak", envelope["data"]["screen \"shop\""].GetString());
    EXPECT_EQ(7, envelope["data"]["wave"].GetInt());
}

TEST_F(ServicesTest, PromotionBannerIsDownloadedAndShownOverHttps) {
    std::string picture = temp.path() + "/promo.png";
    // Binary mode keeps the image bytes unchanged, and the temporary stream closes with the
    // statement, before the command below reads the file.
    std::ofstream(picture, std::ios::binary)
        .write(reinterpret_cast<const char*>(NubrixImages::spinner),
               std::streamsize(NubrixImages::spinner_size));
    ASSERT_EQ(0, command({"add-promotion", "--image", picture, "--param", "open:news"}));
    startServer(3);
    Nubrix::NubrixEvent* layer = promotion();
    ASSERT_NE(nullptr, layer->getChildByTag(Nubrix::NubrixEvent::kBannerTag));
    EXPECT_EQ(0, closes);
    EXPECT_STREQ("open:news", layer->getParameter());
    std::string url = engine::SettingsStore::shared().getString("event-url");
    // A find result of 0 means that the address begins with this prefix.
    EXPECT_EQ(0u, url.find("http://" + address(3) + ":10000/banners/"));
    EXPECT_TRUE(engine::FileUtils::shared().isFileExist(Nubrix::NubrixEvent::cacheFileFor(url)));
}

// One test per kind of fault, each on its own address: every client gets its failure code, and the
// promotion layer closes instead of waiting.
namespace {
struct FaultCase {
    const char* kind;
    int leaderboard;  // the code every leaderboard request posts
    int redeem;
    const char* geoLine;  // what the country lookup logs
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of FaultCase; without
// it a failing case would print as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.kind;
}
}  // namespace

// The first half of the parameter is the address index, the second the fault and the results it
// should cause.
class ServicesFaultTest : public ServicesTest,
                          public ::testing::WithParamInterface<std::pair<int, FaultCase>> {};

TEST_P(ServicesFaultTest, EveryClientReportsTheFailure) {
    const auto& [index, c] = GetParam();
    startServer(index);
    // Far longer than the clients wait (3 s of silence in the stall test). (The read timeout counts from when
    // the average speed over the last seconds falls to nothing, so a request body sent just before keeps it
    // alive a few seconds.)
    auto stall = services_test::adminPost(*server, "/admin/stall", "ms=60000");
    ASSERT_EQ(200, stall.status);
    // With the fixture's 15 s, each stalled request would take five times as long to give up.
    if (std::string(c.kind) == "stall") engine::HttpClient::shared().setReadTimeout(3);
    // The faults must be in place before Analytics is first touched below, as creating it already
    // sends the country lookup.
    for (const char* endpoint :
         {"score", "highscore", "rank", "redeem", "events", "banner", "analytics", "geo"})
        fault(endpoint, c.kind);
    Nubrix::Analytics::sharedInstance()->setInteger("wave", 3);  // set-up asks for the country
    Nubrix::Analytics::sharedInstance()->submit();
    Outcome o = everyClient();
    // everyClient has waited for the leaderboard, redeem and promotion results, but the analytics
    // and country requests may still be open.
    settle();
    EXPECT_TRUE(logged(c.geoLine)) << c.kind;
    EXPECT_EQ("", engine::SettingsStore::shared().getString("nubrix_analytics_ip_geo")) << c.kind;
    // A 200 whatever its body is a delivered envelope; every other outcome is a failed one.
    EXPECT_EQ(std::string(c.kind) != "notjson", logged("analytics submit error")) << c.kind;
    EXPECT_EQ(c.leaderboard, o.score) << c.kind;
    EXPECT_EQ(c.leaderboard, o.highScore) << c.kind;
    EXPECT_EQ(c.leaderboard, o.rank) << c.kind;
    EXPECT_EQ(c.redeem, o.redeem) << c.kind;
    EXPECT_TRUE(o.promotionClosed) << c.kind;
    // A failed submission must not leave the helper with a device name, or it would count as
    // registered.
    EXPECT_STREQ("", board()->getDeviceName()) << c.kind;
}

// "notjson" is the odd one out: its reply arrives, so redeem reports a service error and the
// country lookup logs a JSON error. "status500" also brings a reply, which leaderboard requests
// report as a failed request, whereas stalled, oversized and cut-off replies count as network
// errors.
INSTANTIATE_TEST_SUITE_P(
    Faults, ServicesFaultTest,
    ::testing::Values(
        std::make_pair(10, FaultCase{"status500", NVCSResponse::NVCS_REQUEST_FAILED,
                                     RedeemCodeResponse::REDEEM_NETWORK_ERROR, "IP GEO error"}),
        std::make_pair(11, FaultCase{"stall", NVCSResponse::NVCS_NETWORK_ERROR,
                                     RedeemCodeResponse::REDEEM_NETWORK_ERROR, "IP GEO error"}),
        std::make_pair(12, FaultCase{"notjson", NVCSResponse::NVCS_REQUEST_FAILED,
                                     RedeemCodeResponse::REDEEM_ERROR_0001, "IP GEO json error"}),
        std::make_pair(13, FaultCase{"huge", NVCSResponse::NVCS_NETWORK_ERROR,
                                     RedeemCodeResponse::REDEEM_NETWORK_ERROR, "IP GEO error"}),
        std::make_pair(14, FaultCase{"close", NVCSResponse::NVCS_NETWORK_ERROR,
                                     RedeemCodeResponse::REDEEM_NETWORK_ERROR, "IP GEO error"})),
    [](const ::testing::TestParamInfo<std::pair<int, FaultCase>>& info) {
        // The kind becomes part of the test's name, so it has to be unique and made of letters,
        // digits or underscores.
        return std::string(info.param.second.kind);
    });

TEST_F(ServicesTest, NoServerAtTheAddressIsANetworkError) {
    // startServer is not called, so server stays null here and the helpers that talk to it must
    // not be used.
    ASSERT_TRUE(Nubrix::ServiceUrls::setHost(address(20)));  // nothing listens there
    Outcome o = everyClient();
    EXPECT_EQ(NVCSResponse::NVCS_NETWORK_ERROR, o.score);
    EXPECT_EQ(NVCSResponse::NVCS_NETWORK_ERROR, o.highScore);
    EXPECT_EQ(NVCSResponse::NVCS_NETWORK_ERROR, o.rank);
    EXPECT_EQ(RedeemCodeResponse::REDEEM_NETWORK_ERROR, o.redeem);
    EXPECT_TRUE(o.promotionClosed);
}

// The HTTPS services refuse to talk to a server whose certificate the client cannot trust for that address.
TEST_F(ServicesTest, UntrustedCertificatesAreRefused) {
    // Each case breaks a single condition. The first certificate names the right address but comes
    // from an authority the client does not know; the second comes from the trusted authority but
    // names another host and address.
    nettest::TestPki pki;
    nettest::CertificateFiles trusted = pki.makeAuthority("zilvo-client-test-ca");
    nettest::CertificateFiles stranger = pki.makeAuthority("stranger-ca");
    struct Case {
        const char* label;
        int index;
        nettest::CertificateFiles server;
    } cases[] = {
        {"signed by a CA nobody trusts", 21, pki.makeServer(stranger, "stranger", "IP:" + address(21))},
        {"made for another host", 22,
         pki.makeServer(trusted, "elsewhere", "DNS:elsewhere.test,IP:127.0.0.99")},
    };
    // This trust holds for both cases, because startServer leaves the CA setting alone when it is
    // given extra arguments.
    ASSERT_TRUE(engine::HttpClient::shared().setExtraCaFile(trusted.certificate));
    std::size_t n = 0;
    for (const Case& c : cases) {
        startServer(c.index, {"--cert", c.server.certificate, "--key", c.server.privateKey});
        // Each case adds one rank answer, so n selects the answer belonging to this case.
        ++n;
        board()->getRank("zilvoattack_lb", 1, true);
        EXPECT_EQ(NVCSResponse::NVCS_NETWORK_ERROR, answer(LeaderboardHelper::kRankNotification, n))
            << c.label;
        int before = closes;
        promotion();
        EXPECT_GT(closes, before) << c.label;
        // Both cases use the same data folder, so the first server is gone before the next one
        // starts.
        server.reset();
    }
}
