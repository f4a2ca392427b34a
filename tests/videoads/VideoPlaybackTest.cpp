/*
 * Plays videos through the shared PokktManager and checks which events its listeners get, and in
 * what order. One test lets the Director's clock run a video to its end with the overlay in the
 * scene; the other closes a video early, without stepping a clock. The manager outlives each test,
 * so both reset it first and last; the callbacks refer to local variables and must not fire after
 * the test returns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "videoads/PokktManager.h"
#include "videoads/VideoOverlay.h"

TEST(VideoPlayback, TheDirectorsClockPlaysTheVideoWithItsOverlayThenRewards) {
    videoads::PokktManager& pokkt = videoads::PokktManager::shared();
    pokkt.reset();
    pokkt.setVideoSeconds(2.0f);
    pokkt.setPresenter(std::make_shared<videoads::OverlayPresenter>());
    std::vector<std::string> events;
    // Only its address matters: it identifies the owner of the listeners.
    int target;
    for (const char* e : {"videoDisplayed", "videoGratified", "videoClosed"})
        pokkt.registerListener(
            e, &target, [&events, e](const std::string& p) { events.push_back(std::string(e) + ":" + p); });

    engine::Director& director = engine::Director::shared();
    director.setFrameSize(1024, 800);
    director.setDesignResolutionSize(1024, 800, engine::ResolutionPolicy::FixedWidth);
    director.runWithScene(engine::Scene::create());
    director.step(0);
    videoads::attachToDirector();
    videoads::attachToDirector();  // once is enough; a second clock would play videos twice as fast

    std::size_t children = director.getRunningScene()->getChildren().size();
    ASSERT_TRUE(pokkt.showVideo("qx_name"));
    EXPECT_EQ(children + 1, director.getRunningScene()->getChildren().size());
    // 110 steps make about 1.83 s of the 2 s video, and the next 20 bring it to about 2.17 s. A
    // clock attached twice would have reached 3.67 s by the first check and failed it.
    for (int i = 0; i < 110; ++i) director.step(1.0f / 60);
    EXPECT_TRUE(pokkt.playing());
    for (int i = 0; i < 20; ++i) director.step(1.0f / 60);
    EXPECT_FALSE(pokkt.playing());
    EXPECT_EQ(
        (std::vector<std::string>{"videoDisplayed:qx_name", "videoGratified:50", "videoClosed:qx_name"}),
        events);
    // The overlay may outlast the video's last frame, so one more step, with no time passing,
    // comes before the children are counted.
    director.step(0);
    EXPECT_EQ(children, director.getRunningScene()->getChildren().size());
    pokkt.reset();
}

TEST(VideoPlayback, ListenersByEventNameAndEarlyClose) {
    videoads::PokktManager& pokkt = videoads::PokktManager::shared();
    pokkt.reset();
    std::vector<std::string> events;
    int a, b;
    // Registering the same event and target again replaces the earlier callback, so the count is 2
    // and "a-old" never shows up.
    pokkt.registerListener("videoGratified", &a, [&](const std::string&) { events.push_back("a-old"); });
    pokkt.registerListener("videoGratified", &a, [&](const std::string&) { events.push_back("a"); });
    pokkt.registerListener("videoGratified", &b, [&](const std::string&) { events.push_back("b"); });
    pokkt.registerListener("videoClosed", &b, [&](const std::string&) { events.push_back("closed"); });
    EXPECT_EQ(2u, pokkt.listenerCount("videoGratified"));
    ASSERT_TRUE(pokkt.showVideo("qx_name"));
    pokkt.closeVideo();  // skipping is allowed by default: closed early, no reward
    EXPECT_EQ(std::vector<std::string>{"closed"}, events);
    // This drops b's listeners for both events, so the dispatch below reaches only a.
    pokkt.unregisterListeners(&b);
    pokkt.dispatch("videoGratified", "1");
    EXPECT_EQ((std::vector<std::string>{"closed", "a"}), events);
    pokkt.reset();
}
