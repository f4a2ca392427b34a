#include <gtest/gtest.h>

#include "NodesTestSupport.h"
#include "engine/nodes/Animate.h"
#include "engine/nodes/AnimationCache.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"

using namespace engine;
using nodestest::LogRecorder;

namespace {

const char* kAnimations = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>animations</key>
  <dict>
    <key>walk</key>
    <dict>
      <key>frames</key>
      <array>
        <dict><key>spriteframe</key><string>f1.png</string><key>delayUnits</key><integer>1</integer></dict>
        <dict><key>spriteframe</key><string>f2.png</string><key>delayUnits</key><integer>2</integer></dict>
        <dict><key>spriteframe</key><string>nope.png</string><key>delayUnits</key><integer>1</integer></dict>
        <dict><key>spriteframe</key><string>f3.png</string><key>delayUnits</key><real>1</real></dict>
      </array>
      <key>delayPerUnit</key><real>0.1</real>
      <key>loops</key><integer>2</integer>
    </dict>
    <key>blink</key>
    <dict>
      <key>frames</key>
      <array>
        <dict><key>spriteframe</key><string>f1.png</string><key>delayUnits</key><integer>1</integer></dict>
        <dict><key>spriteframe</key><string>f3.png</string><key>delayUnits</key><integer>1</integer></dict>
      </array>
      <key>delayPerUnit</key><real>0.25</real>
      <key>restoreOriginalFrame</key><true/>
    </dict>
    <key>empty</key>
    <dict><key>frames</key><array/><key>delayPerUnit</key><real>0.1</real></dict>
  </dict>
  <key>properties</key>
  <dict><key>format</key><integer>2</integer></dict>
</dict>
</plist>
)";

const char* kFormat1 = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>animations</key>
  <dict>
    <key>spin</key>
    <dict>
      <key>frames</key><array><string>f3.png</string><string>f2.png</string></array>
      <key>delay</key><real>0.5</real>
    </dict>
  </dict>
</dict>
</plist>
)";

class AnimationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene_ = nodestest::runEmptyScene();
        dir_ = nodestest::makeResourceDir("animations");
        SpriteFrameCache::shared().removeSpriteFrames();
        AnimationCache::shared().removeAll();
        Ptr<Texture> texture = Texture::createWithPixels(std::vector<uint8_t>(40 * 10 * 4, 255), 40, 10, 1);
        int x = 0;
        for (const char* name : {"base.png", "f1.png", "f2.png", "f3.png"}) {
            SpriteFrameCache::shared().addSpriteFrame(SpriteFrame::create(texture, Rect(float(x), 0, 10, 10)),
                                                      name);
            x += 10;
        }
        nodestest::writeFile(dir_ + "animation.plist", kAnimations);
        nodestest::writeFile(dir_ + "old.plist", kFormat1);
    }
    void TearDown() override {
        nodestest::removeResourceDir(dir_);
        Director::shared().resetForTests();
        SpriteFrameCache::shared().removeSpriteFrames();
        AnimationCache::shared().removeAll();
    }
    Ptr<Sprite> runningSprite() {
        Ptr<Sprite> sprite = Sprite::createWithSpriteFrameName("base.png");
        scene_->addChild(sprite);
        return sprite;
    }
    Scene* scene_ = nullptr;
    std::string dir_;
};

}  // namespace

TEST_F(AnimationTest, CacheReadsBothFormatsAndSkipsWhatIsMissing) {
    LogRecorder log;
    EXPECT_EQ(AnimationCache::shared().addAnimationsWithFile("animation.plist"), 2);  // "empty" has no frames
    EXPECT_EQ(log.count("nope.png"), 1);
    EXPECT_EQ(log.count("empty"), 1);
    Ptr<Animation> walk = AnimationCache::shared().getAnimation("walk");
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->frameCount(), 3u);
    EXPECT_FLOAT_EQ(walk->totalDelayUnits(), 4);
    EXPECT_FLOAT_EQ(walk->delayPerUnit(), 0.1f);
    EXPECT_EQ(walk->loops(), 2);
    EXPECT_FALSE(walk->restoreOriginalFrame());
    EXPECT_TRUE(AnimationCache::shared().getAnimation("blink")->restoreOriginalFrame());

    EXPECT_EQ(AnimationCache::shared().addAnimationsWithFile("old.plist"), 1);
    Ptr<Animation> spin = AnimationCache::shared().getAnimation("spin");
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->frames()[0]->spriteFrame()->name(), "f3.png");
    EXPECT_FLOAT_EQ(spin->duration(), 1.0f);

    log.clear();
    EXPECT_FALSE(AnimationCache::shared().getAnimation("fly"));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"animation fly not found"});
    log.clear();
    EXPECT_EQ(AnimationCache::shared().addAnimationsWithFile("absent.plist"), 0);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(AnimationTest, AnimateShowsEachFrameForItsDelayUnitsAndLoops) {
    LogRecorder quiet;
    ASSERT_EQ(AnimationCache::shared().addAnimationsWithFile("animation.plist"), 2);
    Ptr<Sprite> sprite = runningSprite();
    Ptr<Animate> animate = Animate::create(AnimationCache::shared().getAnimation("walk"));
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);  // 4 units x 0.1 s x 2 loops
    sprite->runAction(animate);

    // One loop: f1 for 0.1 s, f2 for 0.2 s, f3 for 0.1 s; sampled between the frame changes.
    const char* expected[] = {"f1.png", "f2.png", "f2.png", "f3.png", "f1.png", "f2.png", "f2.png", "f3.png"};
    Director::shared().step(0.05f);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(sprite->getDisplayFrameName(), expected[i]) << "at " << 0.05 + 0.1 * i << " s";
        Director::shared().step(0.1f);
    }
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    EXPECT_EQ(sprite->getDisplayFrameName(), "f3.png");  // ends on the last frame
}

TEST_F(AnimationTest, RestoreReverseAndClone) {
    LogRecorder quiet;
    ASSERT_EQ(AnimationCache::shared().addAnimationsWithFile("animation.plist"), 2);
    Ptr<Sprite> sprite = runningSprite();
    Ptr<Animate> blink = Animate::create(AnimationCache::shared().getAnimation("blink"));
    sprite->runAction(blink);
    Director::shared().step(0.3f);
    EXPECT_EQ(sprite->getDisplayFrameName(), "f3.png");
    Director::shared().step(0.3f);
    EXPECT_EQ(sprite->getDisplayFrameName(), "base.png");  // the original frame is back

    Ptr<Action> reversed = Animate::create(AnimationCache::shared().getAnimation("walk"))->reverse();
    ASSERT_TRUE(reversed);
    sprite->runAction(reversed);
    Director::shared().step(0.05f);
    EXPECT_EQ(sprite->getDisplayFrameName(), "f3.png");
    Director::shared().step(0.1f);
    EXPECT_EQ(sprite->getDisplayFrameName(), "f2.png");  // still two units long

    // A clone runs on its own: two sprites, two timelines.
    Ptr<Sprite> other = runningSprite();
    Ptr<Action> copy = reversed->clone();
    other->runAction(copy);
    Director::shared().step(0.05f);
    EXPECT_EQ(other->getDisplayFrameName(), "f3.png");
    EXPECT_EQ(sprite->getDisplayFrameName(), "f2.png");
}

namespace {
// A sprite subclass that changes nothing: Animate steps it through the general path (virtual calls, no
// record), the reference for a plain Sprite's flattened steps.
class TwinSprite : public Sprite {};
}  // namespace

// An enemy's picture: a looping animation beside a hit flash that is restarted at every hit. On a plain
// Sprite the action manager steps both from records of its own; frame for frame the picture shows what the
// general path shows, and a handle read mid-run gives the time the action has really run.
TEST_F(AnimationTest, AnAnimationBesideARestartedFlashStepsAsOnTheGeneralPath) {
    LogRecorder quiet;
    ASSERT_EQ(AnimationCache::shared().addAnimationsWithFile("animation.plist"), 2);
    Ptr<Animation> walk = AnimationCache::shared().getAnimation("walk");
    walk->setLoops(1000);
    Ptr<Sprite> plain = runningSprite();
    Ptr<Sprite> twin(new TwinSprite());
    ASSERT_TRUE(twin->initWithSpriteFrameName("base.png"));
    scene_->addChild(twin);
    struct Picture {
        Sprite* sprite;
        Ptr<Animate> animate;
        Ptr<Action> flash;
    } pictures[] = {{plain.get(), Animate::create(walk), nullptr},
                    {twin.get(), Animate::create(walk), nullptr}};
    for (Picture& p : pictures) {
        p.flash = Sequence::create(
            {FadeTo::create(0.05f, 128), DelayTime::create(0.3f), FadeTo::create(0.05f, 255)});
        p.sprite->runAction(p.animate);
    }
    const float kStep = 1.0f / 60;
    for (int frame = 1; frame <= 240; ++frame) {
        // Hits now and then, some while the flash still runs (a restart in place), some after it ended.
        if (frame % 37 == 5 || frame % 53 == 0) {
            for (Picture& p : pictures) ASSERT_EQ(p.sprite->restartAction(p.flash), p.flash.get());
        }
        Director::shared().step(kStep);
        SCOPED_TRACE(frame);
        ASSERT_EQ(plain->getDisplayFrameName(), twin->getDisplayFrameName());
        ASSERT_EQ(plain->getOpacity(), twin->getOpacity());
        ASSERT_EQ(plain->numberOfRunningActions(), twin->numberOfRunningActions());
        if (frame % 10 == 0) {
            ASSERT_EQ(pictures[0].animate->getElapsed(), pictures[1].animate->getElapsed());
            ASSERT_EQ(pictures[0].animate->progress(), pictures[1].animate->progress());
            ASSERT_EQ(pictures[0].animate->currentFrameIndex(), pictures[1].animate->currentFrameIndex());
        }
    }
    float ran = 0;
    for (int frame = 1; frame <= 240; ++frame) ran += kStep;
    EXPECT_EQ(pictures[0].animate->getElapsed(), ran);
}

// A flash restarted while it runs reads as restarted at once (its clock, its running state), before and after
// the next step, on the sealed path (a plain Sprite) as on the general one (a Sprite subclass).
TEST_F(AnimationTest, AFlashRestartedWhileItRunsReadsAsRestartedAtOnce) {
    LogRecorder quiet;
    ASSERT_EQ(AnimationCache::shared().addAnimationsWithFile("animation.plist"), 2);
    Ptr<Sprite> plain = runningSprite();
    Ptr<Sprite> twin(new TwinSprite());
    ASSERT_TRUE(twin->initWithSpriteFrameName("base.png"));
    scene_->addChild(twin);
    Ptr<Sequence> flashes[2];
    Sprite* sprites[2] = {plain.get(), twin.get()};
    for (int k = 0; k < 2; ++k) {
        sprites[k]->runAction(Animate::create(AnimationCache::shared().getAnimation("walk")));
        flashes[k] = Sequence::create({FadeTo::create(0.05f, 128), DelayTime::create(0.3f)});
        sprites[k]->runAction(flashes[k]);
    }
    const float kStep = 1.0f / 60;
    // Into the fade, then into the delay: a restart from each child.
    for (int frames : {2, 6}) {
        for (int frame = 0; frame < frames; ++frame) Director::shared().step(kStep);
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            // (No read before the restart: a read brings the objects up to date, which is not the case here.)
            sprites[k]->restartAction(flashes[k]);
            EXPECT_EQ(flashes[k]->getElapsed(), 0.0f);
            EXPECT_FALSE(flashes[k]->isDone());
        }
        Director::shared().step(kStep);
        EXPECT_EQ(flashes[0]->getElapsed(), flashes[1]->getElapsed());
        EXPECT_EQ(flashes[0]->getElapsed(), kStep);
        EXPECT_EQ(plain->getOpacity(), twin->getOpacity());
    }
    for (int frame = 0; frame < 30; ++frame) Director::shared().step(kStep);
    EXPECT_EQ(plain->numberOfRunningActions(), 1u);
    EXPECT_EQ(twin->numberOfRunningActions(), 1u);
    EXPECT_EQ(plain->getOpacity(), twin->getOpacity());
}

// An Animate plays the frames its animation had when it was made (frames added later go to later players),
// and a content-size mirror sees the size of every frame shown until it is ended.
TEST_F(AnimationTest, AnAnimateKeepsItsFramesAndASizeMirrorFollowsEveryFrameShown) {
    Ptr<Texture> texture = Texture::createWithPixels(std::vector<uint8_t>(40 * 10 * 4, 255), 40, 10, 1);
    Ptr<SpriteFrame> square = SpriteFrame::create(texture, Rect(0, 0, 10, 10));
    Ptr<SpriteFrame> wide = SpriteFrame::create(texture, Rect(10, 0, 20, 5));
    Ptr<Animation> animation = Animation::createWithSpriteFrames({square, wide}, 0.1f);
    Ptr<Sprite> sprite = runningSprite();
    Size mirror;
    sprite->mirrorContentSize(&mirror);
    EXPECT_EQ(mirror, Size(10, 10)) << "written at once";

    Ptr<Animate> first = Animate::create(animation);
    animation->addSpriteFrame(SpriteFrame::create(texture, Rect(30, 0, 10, 3)));
    Ptr<Animate> second = Animate::create(animation);
    EXPECT_FLOAT_EQ(first->getDuration(), 0.2f);
    EXPECT_FLOAT_EQ(second->getDuration(), 0.3f);

    sprite->runAction(first);
    const Size expected[] = {Size(10, 10), Size(20, 5)};
    Director::shared().step(0.05f);
    for (const Size& size : expected) {
        EXPECT_EQ(sprite->getContentSize(), size);
        EXPECT_EQ(mirror, size);
        Director::shared().step(0.1f);
    }
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    EXPECT_EQ(first->currentFrameIndex(), 1) << "the frame added later is not played";

    sprite->runAction(second);
    Director::shared().step(0.25f);
    EXPECT_EQ(second->currentFrameIndex(), 2);
    EXPECT_EQ(mirror, Size(10, 3));
    sprite->mirrorContentSize(nullptr);
    sprite->setTextureRect(Rect(0, 0, 7, 7));
    EXPECT_EQ(mirror, Size(10, 3)) << "an ended mirror is not written";
}

namespace {
// A subclass that says its frames may be shown from their looks (it overrides no frame setter).
class LookSprite : public Sprite {
  public:
    LookSprite() { showsFrameLooks(this); }
};
// Derived from one that said so, without saying so itself.
class LookSpriteChild : public LookSprite {};
// A subclass whose own setSpriteFrame must see every frame change.
class CountingSprite : public Sprite {
  public:
    void setSpriteFrame(Ptr<SpriteFrame> frame) override {
        ++changes;
        Sprite::setSpriteFrame(std::move(frame));
    }
    using Sprite::setSpriteFrame;
    int changes = 0;
};
}  // namespace

// Only a plain Sprite and a subclass that said so take frame looks; an Animate steps sealed on those and
// shows the same frames there as through the general path, and a subclass with its own setSpriteFrame still
// gets every frame change through it. (A subclass that overrides setSpriteFrame or setContentSize and says
// so does not build.)
TEST_F(AnimationTest, FrameLooksAreTakenOnlyWhereNoFrameSetterIsBypassed) {
    LogRecorder quiet;
    ASSERT_EQ(AnimationCache::shared().addAnimationsWithFile("animation.plist"), 2);
    Ptr<Animation> walk = AnimationCache::shared().getAnimation("walk");
    auto* counting = new CountingSprite();
    struct Case {
        Ptr<Sprite> sprite;
        bool takes;
    } cases[] = {{Ptr<Sprite>(new Sprite()), true},
                 {Ptr<Sprite>(new LookSprite()), true},
                 {Ptr<Sprite>(new LookSpriteChild()), false},
                 {Ptr<Sprite>(new TwinSprite()), false},
                 {Ptr<Sprite>(counting), false}};
    std::vector<Ptr<Animate>> animates;
    for (Case& c : cases) {
        ASSERT_TRUE(c.sprite->initWithSpriteFrameName("base.png"));
        EXPECT_EQ(c.sprite->takesFrameLooks(), c.takes) << animates.size();
        scene_->addChild(c.sprite);
        animates.push_back(Animate::create(walk));
        // The shot's shape: the animation once, then the sprite goes.
        c.sprite->runAction(Sequence::create(animates.back(), RemoveSelf::create()));
    }
    const int changesAtStart = counting->changes;
    for (int frame = 1; frame <= 60; ++frame) {
        Director::shared().step(1.0f / 60);
        SCOPED_TRACE(frame);
        if (frame == 1) {
            // Told when the animation starts (its sequence's first step).
            for (std::size_t k = 0; k < animates.size(); ++k)
                EXPECT_EQ(animates[k]->hasPlainUpdate(), cases[k].takes) << k;
        }
        for (Case& c : cases) {
            ASSERT_EQ(c.sprite->getDisplayFrameName(), cases[3].sprite->getDisplayFrameName());
            ASSERT_EQ(c.sprite->getContentSize(), cases[3].sprite->getContentSize());
        }
    }
    EXPECT_EQ(counting->changes - changesAtStart, 6) << "two loops of three shown frames";
    for (Case& c : cases) EXPECT_EQ(c.sprite->getParent(), nullptr) << "removed at the end";
}

// The name a sprite reports follows what it shows: a cached frame's name (kept when the cache lets the frame
// go), the name it was set by, nothing for a frame made by hand (even once that frame is cached by a name)
// or a bare rectangle; and a frame made from the sprite carries that name.
TEST_F(AnimationTest, ASpriteReportsTheNameOfWhatItShows) {
    Ptr<Sprite> sprite = runningSprite();
    EXPECT_EQ(sprite->getDisplayFrameName(), "base.png");
    sprite->setSpriteFrame(SpriteFrameCache::shared().getSpriteFrameByName("f2.png"));
    EXPECT_EQ(sprite->getDisplayFrameName(), "f2.png");
    EXPECT_EQ(sprite->getSpriteFrame()->name(), "f2.png");

    SpriteFrameCache::shared().removeSpriteFrames();
    EXPECT_EQ(sprite->getDisplayFrameName(), "f2.png") << "the frame is held while shown";

    Ptr<Texture> texture = Texture::createWithPixels(std::vector<uint8_t>(10 * 10 * 4, 255), 10, 10, 1);
    Ptr<SpriteFrame> byHand = SpriteFrame::create(texture, Rect(0, 0, 5, 5));
    sprite->setSpriteFrame(byHand);
    EXPECT_EQ(sprite->getDisplayFrameName(), "");
    SpriteFrameCache::shared().addSpriteFrame(byHand, "later.png");
    EXPECT_EQ(sprite->getDisplayFrameName(), "") << "named after it was shown";
    sprite->setSpriteFrame("later.png");
    EXPECT_EQ(sprite->getDisplayFrameName(), "later.png");
    sprite->setTextureRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(sprite->getDisplayFrameName(), "");
    EXPECT_EQ(sprite->getSpriteFrame()->name(), "");
}
