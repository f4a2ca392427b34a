// Loadable modules: where they are looked for, and the hold that keeps their loads behind the first frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/Modules.h"

namespace {

using namespace engine;

TEST(Modules, AreLookedForBesideThisBinaryAndMissingOnesSayWhy) {
    const std::string path = modules::besideThisBinary("libzilvo_none.so");
    EXPECT_EQ(path.rfind('/'), path.size() - std::string("/libzilvo_none.so").size());
    EXPECT_EQ(path.find("tests/engine/core/"),
              path.size() - std::string("tests/engine/core/libzilvo_none.so").size())
        << path;
    std::string reason;
    EXPECT_EQ(modules::openEntry("libzilvo_none.so", "entry", &reason), nullptr);
    EXPECT_NE(reason.find("libzilvo_none.so"), std::string::npos) << reason;
}

// The hold is the process's: held once, released for good by the first step after the first frame.
TEST(Modules, LoadsWaitForTheFirstFrameAndNeverAfterIt) {
    modules::holdUntilFirstFrame();
    std::atomic<bool> done{false};
    std::thread worker([&done] {
        modules::waitWhileHeld();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(done) << "a load went ahead of the first frame";
    modules::frameStepped();
    modules::firstFrameDrawn();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(done) << "a load went ahead of what follows the first frame before the next step";
    modules::frameStepped();
    worker.join();
    EXPECT_TRUE(done);

    // Once a frame is drawn, a hold asked for later holds nothing.
    modules::holdUntilFirstFrame();
    const auto start = std::chrono::steady_clock::now();
    modules::waitWhileHeld();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(modules::kLongestHoldMs));
}

// A session that runs faster than the clock lets the held loads go and waits until each load begun has ended.
TEST(Modules, FinishingTheLoadsLetsTheHeldOnesGoAndWaitsForThem) {
    modules::holdUntilFirstFrame();
    std::atomic<bool> opened{false};
    modules::beginLoad();
    std::thread worker([&opened] {
        const auto start = std::chrono::steady_clock::now();
        modules::waitWhileHeld();
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  std::chrono::milliseconds(modules::kLongestHoldMs))
            << "the held load was not let go";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        opened = true;
        modules::endLoad();
    });
    modules::finishLoads();
    EXPECT_TRUE(opened) << "returned before the load had ended";
    worker.join();
}

// What the stop does, in a process of its own (the stop is for good): 0 when a load still held gave up, one
// opening a module was waited for, and a later one opens nothing.
int stopTheLoads() {
    modules::holdUntilFirstFrame();
    std::atomic<bool> opened{false};
    std::atomic<bool> gaveUp{false};
    modules::beginLoad();
    std::thread underWay([&opened] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        opened = true;
        modules::endLoad();
    });
    modules::beginLoad();
    std::thread held([&gaveUp] {
        gaveUp = !modules::waitWhileHeld();
        modules::endLoad();
    });
    modules::stopLoads();
    const bool openedAtStop = opened;
    const bool later = modules::waitWhileHeld();
    underWay.join();
    held.join();
    return openedAtStop && gaveUp && !later ? 0 : 1;
}

TEST(Modules, StoppingTheLoadsWaitsForTheOneUnderWayAndTheOthersGiveUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(stopTheLoads()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
