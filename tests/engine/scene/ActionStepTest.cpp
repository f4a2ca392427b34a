// Built-in action trees that run no game code are stepped on a short path (no virtual calls, no checks
// after each step). These tests hold that path to the same results as the general one, and check that
// the action manager leaves it whenever a node's actions could run game code or change mid-frame.
#include <functional>
#include <string>

#include "SceneFixture.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"

using namespace engine;
using namespace scenetest;

namespace {

// A subclass that changes nothing: its exact type is not a built-in one, so every tree holding it is
// stepped through virtual calls with all the checks. It is the reference the short path must match.
template <class Base>
class Plain : public Base {};

// Makes the leaves of a tree, either built-in or their plain twins.
struct Leaves {
    bool plain = false;
    template <class T, class... Args>
    Ptr<FiniteTimeAction> make(Args... args) const {
        if (plain) return makeRef<Plain<T>>(args...);
        return makeRef<T>(args...);
    }
};

using TreeMaker = std::function<Ptr<Action>(const Leaves&)>;

struct TreeCase {
    std::string name;
    TreeMaker make;
};

struct NodeState {
    float x, y, scaleX, scaleY, rotation;
    std::size_t actions;
};

NodeState stateOf(Node* node) {
    return {node->getPositionX(), node->getPositionY(), node->getScaleX(),
            node->getScaleY(),    node->getRotation(),  node->numberOfRunningActions()};
}

Ptr<FiniteTimeAction> seq(std::vector<Ptr<FiniteTimeAction>> actions) {
    return Sequence::create(actions);
}

class ActionStepTest : public SceneFixture {};

TEST_F(ActionStepTest, BuiltInTreesStepExactlyAsTheirGeneralTwins) {
    const std::vector<TreeCase> cases = {
        {"forever move then scale",
         [](const Leaves& l) -> Ptr<Action> {
             return RepeatForever::create(
                 seq({l.make<MoveBy>(0.5f, Vec2(5, 3)), l.make<ScaleTo>(0.5f, 1.5f, 1.5f)}));
         }},
        {"forever move-to, rotate-by, delay",
         [](const Leaves& l) -> Ptr<Action> {
             return RepeatForever::create(seq({l.make<MoveTo>(0.3f, Vec2(40, -7)),
                                               l.make<RotateBy>(0.2f, 90.0f), l.make<DelayTime>(0.1f)}));
         }},
        {"nested sequences",
         [](const Leaves& l) -> Ptr<Action> {
             return seq({l.make<MoveBy>(0.25f, Vec2(1, 2)),
                         seq({l.make<ScaleBy>(0.4f, 2.0f, 0.5f), l.make<RotateTo>(0.3f, 270.0f)}),
                         l.make<JumpBy>(0.5f, Vec2(10, 0), 20.0f, 2)});
         }},
        {"repeat of a sequence",
         [](const Leaves& l) -> Ptr<Action> {
             return Repeat::create(
                 seq({l.make<MoveBy>(0.2f, Vec2(3, 0)), l.make<JumpTo>(0.3f, Vec2(0, 0), 5.0f, 1)}), 3);
         }},
        {"forever spawn",
         [](const Leaves& l) -> Ptr<Action> {
             return RepeatForever::create(
                 Spawn::create({l.make<MoveBy>(0.4f, Vec2(2, 2)), l.make<RotateBy>(0.25f, -30.0f)}));
         }},
        {"forever single-action sequence",
         [](const Leaves& l) -> Ptr<Action> {
             return RepeatForever::create(seq({l.make<ScaleTo>(0.35f, 0.5f, 2.0f)}));
         }},
        {"a lone move", [](const Leaves& l) -> Ptr<Action> { return l.make<MoveBy>(1.0f, Vec2(60, 0)); }},
        // A child that takes no time finishes in the step that starts it.
        {"forever with an instant rotation between moves",
         [](const Leaves& l) -> Ptr<Action> {
             return RepeatForever::create(
                 seq({l.make<MoveBy>(0.2f, Vec2(3, 0)), l.make<RotateBy>(0.0f, 10.0f),
                      l.make<MoveTo>(0.15f, Vec2(-4, 9))}));
         }},
    };
    // Ordinary frames, frames long enough to finish several children (and wrap several times), and none.
    const float frames[] = {kFrame, kFrame, 0.7f, kFrame, 0, 2.6f, kFrame, 0.05f, 1.3f, kFrame};
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        director().resetForTests();
        Scene* scene = runScene();
        auto fast = Node::create();
        auto general = Node::create();
        scene->addChild(fast);
        scene->addChild(general);
        fast->runAction(ptr_cast<Action>(c.make(Leaves{false})));
        general->runAction(ptr_cast<Action>(c.make(Leaves{true})));
        for (int round = 0; round < 3; ++round)
            for (float dt : frames) {
                director().step(dt);
                NodeState a = stateOf(fast.get()), b = stateOf(general.get());
                ASSERT_EQ(a.x, b.x) << "dt " << dt;
                ASSERT_EQ(a.y, b.y) << "dt " << dt;
                ASSERT_EQ(a.scaleX, b.scaleX) << "dt " << dt;
                ASSERT_EQ(a.scaleY, b.scaleY) << "dt " << dt;
                ASSERT_EQ(a.rotation, b.rotation) << "dt " << dt;
                ASSERT_EQ(a.actions, b.actions) << "dt " << dt;
            }
    }
}

TEST_F(ActionStepTest, ABuiltInActionRemovedByAnEarlierNodesCallbackIsNotStepped) {
    Scene* scene = runScene();
    auto first = Node::create();
    auto stopped = Node::create();
    auto removed = Node::create();
    scene->addChild(first);
    scene->addChild(stopped);
    scene->addChild(removed);
    // The first node's callback runs before the others are stepped in the same frame.
    first->runAction(CallFunc::create([&] {
        stopped->stopAllActions();
        removed->removeFromParent();
    }));
    // Held here: the manager releases a removed action at the end of the frame.
    Ptr<Action> move = MoveBy::create(1, Vec2(60, 0));
    stopped->runAction(move);
    removed->runAction(RepeatForever::create(seq({MoveBy::create(1, Vec2(60, 0)), ScaleTo::create(1, 2)})));
    steps(1);
    EXPECT_EQ(stopped->getPositionX(), 0);
    EXPECT_EQ(removed->getPositionX(), 0);
    EXPECT_EQ(move->getTarget(), nullptr);
    EXPECT_EQ(stopped->numberOfRunningActions(), 0u);
    EXPECT_EQ(removed->numberOfRunningActions(), 0u);
    steps(2);
    EXPECT_EQ(stopped->getPositionX(), 0);
}

TEST_F(ActionStepTest, ANodeWithMoreThanOneActionStepsThemAllInOrderUntilOneIsLeft) {
    Scene* scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    steps(1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 1);
    // A second action joins: it steps after the move, so it sees the moved position.
    std::vector<float> seen;
    Action* watcher = node->runAction(RepeatForever::create(
        seq({DelayTime::create(0), CallFuncN::create([&](Node* n) { seen.push_back(n->getPositionX()); })})));
    steps(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], 2);
    EXPECT_FLOAT_EQ(seen[1], 3);
    // Once the watcher goes, the move alone runs on to its end and is removed on the step that ends it.
    node->stopAction(watcher);
    steps(56);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    steps(1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(seen.size(), 2u);

    // The same when the action that stays was run second: it moves into the first place.
    std::vector<float> early;
    Action* first = node->runAction(
        RepeatForever::create(seq({DelayTime::create(0), CallFunc::create([&] { early.push_back(0); })})));
    node->runAction(ScaleTo::create(0.5f, 2));
    steps(1);
    EXPECT_EQ(early.size(), 1u);
    node->stopAction(first);
    steps(29);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(early.size(), 1u);
}

TEST_F(ActionStepTest, APausedNodeKeepsItsBuiltInActionWhereItWas) {
    Scene* scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    node->runAction(
        RepeatForever::create(seq({MoveBy::create(0.5f, Vec2(30, 0)), ScaleTo::create(0.5f, 2)})));
    steps(10);
    const float x = node->getPositionX();
    node->pauseSchedulerAndActions();
    steps(10);
    EXPECT_EQ(node->getPositionX(), x);
    node->resumeSchedulerAndActions();
    steps(1);
    EXPECT_GT(node->getPositionX(), x);
}

}  // namespace
