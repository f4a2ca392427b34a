/*
 * Writes a host.conf into a temporary folder, installs the desktop platform from it and checks
 * what the process-wide store and video manager then report. install() empties the captured log
 * before installing, so loggedAbout() finds just what the latest installation logged. The store
 * and the log sink outlive a test, so TearDown detaches what the test attached to them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/platform/DesktopPlatform.h"
#include "engine/core/Log.h"
#include "host/DesktopHost.h"
#include "storekit/Market.h"
#include "storekit/Store.h"
#include "videoads/PokktManager.h"

namespace {

class DesktopPlatform : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zilvo-platform-XXXXXX";
        dir = mkdtemp(pattern);
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        // The sink holds this fixture's address, so it must go before the fixture is destroyed.
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
        storekit::Store::shared().setMarket(nullptr);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    void install(const std::string& hostFile) {
        std::ofstream(dir + "/host.conf") << hostFile;
        lines.clear();
        desktop::installDesktopPlatform(dir, "", false);
    }
    bool loggedAbout(const std::string& fragment) const {
        for (const std::string& line : lines)
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    }
    std::string dir;
    std::vector<std::string> lines;
};

TEST_F(DesktopPlatform, TheHostFileChoosesTheMarketsAnswerAndTheVideos) {
    install("market.purchase = cancel\nvideo.available = false\nvideo.seconds = 12.5\n");
    auto* market = dynamic_cast<storekit::DesktopMarket*>(&storekit::Store::shared().market());
    ASSERT_NE(market, nullptr);
    EXPECT_EQ(market->outcome(), storekit::MarketOutcome::Kind::Cancelled);
    EXPECT_FALSE(videoads::PokktManager::shared().isVideoAvailable());
    EXPECT_FLOAT_EQ(videoads::PokktManager::shared().videoSeconds(), 12.5f);
    EXPECT_FALSE(loggedAbout("video.seconds"));

    // A second install in the same process shows that values left out of the file return to their
    // defaults instead of keeping those of the first.
    install("");
    market = dynamic_cast<storekit::DesktopMarket*>(&storekit::Store::shared().market());
    ASSERT_NE(market, nullptr);
    EXPECT_EQ(market->outcome(), storekit::MarketOutcome::Kind::Completed);
    EXPECT_TRUE(videoads::PokktManager::shared().isVideoAvailable());
    EXPECT_FLOAT_EQ(videoads::PokktManager::shared().videoSeconds(), 3.0f);
}

TEST_F(DesktopPlatform, AVideoLengthThatIsNotAFewSecondsIsLoggedAndGivesThree) {
    // Covers words, zero, a negative, too long a time, a trailing unit, non-finite values and
    // 1e40, which is beyond a float's range.
    for (const char* bad : {"soon", "0", "-4", "600", "5s", "nan", "inf", "1e40"}) {
        install(std::string("video.seconds = ") + bad + "\n");
        EXPECT_FLOAT_EQ(videoads::PokktManager::shared().videoSeconds(), 3.0f) << bad;
        EXPECT_TRUE(loggedAbout("video.seconds")) << bad;
    }
}

}  // namespace
