/*
 * Drives the director one step at a time and checks what a step does: switching scenes, running
 * transitions, advancing actions, drawing and releasing objects. A call such as replaceScene only
 * asks for a change, which a later step carries out, so the tests ask, step and then look. The
 * order of enter and exit events is read from a log of strings that the recording scenes of a test
 * share.
 */
#include <cmath>

#include "SceneFixture.h"
#include "engine/core/MainQueue.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Transition.h"

using namespace engine;
using namespace scenetest;

namespace {

class DirectorTest : public SceneFixture {
  protected:
    // Recording scenes get a pointer to this log and append "name:event". GoogleTest builds a new
    // fixture for each test, so it starts empty.
    std::vector<std::string> log;
};

TEST_F(DirectorTest, ReplaceWithoutTransitionSwitchesAtTheStartOfTheNextStep) {
    auto a = RecordingScene::make("a", &log);
    director().runWithScene(a);
    EXPECT_EQ(director().getRunningScene(), nullptr);
    director().step(kFrame);
    EXPECT_EQ(director().getRunningScene(), a.get());
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter", "a:enterDone"}));

    log.clear();
    auto b = RecordingScene::make("b", &log);
    director().replaceScene(b);
    // The request alone changes nothing: a stays the running scene until the next step, which
    // takes it through its whole exit before b enters.
    EXPECT_EQ(director().getRunningScene(), a.get());
    director().step(kFrame);
    EXPECT_EQ(director().getRunningScene(), b.get());
    EXPECT_EQ(log, (std::vector<std::string>{"a:exitStart", "a:exit", "b:enter", "b:enterDone"}));
    EXPECT_FALSE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
}

TEST_F(DirectorTest, TransitionOrderAndTiming) {
    auto a = RecordingScene::make("a", &log);
    director().runWithScene(a);
    director().step(kFrame);
    log.clear();

    auto b = RecordingScene::make("b", &log);
    auto flip = TransitionFlipX::create(0.5f, b);
    director().replaceScene(flip);
    director().step(kFrame);  // the transition starts: its first frame of time counts
    EXPECT_EQ(director().getRunningScene(), flip.get());
    // Both scenes are live during the transition. a has been told that its exit starts and b has
    // entered, but a:exit and b:enterDone are held back until the transition is over.
    EXPECT_EQ(log, (std::vector<std::string>{"a:exitStart", "b:enter"}));
    EXPECT_TRUE(a->isRunning());
    EXPECT_FALSE(b->isVisible());  // the first half shows the outgoing scene
    // The outgoing scene shrinks to nothing over the first half, 0.25 s. One frame of 1/60 s is
    // 1/15 of that, so the scale is 1 - 1/15, about 0.933.
    EXPECT_NEAR(a->getScaleX(), 1 - 2 * kFrame / 0.5f, 1e-4f);

    log.clear();
    steps(15);  // 16 frames in: past the middle
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    steps(14);  // 30 frames: the time is up, the switch waits for the next step
    EXPECT_EQ(director().getRunningScene(), flip.get());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(b->getScaleX(), 1);
    director().step(kFrame);
    EXPECT_EQ(director().getRunningScene(), b.get());
    EXPECT_EQ(log, (std::vector<std::string>{"a:exit", "b:enterDone"}));
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_TRUE(b->isVisible());
}

// NaN needs its own case because every ordered comparison with it is false, so a plain "duration <
// 0" test would let it through. Zero is a valid duration.
TEST_F(DirectorTest, TransitionsRefuseDurationsThatCouldNeverEnd) {
    for (float duration : {-1.0f, std::nanf("")}) {
        EXPECT_EQ(TransitionFlipX::create(duration, Scene::create()), nullptr) << duration;
    }
    EXPECT_NE(TransitionFlipX::create(0, Scene::create()), nullptr);
}

TEST_F(DirectorTest, SlideTransitionsMoveTheScenesAndBlockTouches) {
    director().runWithScene(Scene::create());
    director().step(kFrame);
    Scene* old = director().getRunningScene();
    float h = director().getVisibleSize().height;

    struct Case {
        bool fromTop;
    };
    for (Case c : {Case{true}, Case{false}}) {
        auto in = Scene::create();
        Ptr<Scene> t = c.fromTop ? Ptr<Scene>(TransitionSlideInT::create(1, in))
                                 : Ptr<Scene>(TransitionSlideInB::create(1, in));
        director().replaceScene(t);
        // A step of zero length starts the transition without using up time, so the starting
        // offset can be read exactly: one visible height above or below.
        director().step(0);
        EXPECT_NEAR(in->getPositionY(), c.fromTop ? h : -h, 1e-3f);
        EXPECT_FALSE(director().getTouchDispatcher().isDispatchingEvents());
        director().step(0.5f);
        EXPECT_NEAR(in->getPositionY(), c.fromTop ? h / 2 : -h / 2, 1e-3f);
        EXPECT_NEAR(old->getPositionY(), c.fromTop ? -h / 2 : h / 2, 1e-3f);
        // The first of these steps brings the elapsed time to the full 1 s, and the second makes
        // the switch. Touches are dispatched again only after that.
        steps(2, 0.5f);
        EXPECT_EQ(director().getRunningScene(), in.get());
        EXPECT_EQ(in->getPosition(), Vec2(0, 0));
        EXPECT_TRUE(director().getTouchDispatcher().isDispatchingEvents());
        // The scene that slid in is the one pushed out in the second pass.
        old = in.get();
    }
}

TEST_F(DirectorTest, ReplacingDuringATransitionFinishesItFirst) {
    auto a = RecordingScene::make("a", &log);
    director().runWithScene(a);
    director().step(kFrame);
    auto b = RecordingScene::make("b", &log);
    auto c = RecordingScene::make("c", &log);
    director().replaceScene(TransitionSlideInT::create(1, b));
    director().step(kFrame);
    log.clear();
    // The transition from a to b is barely under way here. The next step completes it, so a and b
    // get their missing events, and then replaces b with c, all within that one step. No scene is
    // left half entered.
    director().replaceScene(c);
    director().step(kFrame);
    EXPECT_EQ(director().getRunningScene(), c.get());
    EXPECT_EQ(log, (std::vector<std::string>{"a:exit", "b:enterDone", "b:exitStart", "b:exit", "c:enter",
                                             "c:enterDone"}));
    EXPECT_FALSE(a->isRunning() || b->isRunning());
}

TEST_F(DirectorTest, FixedWidthDesignSizeTable) {
    struct Case {
        float frameW, frameH, height, scale;
    };
    // The scale is the frame width over 1024 and the height is the frame height over that scale:
    // 1920 / 1024 = 1.875 and 1080 / 1.875 = 576. A fraction is rounded up: 800 x 480 gives 480 /
    // 0.78125 = 614.4, hence 615.
    for (Case c : {Case{1024, 800, 800, 1.0f}, Case{1920, 1080, 576, 1.875f}, Case{800, 480, 615, 0.78125f},
                   Case{2048, 1536, 768, 2.0f}}) {
        director().setFrameSize(c.frameW, c.frameH);
        director().setDesignResolutionSize(1024, 800, ResolutionPolicy::FixedWidth);
        EXPECT_EQ(director().getVisibleSize(), Size(1024, c.height)) << c.frameW << "x" << c.frameH;
        EXPECT_EQ(director().getWinSize(), director().getVisibleSize());
        EXPECT_FLOAT_EQ(director().getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(director().getScaleY(), c.scale);
        EXPECT_EQ(director().getVisibleOrigin(), Vec2(0, 0));
    }
    // A frame pixel at the bottom left of a 1920 x 1080 frame is the design origin.
    director().setFrameSize(1920, 1080);
    director().setDesignResolutionSize(1024, 800, ResolutionPolicy::FixedWidth);
    // Frame y grows downward while design y grows upward, so y 1080 in a frame 1080 high becomes
    // 0.
    Vec2 p = director().convertFrameToDesign(Vec2(0, 1080));
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_NEAR(p.y, 0, 1e-4f);
    // Nonsense sizes are refused and the old ones kept.
    director().setFrameSize(0, 100);
    EXPECT_EQ(director().getFrameSize(), Size(1920, 1080));
    // A new scene takes the visible size, which still comes from the 1920 x 1080 frame.
    EXPECT_EQ(Scene::create()->getContentSize(), Size(1024, 576));
}

TEST_F(DirectorTest, PauseStopsTimeButKeepsDrawingAndStopAnimationStopsEverything) {
    Scene* scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    int draws = 0;
    Scene* drawn = nullptr;
    director().setDrawHook([&](Scene* s) {
        ++draws;
        drawn = s;
    });

    director().pause();
    steps(10);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(draws, 10);
    EXPECT_EQ(drawn, scene);
    EXPECT_EQ(director().totalTime(), 0);

    director().resume();
    steps(10);
    // Ten frames are 1/6 s of a one second move by 60, so the node is at 10. The paused frames
    // added nothing.
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3f);
    EXPECT_NEAR(director().totalTime(), 10 * kFrame, 1e-5);

    director().stopAnimation();
    bool ran = false;
    MainQueue::post([&] { ran = true; });
    // Stopped is stronger than paused: these steps neither draw nor run the main queue. The posted
    // task is kept and runs in the first step after startAnimation.
    steps(10);
    EXPECT_EQ(draws, 20);
    EXPECT_FALSE(ran);
    director().startAnimation();
    director().step(kFrame);
    EXPECT_TRUE(ran);
    EXPECT_EQ(draws, 21);

    EXPECT_FALSE(director().isEndRequested());
    director().end();
    EXPECT_TRUE(director().isEndRequested());
}

TEST_F(DirectorTest, TheFrameReleasesAutoreleasedObjects) {
    runScene();
    struct Probe : Node {
        bool* destroyed = nullptr;
        ~Probe() override { *destroyed = true; }
    };
    bool destroyed = false;
    Node* raw = new Probe();
    // The pointer must be set before anything can release the probe, since the destructor writes
    // through it unchecked.
    static_cast<Probe*>(raw)->destroyed = &destroyed;
    raw->autorelease();
    EXPECT_FALSE(destroyed);
    director().step(kFrame);
    EXPECT_TRUE(destroyed);
}

TEST_F(DirectorTest, BadStepsCountAsNone) {
    Scene* scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    director().step(-1);
    // A NaN added to the running total would stay there for good, so this step has to be dropped
    // before any time is summed.
    director().step(std::nanf(""));
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(director().totalTime(), 0);
}

}  // namespace
