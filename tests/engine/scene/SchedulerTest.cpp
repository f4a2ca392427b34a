/*
 * Checks when scheduled callbacks run, by stepping the director by hand and counting calls or
 * noting frame numbers. Timers belong to a node and a key, and they advance only while that node
 * is on stage and not paused. Most tests therefore start with stagedNode(), which puts a node into
 * a fresh running scene. The later tests change the schedule or the tree from inside a callback,
 * where the scheduler must cope with its own list changing.
 */
#include "SceneFixture.h"

using namespace engine;
using namespace scenetest;

namespace {

class SchedulerTest : public SceneFixture {
  protected:
    // The scene's child list owns the node once this returns, so the raw pointer is valid only
    // while the node stays in that scene.
    Node* stagedNode() {
        Scene* scene = runScene();
        auto node = Node::create();
        scene->addChild(node);
        return node.get();
    }
};

TEST_F(SchedulerTest, IntervalRepeatAndDelayTable) {
    struct Case {
        float interval;
        // Counts the runs after the first one, so 2 means three runs.
        unsigned repeat;
        float delay;
        std::vector<int> frames;  // at 10 steps a second, over 20 steps
    };
    const Case cases[] = {
        {0.5f, 2, 0, {5, 10, 15}},  // three runs in all, then it removes itself
        {0.5f, 1, 0.3f, {3, 8}},    // first run after the delay, then the interval
        {0, 2, 0, {1, 2, 3}},       // every frame
        {0, 0, 1.0f, {10}},         // once, after a delay
        {0.4f, Scheduler::kRepeatForever, 0, {4, 8, 12, 16, 20}},
    };
    for (const Case& c : cases) {
        // The last pass's timer holds references to that pass's frames and frame, which no longer
        // exist, so it has to go before the next step.
        director().resetForTests();
        Node* node = stagedNode();
        std::vector<int> frames;
        // Declared outside the loop below because the callback reads it when it runs, to record
        // the current step number.
        int frame = 0;
        node->schedule([&](float) { frames.push_back(frame); }, c.interval, c.repeat, c.delay, "t");
        for (frame = 1; frame <= 20; ++frame) director().step(0.1f);
        EXPECT_EQ(frames, c.frames) << "interval " << c.interval << " repeat " << c.repeat << " delay "
                                    << c.delay;
        // Twenty steps are enough for each finite case to use up its runs, after which its key
        // must be gone.
        EXPECT_EQ(node->isScheduled("t"), c.repeat == Scheduler::kRepeatForever);
    }
}

// 1/60 has no exact float form, so sixty additions can end slightly off one second. The timer has
// to allow for that rounding rather than slip to frame 61.
TEST_F(SchedulerTest, OneSecondTimerAtSixtyFramesRunsOnTheSixtiethFrame) {
    Node* node = stagedNode();
    int frame = 0, ranAt = 0;
    float dtSeen = 0;
    node->scheduleOnce(
        [&](float dt) {
            ranAt = frame;
            dtSeen = dt;
        },
        1.0f, "once");
    // Steps on past frame 60, so that a second run would overwrite ranAt and show up.
    for (frame = 1; frame <= 70; ++frame) director().step(kFrame);
    EXPECT_EQ(ranAt, 60);
    // The callback receives the time gathered since it was scheduled, not the length of the last
    // frame.
    EXPECT_NEAR(dtSeen, 1.0f, 1e-4f);
}

TEST_F(SchedulerTest, ALongFrameCatchesUp) {
    Node* node = stagedNode();
    int runs = 0;
    node->schedule([&](float) { ++runs; }, 1.0f, "t");
    // 3.5 seconds hold three whole intervals. The half second left over is kept, so the next 0.5
    // completes the fourth.
    director().step(3.5f);
    EXPECT_EQ(runs, 3);
    director().step(0.5f);
    EXPECT_EQ(runs, 4);
}

TEST_F(SchedulerTest, ReschedulingTheSameKeyKeepsOneTimer) {
    Node* node = stagedNode();
    int first = 0, second = 0;
    node->schedule([&](float) { ++first; }, 1.0f, "stamina");
    steps(30);
    node->schedule([&](float) { ++second; }, 1.0f, "stamina");
    // This counts timers across the whole scheduler, so the check relies on the fixture's reset
    // having left none behind.
    EXPECT_EQ(director().getScheduler().timerCount(), 1u);
    steps(30);  // the time already counted is kept: one second in all
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    node->unschedule("stamina");
    EXPECT_EQ(director().getScheduler().timerCount(), 0u);
}

TEST_F(SchedulerTest, PauseAndResumeByTarget) {
    Node* a = stagedNode();
    auto b = Node::create();
    a->getParent()->addChild(b);
    int runsA = 0, runsB = 0;
    a->schedule([&](float) { ++runsA; }, "t");
    // The same key on another target is a separate timer, so pausing a leaves this one running.
    b->schedule([&](float) { ++runsB; }, "t");
    a->pauseSchedulerAndActions();
    steps(3);
    EXPECT_EQ(runsA, 0);
    EXPECT_EQ(runsB, 3);
    a->resumeSchedulerAndActions();
    steps(2);
    // Only the two steps after the resume count; the three paused ones are not caught up.
    EXPECT_EQ(runsA, 2);
}

TEST_F(SchedulerTest, CallbacksRunOnlyWhileTheNodeRuns) {
    Scene* scene = runScene();
    auto node = Node::create();
    int runs = 0;
    // Scheduling off-stage is allowed: the timer is stored but waits until the node enters a
    // running scene.
    node->schedule([&](float) { ++runs; }, "t");
    steps(3);
    EXPECT_EQ(runs, 0);
    scene->addChild(node);
    steps(3);
    EXPECT_EQ(runs, 3);
}

// Records its name on each update. The log pointer must be set before the first update, which
// writes through it unchecked.
struct Updater : Node {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void update(float) override { log->push_back(name); }
};

TEST_F(SchedulerTest, UpdatesByPriorityThenRegistrationThenTimers) {
    Scene* scene = runScene();
    std::vector<std::string> log;
    auto make = [&](const std::string& name) {
        auto n = makeRef<Updater>();
        n->log = &log;
        n->name = name;
        scene->addChild(n);
        return n;
    };
    // Registered ahead of the others and still expected last: timers run after the updates.
    // Likewise "late" is registered before "first", so only the priorities can produce the
    // expected order.
    auto timerNode = make("timer");
    timerNode->schedule([&](float) { log.push_back("timer"); }, "t");
    make("late")->scheduleUpdate(5);
    make("first")->scheduleUpdate(-10);
    make("zero1")->scheduleUpdate(0);
    make("zero2")->scheduleUpdate(0);
    director().step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "zero1", "zero2", "late", "timer"}));
}

TEST_F(SchedulerTest, ChangesDuringCallbacksAreSafe) {
    Node* node = stagedNode();
    int selfRuns = 0, addedRuns = 0;
    node->schedule(
        [&](float) {
            ++selfRuns;
            node->unschedule("self");  // removes the timer whose callback is running
            // Still uses this callback's captures after its timer was removed, so the scheduler
            // must keep the function alive until it returns.
            node->schedule([&](float) { ++addedRuns; }, "added");
        },
        "self");
    director().step(kFrame);
    EXPECT_EQ(selfRuns, 1);
    EXPECT_EQ(addedRuns, 0);  // starts with the next update
    steps(2);
    EXPECT_EQ(selfRuns, 1);
    EXPECT_EQ(addedRuns, 2);
}

TEST_F(SchedulerTest, ANodeRemovedInItsOwnCallbackSurvivesTheCallback) {
    Scene* scene = runScene();
    Node* raw = nullptr;
    {
        auto node = Node::create();
        raw = node.get();
        scene->addChild(node);
    }
    bool ran = false;
    raw->schedule(
        [&, raw](float) {
            raw->removeFromParent();
            // Still alive: touching it here must be valid (the sanitizer build checks).
            raw->setPosition(1, 2);
            ran = raw->getPosition() == Vec2(1, 2);
        },
        "t");
    steps(2);
    EXPECT_TRUE(ran);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(SchedulerTest, TimeScaleSlowsTime) {
    Node* node = stagedNode();
    int runs = 0;
    node->schedule([&](float) { ++runs; }, 1.0f, "t");
    director().getScheduler().setTimeScale(0.5f);
    // At half speed sixty frames amount to 0.5 seconds of scheduler time, so the timer needs 120
    // frames.
    steps(60);
    EXPECT_EQ(runs, 0);
    steps(60);
    EXPECT_EQ(runs, 1);
}

}  // namespace
