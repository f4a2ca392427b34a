/*
 * Exercises the scene graph: child order, parent links, coordinate conversion, cascading opacity
 * and colour, and what happens to actions and schedules when a node leaves the stage. The tests of
 * structure, geometry and colour use nodes that never go on stage. The lifecycle and cleanup tests
 * first call runScene() and attach nodes to the scene it returns, because enter events and running
 * timers depend on a running scene. Time moves on through steps(), so the expected call counts are
 * exact.
 */
#include <cmath>

#include "SceneFixture.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Touch.h"

using namespace engine;
using namespace scenetest;

namespace {

class NodeTreeTest : public SceneFixture {};

// Reads the tags in stored child order, so one vector comparison checks both the order and the
// number of children.
std::vector<int> tagsOf(const Node& parent) {
    std::vector<int> tags;
    for (auto& child : parent.getChildren()) tags.push_back(child->getTag());
    return tags;
}

// The tolerance absorbs float rounding: the sine and cosine of a quarter turn do not come out as
// exact ones and zeros.
void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST_F(NodeTreeTest, ChildrenSortByZThenArrival) {
    auto parent = Node::create();
    parent->addChild(Node::create(), 5, 1);
    parent->addChild(Node::create(), -1, 2);
    parent->addChild(Node::create(), 5, 3);
    parent->addChild(Node::create(), 0, 4);
    parent->addChild(Node::create(), 5, 5);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{2, 4, 1, 3, 5}));

    // Reordering puts the child behind the others of its new z.
    parent->reorderChild(parent->getChildByTag(1), 5);
    // Tag 1 already had z 5, yet it moves from before 3 to behind 5: a reorder to the same z still
    // counts as a new arrival.
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{2, 4, 3, 5, 1}));
    // Tag 2 rises from -1 to 0 and lands behind tag 4, which was at 0 first, so setLocalZOrder
    // follows the same arrival rule as reorderChild.
    parent->getChildByTag(2)->setLocalZOrder(0);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{4, 2, 3, 5, 1}));
}

TEST_F(NodeTreeTest, AddChildRefusesNodesThatAlreadyHaveAParent) {
    auto a = Node::create();
    auto b = Node::create();
    auto child = Node::create();
    EXPECT_TRUE(a->addChild(child));
    EXPECT_FALSE(b->addChild(child));
    EXPECT_FALSE(a->addChild(a));
    EXPECT_FALSE(a->addChild(nullptr));
    // The refused call must leave the existing link alone: the child still belongs to a, and b
    // gained nothing.
    EXPECT_EQ(child->getParent(), a.get());
    EXPECT_EQ(b->getChildrenCount(), 0u);
}

TEST_F(NodeTreeTest, RemovalByTagAndAll) {
    auto parent = Node::create();
    // Held by the test so that it outlives its removal and its parent link can be read at the end.
    auto kept = Node::create();
    parent->addChild(kept, 0, 7);
    parent->addChild(Node::create(), 0, 8);
    parent->removeChildByTag(8);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{7}));
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(kept->getParent(), nullptr);
}

TEST_F(NodeTreeTest, TransformRoundTripWithAnchorScaleAndRotation) {
    auto parent = Node::create();
    parent->setPosition(100, 50);
    auto node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(10, 10);
    node->setScale(2);
    node->setRotation(90);  // clockwise
    parent->addChild(node);

    // The anchor (20, 10) sits on the position; the right edge's middle (40, 10) is 20 units right of the
    // anchor, scaled to 40, and a clockwise quarter turn points it down.
    expectNear(node->convertToWorldSpace(Vec2(20, 10)), Vec2(110, 60));
    // The offset (20, 0) scales to (40, 0) and turns to (0, -40); from the anchor's world position
    // (110, 60) that gives (110, 20).
    expectNear(node->convertToWorldSpace(Vec2(40, 10)), Vec2(110, 20));
    // The offset (0, 10) scales to (0, 20) and turns to (20, 0), giving (130, 60). Together with
    // the check above this fixes the direction of the rotation.
    expectNear(node->convertToWorldSpace(Vec2(20, 20)), Vec2(130, 60));

    // The second point lies outside the content box: conversion is pure geometry and must not
    // clamp to the node's size.
    for (Vec2 p : {Vec2(0, 0), Vec2(3.5f, -7), Vec2(40, 20)})
        expectNear(node->convertToNodeSpace(node->convertToWorldSpace(p)), p);

    // In the parent: a 40 x 80 box centred on (10, 10).
    Rect box = node->getBoundingBox();
    // The content of 40 x 20 doubles to 80 x 40 and the quarter turn swaps the sides. The parent's
    // own position (100, 50) plays no part here.
    EXPECT_NEAR(box.minX(), -10, 1e-3f);
    EXPECT_NEAR(box.minY(), -30, 1e-3f);
    EXPECT_NEAR(box.size.width, 40, 1e-3f);
    EXPECT_NEAR(box.size.height, 80, 1e-3f);
}

TEST_F(NodeTreeTest, IgnoringTheAnchorPlacesTheCornerAtThePosition) {
    auto node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(10, 20);
    // The anchor is at (50, 25) in the node, so the corner lies at (10 - 50, 20 - 25).
    expectNear(node->convertToWorldSpace(Vec2(0, 0)), Vec2(-40, -5));
    node->ignoreAnchorPointForPosition(true);
    expectNear(node->convertToWorldSpace(Vec2(0, 0)), Vec2(10, 20));
    // Scaling still happens about the anchor.
    node->setScale(2);
    // This point is the anchor itself, which scaling leaves in place at (10 + 50, 20 + 25).
    // Scaling about the corner would move it to (110, 70).
    expectNear(node->convertToWorldSpace(Vec2(50, 25)), Vec2(60, 45));
}

TEST_F(NodeTreeTest, TouchConvertsToNodeSpace) {
    auto node = Node::create();
    node->setPosition(100, 200);
    auto touch = makeRef<Touch>(1, Vec2(110, 205));
    expectNear(node->convertTouchToNodeSpace(touch.get()), Vec2(10, 5));
}

TEST_F(NodeTreeTest, OpacityAndColourCascadeOnlyFromACascadingParent) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 128));
    child->setOpacity(128);
    // Without the cascade flags the child shows its own values, whatever the parent has.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 255, 255));
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    // 128 * 128 / 255 is about 64.25, shown as 64. No setter runs on the child after the flags
    // change, so switching them on must itself refresh children already attached.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    // The cascade changes the displayed value and leaves the child's own opacity as it was set.
    EXPECT_EQ(child->getOpacity(), 128);
}

TEST_F(NodeTreeTest, EnterAndExitReachTheSubtreeInOrder) {
    std::vector<std::string> log;
    Scene* scene = runScene();
    auto a = RecordingNode::make("a", &log);
    auto b = RecordingNode::make("b", &log);
    auto c = RecordingNode::make("c", &log);
    // b is added first but has the higher z, so the expected logs list c before b: events follow
    // child order, not the order of adding.
    a->addChild(b, 1);
    a->addChild(c, 0);
    EXPECT_TRUE(log.empty());  // nothing runs off-stage

    scene->addChild(a);
    EXPECT_TRUE(a->isRunning() && b->isRunning() && c->isRunning());
    // The scene is already on stage, so a single addChild delivers both phases. The whole subtree
    // finishes the first phase before the second begins.
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter", "c:enter", "b:enter", "a:enterDone", "c:enterDone",
                                             "b:enterDone"}));

    log.clear();
    a->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"a:exitStart", "c:exitStart", "b:exitStart", "a:exit", "c:exit",
                                             "b:exit"}));
    EXPECT_FALSE(a->isRunning() || b->isRunning() || c->isRunning());
}

TEST_F(NodeTreeTest, RemovalWithCleanupStopsActionsAndSchedules) {
    Scene* scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    // Both schedules add to this one counter, so the final total also shows that the cleaned-up
    // node no longer ticks.
    int calls = 0;
    node->schedule([&](float) { ++calls; }, "tick");
    node->runAction(MoveBy::create(1, Vec2(10, 0)));
    auto kept = Node::create();
    scene->addChild(kept);
    kept->schedule([&](float) { ++calls; }, "tick");

    // Cleanup drops the action and the schedule for good; without it, the other node keeps its
    // schedule in a paused state.
    node->removeFromParent(true);
    kept->removeFromParent(false);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_FALSE(node->isScheduled("tick"));
    EXPECT_TRUE(kept->isScheduled("tick"));
    steps(3);
    EXPECT_EQ(calls, 0);  // the kept schedule is paused while the node is off-stage
    scene->addChild(kept);
    steps(2);
    // Two steps give two calls: the kept schedule resumes on re-entry without making up the three
    // steps it missed.
    EXPECT_EQ(calls, 2);
}

}  // namespace
