/*
 * Runs built-in actions on a single node and checks where they leave it after a known number of
 * frames. The fixture puts that node in a running scene, and a test then attaches an action and
 * advances time, either with whole frames through steps() or with a chosen length through
 * director().step(). Sixty frames make one second, so expected values follow from frame counts.
 * Values read partway through a run are mostly compared with a tolerance, while end states are
 * often compared exactly.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "SceneFixture.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"

using namespace engine;
using namespace scenetest;

namespace {

class ActionTest : public SceneFixture {
  protected:
    // Overriding SetUp replaces the base version, so it has to be called explicitly before the
    // scene is made.
    void SetUp() override {
        SceneFixture::SetUp();
        Scene* scene = runScene();
        auto node = Node::create();
        scene->addChild(node);
        node_ = node.get();
    }
    // Not an owning pointer: the local Ptr in SetUp ends with that method, so the node lives only
    // as long as the scene keeps it as a child.
    Node* node_ = nullptr;
};

TEST_F(ActionTest, MoveByReachesItsEndOnTheStepWhereElapsedReachesTheDuration) {
    node_->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    steps(59);
    EXPECT_NEAR(node_->getPositionX(), 59, 1e-3f);
    EXPECT_EQ(node_->numberOfRunningActions(), 1u);
    steps(1);
    EXPECT_EQ(node_->getPosition(), Vec2(60, 0));  // exactly the end state
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, NegativeOrNaNDurationsFinishOnTheFirstStep) {
    for (float duration : {-1.0f, std::nanf("")}) {
        // MoveBy is relative, so without this reset the second duration would end at 20 instead of
        // 10.
        node_->setPosition(0, 0);
        node_->runAction(MoveBy::create(duration, Vec2(10, 0)));
        steps(1);
        EXPECT_EQ(node_->getPosition(), Vec2(10, 0)) << duration;
        EXPECT_EQ(node_->numberOfRunningActions(), 0u) << duration;
    }
}

TEST_F(ActionTest, SequenceCallsTheFunctionOnTheStepThatCompletesTheMove) {
    int frame = 0, calledAt = 0;
    Vec2 positionAtCall;
    node_->runAction(Sequence::create({MoveBy::create(1.0f, Vec2(10, 0)), CallFunc::create([&] {
                                           calledAt = frame;
                                           positionAtCall = node_->getPosition();
                                       })}));
    // The callback captures frame by reference and so records the frame being stepped. Ten frames
    // follow the expected one, and a second call in them would overwrite calledAt.
    for (frame = 1; frame <= 70; ++frame) director().step(kFrame);
    EXPECT_EQ(calledAt, 60);
    EXPECT_EQ(positionAtCall, Vec2(10, 0));
}

TEST_F(ActionTest, SequenceHandsLeftoverTimeToTheNextAction) {
    node_->runAction(Sequence::create(MoveBy::create(1.0f, Vec2(10, 0)), MoveBy::create(1.0f, Vec2(0, 10))));
    // The first move uses 1.0 s of the step and the second gets the remaining 0.5 s, half its
    // duration, hence y = 5.
    director().step(1.5f);
    EXPECT_NEAR(node_->getPositionX(), 10, 1e-4f);
    EXPECT_NEAR(node_->getPositionY(), 5, 1e-4f);
    director().step(0.5f);
    EXPECT_EQ(node_->getPosition(), Vec2(10, 10));
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatRunsTheActionTheGivenNumberOfTimes) {
    int calls = 0;
    node_->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.5f, Vec2(1, 0)), CallFunc::create([&] { ++calls; })), 3));
    steps(29);
    EXPECT_EQ(calls, 0);
    steps(1);
    EXPECT_EQ(calls, 1);
    // Two seconds, though the two remaining runs need only one: a fourth run would show up in
    // calls and in the position.
    steps(120);
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(node_->getPositionX(), 3, 1e-4f);
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverCloneRunsIndependently) {
    auto forever = RepeatForever::create(
        Sequence::create(MoveBy::create(0.5f, Vec2(2, 0)), MoveBy::create(0.5f, Vec2(-2, 0))));
    auto copy = ptr_cast<RepeatForever>(forever->clone());
    ASSERT_TRUE(copy);
    auto other = Node::create();
    node_->getParent()->addChild(other);
    node_->runAction(forever);
    steps(30);
    other->runAction(copy);  // half a loop behind
    // The original has now run 120 frames, two full loops, and is back at 0. The copy has run 90,
    // one loop and a half, so it stands at the far end, 2.
    steps(90);
    EXPECT_EQ(forever->getLoops(), 2u);
    EXPECT_EQ(copy->getLoops(), 1u);
    EXPECT_NEAR(node_->getPositionX(), 0, 1e-3f);
    EXPECT_NEAR(other->getPositionX(), 2, 1e-3f);
    EXPECT_FALSE(forever->isDone());
}

TEST_F(ActionTest, ReversesUndoTheirAction) {
    node_->setPosition(5, 5);
    node_->setScale(2);
    auto move = MoveBy::create(0.5f, Vec2(30, -10));
    auto scale = ScaleBy::create(0.5f, 4, 0.5f);
    // The undo steps come in opposite order. After one second x is 5 + 30 = 35 and the x scale is
    // 2 * 4 = 8; the next second takes both back.
    node_->runAction(Sequence::create({move, scale, scale->reverseFinite(), move->reverseFinite()}));
    steps(60);
    EXPECT_NEAR(node_->getPositionX(), 35, 1e-3f);
    EXPECT_NEAR(node_->getScaleX(), 8, 1e-3f);
    steps(60);
    EXPECT_NEAR(node_->getPositionX(), 5, 1e-3f);
    EXPECT_NEAR(node_->getPositionY(), 5, 1e-3f);
    EXPECT_NEAR(node_->getScaleX(), 2, 1e-4f);
    EXPECT_NEAR(node_->getScaleY(), 2, 1e-4f);
    // A move to an absolute position has no reverse and gives null, and one such child makes the
    // reverse of a whole sequence null too.
    EXPECT_FALSE(MoveTo::create(1, Vec2())->reverse());
    EXPECT_FALSE(Sequence::create(MoveBy::create(1, Vec2()), MoveTo::create(1, Vec2()))->reverse());
}

TEST_F(ActionTest, IntervalActionsEndStates) {
    node_->setRotation(350);
    node_->setOpacity(255);
    node_->setColor(Color3B(100, 100, 100));
    node_->runAction(Spawn::create({RotateTo::create(0.5f, 10),  // the short way: +20 degrees
                                    JumpBy::create(0.5f, Vec2(40, 0), 30, 2), FadeTo::create(0.5f, 51),
                                    TintBy::create(0.5f, 200, -50, 0)}));
    // 15 of 30 frames is halfway: 350 + 10 = 360 degrees, with the first of the two hops just
    // landed. Rotation is not wrapped, so it ends at 370 rather than 10.
    steps(15);
    EXPECT_NEAR(node_->getRotation(), 360, 1e-3f);
    EXPECT_NEAR(node_->getPositionY(), 0, 0.05f);  // between the two hops
    steps(8);
    EXPECT_GT(node_->getPositionY(), 20);  // near the top of the second hop
    steps(7);
    EXPECT_NEAR(node_->getRotation(), 370, 1e-3f);
    EXPECT_EQ(node_->getPosition(), Vec2(40, 0));
    EXPECT_EQ(node_->getOpacity(), 51);
    // Red would reach 100 + 200 = 300 and is held at 255; green is 100 - 50 = 50.
    EXPECT_EQ(node_->getColor(), Color3B(255, 50, 100));
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);
}

// A fade rounds its opacity to the nearest byte, halves away from zero, as lround does (its rounding is
// done without the library call): every half between bytes, and the floats just beside it.
TEST_F(ActionTest, FadesRoundOpacityToTheNearestByteAsLround) {
    auto fade = FadeIn::create(1.0f);
    // Running the fade gives it a target; no frame is stepped, so the opacity changes only through
    // the direct update() calls below.
    node_->runAction(fade);
    std::vector<float> progress = {-1.0f, 0.0f, 1.0f, 2.0f, std::nanf("")};
    for (int k = 0; k < 255; ++k) {
        const float half = (float(k) + 0.5f) / 255;
        // For k = 127 half is exactly 0.5, and 255 * 0.5 = 127.5 rounds up to 128, while the float
        // just below it must give 127.
        progress.insert(progress.end(), {std::nextafter(half, 0.0f), half, std::nextafter(half, 1.0f)});
    }
    for (float t : progress) {
        fade->update(t);
        const float v = 255 * t;
        // Progress outside 0 to 1 is clamped, so -1 gives 0 and 2 gives 255; NaN is expected to
        // give 0.
        const long expected = std::isnan(v) ? 0 : std::lround(std::min(255.0f, std::max(0.0f, v)));
        ASSERT_EQ(long(node_->getOpacity()), expected) << "t " << t;
    }
}

TEST_F(ActionTest, InstantActions) {
    node_->runAction(Sequence::create({Hide::create(), DelayTime::create(0.1f), Place::create(Vec2(7, 8))}));
    director().step(kFrame);
    EXPECT_FALSE(node_->isVisible());
    EXPECT_EQ(node_->getPosition(), Vec2(0, 0));
    // Together with the first frame this exceeds the 0.1 s delay, so Place runs within this step.
    director().step(0.1f);
    EXPECT_EQ(node_->getPosition(), Vec2(7, 8));
    node_->runAction(ToggleVisibility::create());
    director().step(kFrame);
    EXPECT_TRUE(node_->isVisible());
    // With no function to call, or no actions to run, create returns null instead of an action
    // that does nothing.
    EXPECT_FALSE(CallFunc::create(nullptr));
    EXPECT_FALSE(Sequence::create(std::vector<Ptr<FiniteTimeAction>>{}));
}

TEST_F(ActionTest, RemoveSelfAndCallFuncNRemovingTheNodeAreSafe) {
    Node* parent = node_->getParent();
    Node* seen = nullptr;
    node_->runAction(
        Sequence::create({DelayTime::create(0.1f), CallFuncN::create([&](Node* n) { seen = n; }),
                          RemoveSelf::create(), CallFunc::create([] { FAIL() << "ran after removal"; })}));
    node_ = nullptr;  // the scene holds the only reference
    // One step covers the delay and everything after it, so the node is removed while its own
    // sequence is still being stepped, and the last callback must not run.
    director().step(0.2f);
    // The pointer is only compared with null, never followed, because the node has left the scene
    // by now.
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    steps(2);
}

TEST_F(ActionTest, TagsStopAndPause) {
    auto a = node_->runAction(MoveBy::create(1, Vec2(10, 0)));
    a->setTag(3);
    node_->runAction(RotateBy::create(1, 90));
    EXPECT_EQ(node_->getActionByTag(3), a);
    // Running an action a second time is refused with null, and the run in progress stays as it
    // was.
    EXPECT_EQ(node_->runAction(Ptr<Action>(a)), nullptr);  // already running
    node_->stopActionByTag(3);
    EXPECT_EQ(node_->numberOfRunningActions(), 1u);
    node_->pauseSchedulerAndActions();
    steps(30);
    EXPECT_EQ(node_->getRotation(), 0);
    node_->resumeSchedulerAndActions();
    steps(30);
    // 30 frames of a one-second turn give 45 degrees: the paused frames are not caught up on
    // resuming.
    EXPECT_NEAR(node_->getRotation(), 45, 1e-3f);
    node_->stopAllActions();
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionsOfANodeOffStageWaitUntilItEnters) {
    Node* parent = node_->getParent();
    auto offStage = Node::create();
    offStage->runAction(MoveBy::create(0.5f, Vec2(10, 0)));
    // Twice the length of the move, yet none of it counts: the move starts from its beginning once
    // the node is in the scene.
    steps(60);
    EXPECT_EQ(offStage->getPositionX(), 0);
    parent->addChild(offStage);
    steps(30);
    EXPECT_EQ(offStage->getPositionX(), 10);
}

TEST_F(ActionTest, SpeedAndEasing) {
    node_->runAction(Speed::create(MoveBy::create(1, Vec2(10, 0)), 2));
    steps(30);
    EXPECT_EQ(node_->getPositionX(), 10);
    node_->setPosition(0, 0);
    node_->runAction(EaseIn::create(MoveBy::create(1, Vec2(100, 0)), 2));
    steps(30);
    // Halfway through, easing with rate 2 gives 0.5 squared, 0.25 of the distance.
    EXPECT_NEAR(node_->getPositionX(), 25, 0.01f);
    steps(30);
    EXPECT_EQ(node_->getPositionX(), 100);
}

}  // namespace
