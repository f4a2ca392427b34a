/*
 * Sets values on the shared Analytics object, submits them to a loopback HTTP service and checks
 * the posted envelope, the log lines, the stored country code and the property-list file. Where
 * the country matters, a test either stores the code beforehand, lets the service answer the
 * lookup, or hands a reply straight to the completion handler. After a submission, settle() has to
 * run before the recorded requests are read, because sending is asynchronous. A fixed clock lets a
 * whole body be compared as text.
 */
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "engine/services/Clock.h"
#include "engine/services/PropertyList.h"
#include "nubrix/Analytics.h"

using Nubrix::Analytics;

namespace {

class AnalyticsTest : public clienttest::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        // Both addresses must be in place before a test first calls sharedInstance(), since set-up
        // may itself send requests: a country lookup, or values left by an earlier run.
        Nubrix::ServiceUrls::setUrl(Nubrix::ServiceUrls::Service::Analytics, service.base() + "/analytics");
        Nubrix::ServiceUrls::setUrl(Nubrix::ServiceUrls::Service::IpGeo, service.base() + "/json");
        // Pins "ts" to 1700000000; with a running clock the exact comparison of bodies would fail.
        engine::Clock::install(std::make_shared<engine::ManualClock>(1700000000));
    }
    void TearDown() override {
        engine::Clock::install(nullptr);
        ClientTest::TearDown();
    }
    // Keeps only the envelopes, in order of arrival, so that a lookup on /json does not disturb
    // the counts. The result is a snapshot: call it again after another submission.
    std::vector<clienttest::Seen> envelopes() const {
        std::vector<clienttest::Seen> out;
        for (const auto& s : service.seen())
            if (s.path == "/analytics") out.push_back(s);
        return out;
    }
    // Text after the closing brace is a parse error and a bare array or number is refused, so true
    // means that the whole text is one JSON object.
    static bool validJson(const std::string& text) {
        rapidjson::Document d;
        d.Parse(text.c_str(), text.size());
        return !d.HasParseError() && d.IsObject();
    }
};

}  // namespace

TEST_F(AnalyticsTest, EnvelopeListsValuesInTheOrderTheyWereLastSetAsValidJson) {
    engine::SettingsStore::shared().setString("nubrix_analytics_ip_geo", "TH");
    Analytics* analytics = Analytics::sharedInstance();
    analytics->setString("a", "x");
    analytics->setInteger("b", 3);
    // Setting "a" again moves it behind "b" instead of updating it in place, which is why the
    // expected data starts with b, a.
    analytics->setString("a", "y");
    analytics->setDouble("c", 0.1);
    analytics->setDouble("d", 1000000);
    analytics->setString("say \"hi\"", "line\nbreak\\");
    // JSON has no spelling for NaN, so null is expected in its place.
    analytics->setDouble("e", std::numeric_limits<double>::quiet_NaN());
    analytics->submit();
    settle();
    auto sent = envelopes();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("POST", sent[0].method);
    // In these raw strings \n is a backslash and an n, the escaped form in the body, not a line
    // break. The device is "--" because no serverpush_dev_id is stored.
    EXPECT_EQ(
        R"({ "device" : "--", "platform" : "android", "country" : "TH", "app" : "com.brightmoor.nubrix.zilvoattack", )"
        R"("ts" : 1700000000, "data" : { "b" : 3, "a" : "y", "c" : 0.1, "d" : 1e+06, )"
        R"("say \"hi\"" : "line\nbreak\\", "e" : null } })",
        sent[0].body);
    EXPECT_TRUE(validJson(sent[0].body));
    EXPECT_TRUE(logged("analytics data : { \"device\""));

    // Values stay: the next submission carries them all again.
    analytics->resume();
    settle();
    EXPECT_TRUE(logged("analytics resume and submit"));
    ASSERT_EQ(2u, envelopes().size());
    EXPECT_EQ(sent[0].body, envelopes()[1].body);
}

TEST_F(AnalyticsTest, NothingIsSentWithoutValuesOrWithoutAnAppId) {
    engine::SettingsStore::shared().setString("nubrix_analytics_ip_geo", "TH");
    Analytics::sharedInstance()->submit();
    settle();
    EXPECT_TRUE(envelopes().empty());

    // The id is emptied after a first submit(), so this passes only if it is read again for the
    // next one.
    hostStandIn->bundleId = "";
    Analytics::sharedInstance()->setInteger("k", 1);
    Analytics::sharedInstance()->submit();
    settle();
    EXPECT_TRUE(envelopes().empty());
    EXPECT_TRUE(logged("analytics appid or deviceid null return () (--)"));
}

// Past 1,023 characters whole values are left out; what is sent is valid JSON whose every value is whole.
TEST_F(AnalyticsTest, AnOverlongEnvelopeLeavesWholeValuesOut) {
    engine::SettingsStore::shared().setString("nubrix_analytics_ip_geo", "TH");
    engine::SettingsStore::shared().setString("serverpush_dev_id", "device-1");
    Analytics* analytics = Analytics::sharedInstance();
    // Thirty values of 40 characters are 1,200 characters before keys and punctuation, so they
    // cannot all fit in 1,023.
    for (int i = 0; i < 30; ++i)
        analytics->setString("key" + std::to_string(i), std::string(40, char('a' + i % 26)));
    analytics->submit();
    settle();
    auto sent = envelopes();
    ASSERT_EQ(1u, sent.size());
    const std::string& body = sent[0].body;
    EXPECT_LE(body.size(), Analytics::kMaxEnvelope);
    ASSERT_TRUE(validJson(body)) << body;
    rapidjson::Document d;
    d.Parse(body.c_str());
    const auto& data = d["data"];
    EXPECT_GT(data.MemberCount(), 0u);
    EXPECT_LT(data.MemberCount(), 30u);
    // A value cut in the middle would be shorter than 40.
    for (auto it = data.MemberBegin(); it != data.MemberEnd(); ++it)
        EXPECT_EQ(40u, it->value.GetStringLength()) << it->name.GetString();
    EXPECT_STREQ("device-1", d["device"].GetString());
    EXPECT_TRUE(logged("values left out to keep the envelope within 1023 characters"));
}

TEST_F(AnalyticsTest, CountryIsLookedUpOnceAndStored) {
    // The reply must be set before sharedInstance(), whose set-up starts the lookup.
    service.reply("/json", 200, R"({"status":"success","countryCode":"TH","query":"127.0.0.1"})");
    Analytics* analytics = Analytics::sharedInstance();
    // The lookup is still in flight when the first values go out: no country yet.
    analytics->setInteger("k", 1);
    analytics->submit();
    settle();
    EXPECT_EQ("TH", engine::SettingsStore::shared().getString("nubrix_analytics_ip_geo"));
    // A clean store shows that the code was written out, not just held in memory.
    EXPECT_FALSE(engine::SettingsStore::shared().isDirty());
    EXPECT_TRUE(logged("countryCode 2 TH"));
    auto sent = envelopes();
    ASSERT_EQ(1u, sent.size());
    // The body was built in submit(), before settle() delivered the country.
    EXPECT_NE(std::string::npos, sent[0].body.find(R"("country" : "")"));
    analytics->submit();
    settle();
    EXPECT_NE(std::string::npos, envelopes().back().body.find(R"("country" : "TH")"));
    int lookups = 0;
    for (const auto& s : service.seen()) lookups += s.path == "/json";
    EXPECT_EQ(1, lookups);
}

TEST_F(AnalyticsTest, FailedLookupsLeaveTheCountryEmpty) {
    struct Case {
        int status;
        const char* body;
        const char* line;
    } cases[] = {{500, "{}", "IP GEO error"},
                 {200, "<html/>", "IP GEO json error"},
                 {200, R"({"status":"fail"})", "IP GEO json error"},
                 {-1, "", "IP GEO error"}};
    for (const Case& c : cases) {
        // Two cases expect the same line, so without clearing, the second could pass on the first
        // one's log.
        lines.clear();
        engine::HttpResponse response;
        response.status = c.status;
        response.body.assign(c.body, c.body + std::strlen(c.body));
        engine::SettingsStore::shared().setString("nubrix_analytics_ip_geo", "");
        Nubrix::ServiceUrls::setUrl(Nubrix::ServiceUrls::Service::IpGeo, "http://127.0.0.1:1/json");
        Analytics::sharedInstance()->onHttpRequestIpGeoCompleted(&engine::HttpClient::shared(), response);
        EXPECT_EQ("", engine::SettingsStore::shared().getString("nubrix_analytics_ip_geo")) << c.body;
        // Compares whole lines, unlike logged(), which accepts a substring.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.body;
    }
}

TEST_F(AnalyticsTest, PausedValuesAreSentAgainAtTheNextStart) {
    engine::SettingsStore::shared().setString("nubrix_analytics_ip_geo", "TH");
    engine::ValueDict left;
    left.set("level", engine::Value(4));
    left.set("hero", engine::Value("02"));
    left.set("ratio", engine::Value(0.5));
    left.set("list", engine::Value(engine::ValueArray{engine::Value(1)}));  // not a value the module keeps
    // Written before the first sharedInstance() call, because the file is read during set-up.
    ASSERT_TRUE(engine::plist::writeFile(engine::Value(left),
                                         engine::FileUtils::shared().getWritablePath() + "nubrix_analytics"));
    Analytics* analytics = Analytics::sharedInstance();  // set-up submits what the file held
    settle();
    auto sent = envelopes();
    ASSERT_EQ(1u, sent.size());
    EXPECT_NE(std::string::npos,
              sent[0].body.find(R"("data" : { "level" : 4, "hero" : "02", "ratio" : 0.5 })"));

    analytics->setInteger("wave", 9);
    analytics->pause();
    engine::Value stored =
        engine::plist::readFile(engine::FileUtils::shared().getWritablePath() + "nubrix_analytics");
    // The types must survive the file: an integer stays an integer, and "02" stays text, as a
    // number would lose its zero.
    EXPECT_EQ(9, stored["wave"].asInt());
    EXPECT_TRUE(stored["wave"].isInteger());
    EXPECT_TRUE(stored["ratio"].isReal());
    EXPECT_EQ("02", stored["hero"].asString());
}
