// Requests outlive the scenes that made them: each holds its target until the answer is delivered, so no
// completion reaches a destroyed owner, and quitting with answers outstanding is clean (run under ASan).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ClientFixture.h"
#include "engine/scene/Scene.h"
#include "nubrix/Analytics.h"
#include "nubrix/LeaderboardHelper.h"
#include "nubrix/NubrixEvent.h"
#include "nubrix/RedeemCodeHelper.h"

namespace {

class LifetimeTest : public clienttest::ClientTest {
  protected:
    void pointEveryServiceAt(const std::string& base) {
        using S = Nubrix::ServiceUrls::Service;
        Nubrix::ServiceUrls::setUrl(S::Leaderboard, base + "/leaderboard");
        Nubrix::ServiceUrls::setUrl(S::Redeem, base + "/ziredivizad/redeem.php");
        Nubrix::ServiceUrls::setUrl(S::Events, base + "/ziredivizad/events.php");
        Nubrix::ServiceUrls::setUrl(S::Analytics, base + "/analytics");
        Nubrix::ServiceUrls::setUrl(S::IpGeo, base + "/json");
    }
    // One request of every client, and the promotion layer's, on their way.
    void sendEverything() {
        hostStandIn->strings["RedeemCodeVersion"] = "1";
        engine::Director::shared().runWithScene(Nubrix::NubrixEvent::scene());
        engine::Director::shared().step(0);  // the layer enters and asks for its promotions
        Nubrix::LeaderboardHelper* board =
            Nubrix::LeaderboardHelper::sharedHelper("com.brightmoor.zilvoattack");
        board->submitScore("lb", 1, "Ann", nullptr, true);
        board->getHighScore("lb", 5, true, nullptr);
        board->getRank("lb", 1, true);
        Nubrix::RedeemCodeHelper::sharedInstance()->submit("CODE");
        Nubrix::Analytics::sharedInstance()->setInteger("k", 1);  // set-up asks for the country
        Nubrix::Analytics::sharedInstance()->submit();
    }
};

}  // namespace

TEST_F(LifetimeTest, AnswersAfterTheSceneWasReplacedReachALiveLayer) {
    service.reply("/ziredivizad/events.php", 200,
                  R"([{"image":")" + service.base() + R"(/banners/none.png"},{"param":"set:music"}])");
    pointEveryServiceAt(service.base());
    int settings = 0;
    engine::NotificationCenter::shared().addObserver(this, Nubrix::NubrixEvent::kSetNotification,
                                                     [&](engine::Ref*) { ++settings; });
    sendEverything();
    engine::Director::shared().replaceScene(engine::Scene::create());
    for (int i = 0; i < 3; ++i) engine::Director::shared().step(1.0f / 60);  // the old scene is gone
    settle();
    settle();                              // the banner download the first answer started
    EXPECT_EQ(1, settings);                // the replaced layer still handled its answer
    EXPECT_EQ(8u, service.seen().size());  // seven requests and the banner download
    engine::Director::shared().resetForTests();
}

TEST(LifetimeExitTest, QuittingWithEveryRequestInFlightIsClean) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct Child : LifetimeTest {
                void TestBody() override {}
                void run() {
                    SetUp();
                    nettest::RawSocket stalled(true);  // accepts into the backlog, never answers
                    pointEveryServiceAt("http://127.0.0.1:" + std::to_string(stalled.port()));
                    sendEverything();
                    engine::Director::shared().replaceScene(engine::Scene::create());
                    engine::Director::shared().step(1.0f / 60);
                    engine::Director::shared().step(1.0f / 60);
                    const bool allOut = engine::HttpClient::shared().pending() == 7;  // all seven still out
                    // The exit skips TearDown: the child removes its own folder.
                    engine::SettingsStore::shared().close();
                    std::error_code ignored;
                    std::filesystem::remove_all(folder, ignored);
                    std::exit(allOut ? 0 : 3);
                }
            } child;
            child.run();
        },
        ::testing::ExitedWithCode(0), "");
}
