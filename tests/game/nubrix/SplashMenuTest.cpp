/*
 * Checks the splash screen's layout and timing, and the image data compiled into the game.
 * SplashRun sizes the director, subscribes to the end notification, then starts the scene; the
 * tests advance time by stepping the shared Director by hand, so no real time is waited for. Since
 * the Director and NotificationCenter are shared by the whole process, each test sets the sizes or
 * scale factor it depends on. The last test decodes the embedded pictures and checks their widths.
 */
#include <gtest/gtest.h>

#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/services/NotificationCenter.h"
#include "nubrix/EmbeddedImages.h"
#include "nubrix/SplashMenu.h"
#include "nubrix/Utils.h"

namespace {

// The observer is registered before the scene starts, so an end notification cannot be missed;
// endTime stays -1 until one arrives.
struct SplashRun {
    int ends = 0;
    double endTime = -1;
    SplashRun(float w, float h) {
        engine::Director& d = engine::Director::shared();
        d.setFrameSize(w, h);
        d.setDesignResolutionSize(w, h, engine::ResolutionPolicy::ExactFit);
        engine::NotificationCenter::shared().addObserver(this, Nubrix::SplashMenu::kEndNotification,
                                                         [this](engine::Ref*) {
                                                             ++ends;
                                                             endTime = engine::Director::shared().totalTime();
                                                         });
        d.runWithScene(Nubrix::SplashMenu::scene());
        // A zero-length step gives the director a frame without using up time, so the frame counts
        // in the tests start from 0 s.
        d.step(0);
    }
    // The callback captures this and writes to its fields, so it must be unregistered before the
    // object goes out of scope.
    ~SplashRun() { engine::NotificationCenter::shared().removeAllObservers(this); }
    engine::Node* layer() { return engine::Director::shared().getRunningScene()->getChildByTag(8); }
};

}  // namespace

TEST(SplashMenu, LandscapeLogosFillTheScreenAndEndAtFourSeconds) {
    SplashRun run(960, 640);
    engine::Node* layer = run.layer();
    ASSERT_NE(nullptr, layer);
    auto* first = dynamic_cast<engine::Sprite*>(layer->getChildByTag(10001));
    auto* second = dynamic_cast<engine::Sprite*>(layer->getChildByTag(10006));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(1, first->getLocalZOrder());
    EXPECT_EQ(0, second->getLocalZOrder());
    // The first logo is fitted by height and the second by width, so the two scales come from
    // different sides of the 960x640 screen.
    EXPECT_FLOAT_EQ(640.0f / first->getContentSize().height, first->getScaleX());
    EXPECT_FLOAT_EQ(960.0f / second->getContentSize().width, second->getScaleX());
    EXPECT_EQ(engine::Vec2(480, 640), first->getPosition());
    EXPECT_EQ(engine::Vec2(480, 320), second->getPosition());

    // 1 s in: the first logo is fully shown, the second hidden; 3 s in: the other way round.
    for (int i = 0; i < 60; ++i) engine::Director::shared().step(1.0f / 60);
    EXPECT_EQ(255, first->getOpacity());
    EXPECT_EQ(0, second->getOpacity());
    engine::Director::shared().dispatchTouchBegan(1, engine::Vec2(100, 100));  // touches change nothing
    engine::Director::shared().dispatchTouchEnded(1, engine::Vec2(100, 100));
    for (int i = 0; i < 120; ++i) engine::Director::shared().step(1.0f / 60);
    EXPECT_EQ(0, first->getOpacity());
    EXPECT_EQ(255, second->getOpacity());
    // 60 + 120 + 59 = 239 frames, about 3.98 s: one frame short of the end.
    for (int i = 0; i < 59; ++i) engine::Director::shared().step(1.0f / 60);
    EXPECT_EQ(0, run.ends);
    // Running on to about 5.98 s shows that the notification is posted once and not repeated.
    for (int i = 0; i < 120; ++i) engine::Director::shared().step(1.0f / 60);
    EXPECT_EQ(1, run.ends);
    // The end can only fall on a frame, so one and a half frames (0.025 s) of error are allowed.
    EXPECT_NEAR(4.0, run.endTime, 1.5 / 60);
}

TEST(SplashMenu, PortraitLogosAreLaidOutFor287Units) {
    SplashRun run(640, 960);
    engine::Node* layer = run.layer();
    ASSERT_NE(nullptr, layer);
    EXPECT_FLOAT_EQ(640.0f / 287.0f, layer->getChildByTag(10001)->getScaleX());
    EXPECT_FLOAT_EQ(640.0f / 287.0f, layer->getChildByTag(10006)->getScaleX());
    EXPECT_EQ(engine::Vec2(320, 480), Nubrix::Utils::getVisibleCenter());
}

TEST(EmbeddedImages, EveryPictureDecodes) {
    struct Image {
        const unsigned char* data;
        std::size_t size;
        float width;
    } images[] = {
        {NubrixImages::studio_portrait, NubrixImages::studio_portrait_size, 287},
        {NubrixImages::publisher_portrait, NubrixImages::publisher_portrait_size, 287},
        {NubrixImages::close_normal, NubrixImages::close_normal_size, 64},
        {NubrixImages::close_pressed, NubrixImages::close_pressed_size, 64},
        {NubrixImages::spinner, NubrixImages::spinner_size, 64},
    };
    // The expected widths are in pixels, and a factor of 1 makes content size equal to them.
    engine::Director::shared().setContentScaleFactor(1.0f);
    for (const Image& i : images) {
        engine::Ptr<engine::Sprite> s = Nubrix::Utils::createSpriteFromData(i.data, static_cast<int>(i.size));
        ASSERT_TRUE(s);
        EXPECT_FLOAT_EQ(i.width, s->getContentSize().width);
    }
    // Bytes that form no picture must give a null pointer instead of a sprite.
    const unsigned char junk[] = {1, 2, 3, 4};
    EXPECT_FALSE(Nubrix::Utils::createSpriteFromData(junk, 4));
}
