/*
 * These tests check how the Pokkt listener turns video-ad events into the game's own
 * notifications. init() registers the listener with the shared ad manager; a test then dispatches
 * events or plays a simulated video, and a Posts object collects what comes out. Manager and
 * listener outlive a single test, so a test that needs a new registration resets the manager and
 * clears inst before calling init().
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "engine/services/NotificationCenter.h"
#include "nubrix/PokktListener.h"
#include "videoads/PokktManager.h"

namespace {

// Records each post as "coin=<value>" or "video".
struct Posts {
    std::vector<std::string> seen;
    Posts() {
        const std::pair<const char*, std::string> labelled[] = {
            {Nubrix::PokktListener::kCoinNotification, "coin"},
            {Nubrix::PokktListener::kVideoDoneNotification, "video"}};
        for (const auto& [name, label] : labelled) {
            // The label is copied by an init-capture, because a structured binding cannot be
            // captured directly before C++20.
            engine::NotificationCenter::shared().addObserver(
                this, name, [this, label = label](engine::Ref* o) {
                    // A post without a value object is recorded as its bare label, as for a
                    // finished video.
                    auto* v = dynamic_cast<engine::ValueObject*>(o);
                    seen.push_back(label + (v ? "=" + v->value.asString() : ""));
                });
        }
    }
    // The observers hold this pointer, and a Posts object may live for just one case.
    ~Posts() { engine::NotificationCenter::shared().removeAllObservers(this); }
};

}  // namespace

TEST(PokktListener, InitRegistersOnceAndSwitchesCaching) {
    videoads::PokktManager& pokkt = videoads::PokktManager::shared();
    pokkt.reset();
    Nubrix::PokktListener::init();
    ASSERT_TRUE(Nubrix::PokktListener::inst);
    for (const char* e : {"coinResponse", "coinResponseWithTrId", "videoGratified"})
        EXPECT_EQ(1u, pokkt.listenerCount(e)) << e;
    EXPECT_TRUE(pokkt.autoCaching());
    EXPECT_EQ(1, pokkt.cachingStarts());
    EXPECT_FALSE(pokkt.skipEnabled());
    EXPECT_FALSE(pokkt.debug());
    // A second call must change nothing; a doubled registration would handle each event twice.
    Nubrix::PokktListener::init();
    EXPECT_EQ(1u, pokkt.listenerCount("videoGratified"));
    EXPECT_EQ(1, pokkt.cachingStarts());
}

TEST(PokktListener, CoinTextsWithTransactionIds) {
    videoads::PokktManager::shared().reset();
    // While inst is set, init() does nothing, and the freshly reset manager would stay without
    // listeners.
    Nubrix::PokktListener::inst = nullptr;
    Nubrix::PokktListener::init();
    // The text is an amount and a transaction id separated by commas. Empty pieces are skipped, so
    // ",,7,,tr" reads as 7 and tr, and "12x" counts as 12. A negative amount or an absent id posts
    // nothing.
    struct Case {
        const char* text;
        std::vector<std::string> posts;
    } cases[] = {
        {"25,abc", {"coin=25"}}, {"-1,abc", {}},          {"25", {}}, {"", {}},
        {",,7,,tr", {"coin=7"}}, {"12x,tr", {"coin=12"}},
    };
    for (const Case& c : cases) {
        Posts posts;
        videoads::PokktManager::shared().dispatch("coinResponseWithTrId", c.text);
        EXPECT_EQ(c.posts, posts.seen) << c.text;
    }
}

TEST(PokktListener, AWatchedVideoPostsVideoDoneOnce) {
    videoads::PokktManager& pokkt = videoads::PokktManager::shared();
    pokkt.reset();
    Nubrix::PokktListener::inst = nullptr;
    Nubrix::PokktListener::init();
    pokkt.setVideoSeconds(1.0f);
    Posts posts;
    ASSERT_TRUE(pokkt.showVideo("qx_name"));
    EXPECT_FALSE(pokkt.isVideoAvailable());
    pokkt.closeVideo();  // skipping is off: the video plays on
    // 59 steps of 1/60 s stop just short of the one-second video. The next step of 2/60 s goes
    // clearly past its end, so rounding cannot decide the result.
    for (int i = 0; i < 59; ++i) pokkt.advance(1.0f / 60);
    EXPECT_TRUE(posts.seen.empty());
    pokkt.advance(2.0f / 60);
    EXPECT_EQ(std::vector<std::string>{"video"}, posts.seen);
    EXPECT_FALSE(pokkt.playing());
    pokkt.setAvailable(false);
    EXPECT_FALSE(pokkt.showVideo("qx_name"));
    // The event's text is ignored, and an event without a played video still posts.
    pokkt.dispatch("videoGratified", "anything at all");
    EXPECT_EQ((std::vector<std::string>{"video", "video"}), posts.seen);
}
