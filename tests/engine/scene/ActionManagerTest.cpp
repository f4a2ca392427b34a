// The action manager's storage under churn, composites stepping subclasses, and the block pool.
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>

#include "SceneFixture.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/BlockPool.h"

using namespace engine;
using namespace scenetest;

namespace {

// Logs the tag of its node each time it steps; never done.
class TagProbe : public ActionInterval {
  public:
    static Ptr<TagProbe> create(std::vector<int>* log) {
        auto probe = makeRef<TagProbe>();
        probe->log_ = log;
        return probe;
    }
    bool init() { return initWithDuration(100); }
    Ptr<Action> clone() const override { return create(log_); }
    void step(float dt) override {
        ActionInterval::step(dt);
        log_->push_back(getTarget()->getTag());
    }

  private:
    std::vector<int>* log_ = nullptr;
};

// A move that counts its steps and finishes after two, whatever its duration.
class TwoStepMove : public MoveBy {
  public:
    static Ptr<TwoStepMove> create(int* steps) {
        auto move = makeRef<TwoStepMove>(1.0f, Vec2(10, 0));
        move->steps_ = steps;
        return move;
    }
    void startWithTarget(Node* target) override {
        MoveBy::startWithTarget(target);
        mine_ = 0;
    }
    void step(float dt) override {
        ++*steps_;
        ++mine_;
        MoveBy::step(dt);
    }
    bool isDone() const override { return mine_ >= 2; }

  private:
    int* steps_ = nullptr;
    int mine_ = 0;
};

class ActionManagerTest : public SceneFixture {};

TEST_F(ActionManagerTest, TargetsKeepTheirOrderActionsAndPauseStateWhenMostOthersGoAway) {
    Scene* scene = runScene();
    std::vector<int> log;
    std::vector<Node*> nodes;
    for (int i = 0; i < 200; ++i) {
        auto node = Node::create();
        node->setTag(i);
        scene->addChild(node);
        node->runAction(TagProbe::create(&log));
        nodes.push_back(node.get());
    }
    nodes[150]->runAction(MoveBy::create(10, Vec2(1, 0)))->setTag(7);
    nodes[199]->pauseSchedulerAndActions();
    // Remove all but every tenth node: enough dropped targets to close the gaps.
    for (int i = 0; i < 200; ++i)
        if (i % 10 != 9) nodes[i]->removeFromParent();
    steps(1);
    log.clear();
    steps(1);
    std::vector<int> expected;
    for (int i = 9; i < 199; i += 10) expected.push_back(i);  // 199 is paused
    EXPECT_EQ(log, expected);
    // Queries by target still find the right entry after the gaps closed.
    EXPECT_EQ(nodes[159]->numberOfRunningActions(), 1u);
    EXPECT_EQ(director().getActionManager().getActionByTag(7, nodes[159]), nullptr);
    EXPECT_TRUE(director().getActionManager().isTargetPaused(nodes[199]));
    nodes[199]->resumeSchedulerAndActions();
    log.clear();
    steps(1);
    expected.push_back(199);
    EXPECT_EQ(log, expected);
}

TEST_F(ActionManagerTest, ActionsRunOnNewTargetsFromAStepStartOnTheNextFrame) {
    Scene* scene = runScene();
    auto spawner = Node::create();
    scene->addChild(spawner);
    std::vector<Ptr<Node>> spawned;
    int stepsSeen = 0;
    // Enough new targets to move the entry array while the spawner's own action is stepping.
    spawner->runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([&](Node* self) {
                                            for (int i = 0; i < 100; ++i) {
                                                auto node = Node::create();
                                                scene->addChild(node);
                                                node->runAction(TwoStepMove::create(&stepsSeen));
                                                spawned.push_back(node);
                                            }
                                            self->removeFromParent();
                                        })));
    steps(1);
    EXPECT_EQ(spawned.size(), 100u);
    EXPECT_EQ(stepsSeen, 0);
    EXPECT_EQ(spawner->numberOfRunningActions(), 0u);
    steps(1);
    EXPECT_EQ(stepsSeen, 100);
    steps(1);
    EXPECT_EQ(stepsSeen, 200);
    for (auto& node : spawned) EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, CompositesStepASubclassThroughItsOwnOverrides) {
    Scene* scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    int steps = 0, calls = 0;
    // The subclass finishes after two steps although its MoveBy base lasts a second.
    node->runAction(RepeatForever::create(
        Sequence::create(TwoStepMove::create(&steps), CallFunc::create([&] { ++calls; }))));
    auto other = Node::create();
    scene->addChild(other);
    int repeatSteps = 0;
    other->runAction(Repeat::create(TwoStepMove::create(&repeatSteps), 3));
    for (int i = 0; i < 6; ++i) director().step(kFrame);
    // Each wrap restarts the move and steps it by the leftover (0) in the same frame: after the first
    // frame, every frame finishes one run and starts the next.
    EXPECT_EQ(steps, 11);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(repeatSteps, 6);
    EXPECT_EQ(other->numberOfRunningActions(), 0u);
}

// Logs its id each time it steps, and each start as a negative id; never done.
class IdProbe : public ActionInterval {
  public:
    static Ptr<IdProbe> create(int id, std::vector<int>* log) {
        auto probe = makeRef<IdProbe>();
        probe->id_ = id;
        probe->log_ = log;
        return probe;
    }
    bool init() { return initWithDuration(100); }
    Ptr<Action> clone() const override { return create(id_, log_); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        log_->push_back(-id_);
    }
    void step(float dt) override {
        ActionInterval::step(dt);
        log_->push_back(id_);
    }

  private:
    int id_ = 0;
    std::vector<int>* log_ = nullptr;
};

// A hit flash restarted at every hit: in place (the target's other actions keep their order), from its
// beginning, and run anew once it had finished.
TEST_F(ActionManagerTest, RestartingAnActionStartsItAgainInItsPlace) {
    Scene* scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    std::vector<int> log;
    Ptr<Action> middle = IdProbe::create(2, &log);
    node->runAction(IdProbe::create(1, &log));
    node->runAction(middle);
    node->runAction(IdProbe::create(3, &log));
    steps(1);
    log.clear();
    ASSERT_EQ(node->restartAction(middle), middle.get());
    steps(1);
    EXPECT_EQ(log, (std::vector<int>{-2, 1, 2, 3})) << "started again, stepped in its place";
    EXPECT_EQ(node->numberOfRunningActions(), 3u);

    Ptr<Action> fade = Sequence::create(FadeTo::create(0.5f, 0), FadeTo::create(0.5f, 255));
    auto picture = Node::create();
    scene->addChild(picture);
    picture->runAction(fade);
    steps(15);  // a quarter of a second into the fade
    EXPECT_GT(picture->getOpacity(), 0);
    EXPECT_LT(picture->getOpacity(), 255);
    ASSERT_EQ(picture->restartAction(fade), fade.get());
    steps(30);  // half a second from the restart: the bottom of the fade
    EXPECT_EQ(picture->getOpacity(), 0);
    steps(31);
    EXPECT_EQ(picture->getOpacity(), 255);
    EXPECT_EQ(picture->numberOfRunningActions(), 0u) << "finished and removed";
    picture->setOpacity(100);
    ASSERT_EQ(picture->restartAction(fade), fade.get()) << "a finished action runs again";
    steps(30);
    EXPECT_EQ(picture->getOpacity(), 0);
}

// A restart finds its action where the entries have moved since (a sweep closes the gaps of dropped
// targets), whether another target's entry now sits where the action last was or none does.
TEST_F(ActionManagerTest, ARestartFindsItsActionAfterTheEntriesMoved) {
    Scene* scene = runScene();
    auto flashOf = [] {
        return Sequence::create({FadeTo::create(0.1f, 0), DelayTime::create(1), FadeTo::create(0.1f, 255)});
    };
    auto walkers = [scene](int count) {
        std::vector<Ptr<Node>> nodes;
        for (int i = 0; i < count; ++i) {
            nodes.push_back(Node::create());
            scene->addChild(nodes.back());
            nodes.back()->runAction(MoveBy::create(100, Vec2(1, 0)));
        }
        return nodes;
    };
    auto picture = [scene, flashOf](Ptr<Action>* flash) {
        auto node = Node::create();
        scene->addChild(node);
        node->runAction(MoveBy::create(100, Vec2(1, 0)));
        *flash = flashOf();
        node->runAction(*flash);
        return node;
    };
    // Restarted from 200 and stepped beside a fresh flash from 200: the same fade, in its place.
    auto restartsInPlace = [this, scene, flashOf](Node* node, const Ptr<Action>& flash) {
        node->setOpacity(200);
        ASSERT_EQ(node->restartAction(flash), flash.get());
        auto twin = Node::create();
        scene->addChild(twin);
        twin->setOpacity(200);
        twin->runAction(flashOf());
        steps(3);
        EXPECT_GT(node->getOpacity(), 0);
        EXPECT_EQ(node->getOpacity(), twin->getOpacity());
        EXPECT_EQ(node->numberOfRunningActions(), 2u) << "in its place, not run a second time";
    };
    std::vector<Ptr<Node>> front = walkers(8);
    Ptr<Action> flash, laterFlash;
    auto first = picture(&flash);  // behind the eight
    steps(3);
    std::vector<Ptr<Node>> behind = walkers(12);
    for (auto& node : front) node->stopAllActions();
    steps(1);  // the sweep moves every entry eight places forward: another one is where the flash was
    restartsInPlace(first.get(), flash);

    auto later = picture(&laterFlash);  // behind the twelve (and the twin)
    steps(3);
    for (auto& node : behind) node->stopAllActions();
    steps(1);  // the array is now shorter than the place the later flash was in
    restartsInPlace(later.get(), laterFlash);
    restartsInPlace(first.get(), flash);
}

TEST(BlockPoolTest, BlocksAreAlignedDistinctAndReused) {
    const std::size_t sizes[] = {1, 40, 64, 65, 200, 512, 513, 4096};
    std::set<void*> seen;
    std::vector<std::pair<void*, std::size_t>> blocks;
    for (int round = 0; round < 50; ++round)
        for (std::size_t size : sizes) {
            void* block = block_pool::allocate(size);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u) << size;
            EXPECT_TRUE(seen.insert(block).second) << "handed out twice: " << size;
            std::memset(block, 0xab, size);  // the whole block is usable
            blocks.emplace_back(block, size);
        }
    for (auto& [block, size] : blocks) block_pool::release(block, size);
    // After the releases, blocks are handed out again, still never twice at once.
    std::set<void*> again;
    blocks.clear();
    for (std::size_t size : sizes) {
        void* block = block_pool::allocate(size);
        EXPECT_TRUE(again.insert(block).second);
        std::memset(block, 0xcd, size);
        blocks.emplace_back(block, size);
    }
    for (auto& [block, size] : blocks) block_pool::release(block, size);
}

// A sequence's running move, jump, scale, rotation, fade or delay is stepped from a record inside the action
// manager; the action objects are the handles, and reading one mid-run gives the time it has really run, for
// every shape the record takes (alone, repeated forever, before a callback, as the second of a node's two
// actions), and the run goes on unchanged: when the node's other action is removed mid-run, and when the
// action is restarted in place.
TEST_F(ActionManagerTest, AHandleReadMidRunReportsTheTimeItHasRun) {
    Scene* scene = runScene();
    struct Shape {
        const char* name;
        Ptr<FiniteTimeAction> leaf;
        std::function<Ptr<Action>(Ptr<Sequence>)> top;
        std::function<Ptr<Sequence>(Ptr<FiniteTimeAction>)> sequence;
        Vec2 endPosition;
        float endRotation;
        bool beside = false;  // run second, after another action that is removed after the first round
        int endOpacity = 255;
    };
    auto alone = [](Ptr<Sequence> s) -> Ptr<Action> { return s; };
    auto forever = [](Ptr<Sequence> s) -> Ptr<Action> { return RepeatForever::create(s); };
    auto thenScale = [](Ptr<FiniteTimeAction> a) { return Sequence::create(a, ScaleTo::create(1, 2)); };
    auto thenCall = [](Ptr<FiniteTimeAction> a) { return Sequence::create(a, CallFunc::create([] {})); };
    const Shape shapes[] = {
        {"MoveBy, then a scale, forever", MoveBy::create(1, Vec2(60, 0)), forever, thenScale, Vec2(60, 0), 0},
        {"MoveTo, then a callback", MoveTo::create(1, Vec2(60, 30)), alone, thenCall, Vec2(60, 30), 0},
        {"JumpTo, then a callback", JumpTo::create(1, Vec2(60, 30), 20, 2), alone, thenCall, Vec2(60, 30), 0},
        {"RotateBy, then a scale", RotateBy::create(1, 90), alone, thenScale, Vec2(0, 0), 90},
        {"ScaleTo, then a callback", ScaleTo::create(1, 3), alone, thenCall, Vec2(0, 0), 0},
        {"DelayTime, then a scale, forever", DelayTime::create(1), forever, thenScale, Vec2(0, 0), 0},
        {"MoveBy, then a scale, forever, second", MoveBy::create(1, Vec2(60, 0)), forever, thenScale,
         Vec2(60, 0), 0, true},
        {"FadeTo, then a scale, second", FadeTo::create(1, 0), alone, thenScale, Vec2(0, 0), 0, true, 0},
        {"FadeOut, then a scale", FadeOut::create(1), alone, thenScale, Vec2(0, 0), 0, false, 0},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        auto node = Node::create();
        scene->addChild(node);
        Ptr<Action> other =
            RepeatForever::create(Sequence::create(DelayTime::create(0.7f), DelayTime::create(0.7f)));
        if (shape.beside) node->runAction(other);
        Ptr<Sequence> sequence = shape.sequence(shape.leaf);
        Ptr<Action> top = shape.top(sequence);
        top->setTag(7);
        node->runAction(top);
        auto* leaf = static_cast<ActionInterval*>(shape.leaf.get());
        float ran = 0;
        for (int round = 0; round < 2; ++round) {
            steps(20);
            for (int i = 0; i < 20; ++i) ran += kFrame;
            EXPECT_FLOAT_EQ(leaf->getElapsed(), ran);
            EXPECT_FLOAT_EQ(sequence->getElapsed(), ran);
            EXPECT_FLOAT_EQ(leaf->progress(), ran);
            EXPECT_FALSE(leaf->isDone());
            EXPECT_EQ(node->getActionByTag(7), top.get());
            if (round == 0 && shape.beside) node->stopAction(other.get());
        }
        EXPECT_EQ(node->numberOfRunningActions(), 1u);
        // Read nothing for the rest of the child's second: it ends at its end state, and the next
        // action takes over in that step.
        steps(20);
        EXPECT_EQ(node->getPosition().x, shape.endPosition.x);
        EXPECT_EQ(node->getPosition().y, shape.endPosition.y);
        EXPECT_EQ(node->getRotation(), shape.endRotation);
        EXPECT_EQ(node->getOpacity(), shape.endOpacity);
        EXPECT_TRUE(leaf->isDone());
        EXPECT_LT(sequence->getActions()[1]->getElapsed(), 3 * kFrame) << "the next action took over";
        // Started again in its place: the child runs from its beginning.
        ASSERT_EQ(node->restartAction(top), top.get());
        steps(10);
        float again = 0;
        for (int i = 0; i < 10; ++i) again += kFrame;
        EXPECT_FLOAT_EQ(leaf->getElapsed(), again);
        EXPECT_FLOAT_EQ(sequence->getElapsed(), again);
        node->removeFromParent();
    }

    // Read right after the record moved its sequence to the next child (or wrapped it): every handle
    // reads what a twin stepped through the objects alone reads, bit for bit, as does the node.
    struct Change {
        const char* name;
        std::function<Ptr<Action>()> make;
        std::vector<int> readAfter;  // frames stepped before each read, counted from the start
        std::size_t runningChild;    // at the last read
        unsigned long loops;         // of the RepeatForever, at the last read
        bool beside = false;
    };
    const Change changes[] = {
        {"a move hands on to a scale, then the loop wraps",
         [] {
             return RepeatForever::create(
                 Sequence::create(MoveBy::create(0.26f, Vec2(7, 3)), ScaleTo::create(0.3f, 1.5f)));
         },
         {16, 34},
         0,
         1},
        {"a flash's fade hands on to its delay and the delay to the last fade, beside another",
         [] {
             return Sequence::create(
                 {FadeTo::create(0.01f, 128), DelayTime::create(0.2f), FadeTo::create(0.01f, 255)});
         },
         {2, 13},
         2,
         0,
         true},
        {"a rotation, a jump and a fade-in, alone",
         [] {
             return Sequence::create({RotateTo::create(0.1f, 200), JumpBy::create(0.21f, Vec2(30, 0), 10, 2),
                                      FadeIn::create(0.5f)});
         },
         {7, 19},
         2,
         0},
        {"a wrap that hands on within the step, read only after it",
         [] {
             return RepeatForever::create(Sequence::create(
                 {DelayTime::create(0.1f), MoveTo::create(0.11f, Vec2(40, 50)), FadeOut::create(0.12f)}));
         },
         {21},
         0,
         1},
        // Read every few frames: each read hands the objects back the step, so the frames after it go
        // on from what the move to each child wrote into its object (its start), wrap or not.
        {"every flat kind in turn, forever, read every third frame",
         [] {
             return RepeatForever::create(Sequence::create(
                 {MoveBy::create(0.26f, Vec2(7, 3)), ScaleBy::create(0.2f, 1.5f, 0.5f),
                  JumpTo::create(0.21f, Vec2(40, 50), 10, 2), RotateTo::create(0.1f, 200),
                  RotateBy::create(0.12f, 30), FadeTo::create(0.1f, 100), FadeIn::create(0.1f),
                  FadeOut::create(0.1f), MoveTo::create(0.15f, Vec2(5, 5)), ScaleTo::create(0.1f, 2),
                  DelayTime::create(0.1f)}));
         },
         [] {
             std::vector<int> frames;
             for (int f = 3; f <= 195; f += 3) frames.push_back(f);
             return frames;
         }(),
         0,  // 195 frames are two runs of 1.54 s and 0.17 s into the move
         2},
    };
    auto sequenceOf = [](Action* top) {
        auto* repeat = dynamic_cast<RepeatForever*>(top);
        return static_cast<Sequence*>(repeat ? repeat->getInnerAction() : top);
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        auto node = Node::create();
        auto twin = Node::create();  // in no scene: only the manual steps below move it
        for (Node* n : {node.get(), twin.get()}) n->setPosition(10, 20);
        scene->addChild(node);
        Ptr<Action> other =
            RepeatForever::create(Sequence::create(DelayTime::create(0.7f), DelayTime::create(0.7f)));
        if (change.beside) node->runAction(other);
        Ptr<Action> top = change.make();
        node->runAction(top);
        Ptr<Action> twinTop = change.make();
        twinTop->startWithTarget(twin.get());
        int stepped = 0;
        for (int frames : change.readAfter) {
            steps(frames - stepped);
            for (; stepped < frames; ++stepped) twinTop->step(kFrame);
            Sequence* sequence = sequenceOf(top.get());
            Sequence* twinSequence = sequenceOf(twinTop.get());
            std::size_t running = sequence->getActions().size();
            for (std::size_t k = 0; k < sequence->getActions().size(); ++k) {
                SCOPED_TRACE(k);
                FiniteTimeAction* child = sequence->getActions()[k].get();
                FiniteTimeAction* twinChild = twinSequence->getActions()[k].get();
                EXPECT_EQ(child->getElapsed(), twinChild->getElapsed());
                EXPECT_EQ(child->getTarget() != nullptr, twinChild->getTarget() != nullptr);
                if (child->getTarget()) running = k;
            }
            EXPECT_EQ(sequence->getElapsed(), twinSequence->getElapsed());
            EXPECT_EQ(sequence->progress(), twinSequence->progress());
            if (auto* repeat = dynamic_cast<RepeatForever*>(top.get())) {
                EXPECT_EQ(repeat->getLoops(), static_cast<RepeatForever*>(twinTop.get())->getLoops());
            }
            EXPECT_EQ(node->getPosition().x, twin->getPosition().x);
            EXPECT_EQ(node->getPosition().y, twin->getPosition().y);
            EXPECT_EQ(node->getScaleX(), twin->getScaleX());
            EXPECT_EQ(node->getRotation(), twin->getRotation());
            EXPECT_EQ(node->getOpacity(), twin->getOpacity());
            if (frames == change.readAfter.back()) {
                EXPECT_EQ(running, change.runningChild);
                if (auto* repeat = dynamic_cast<RepeatForever*>(top.get())) {
                    EXPECT_EQ(repeat->getLoops(), change.loops);
                }
            }
        }
        node->removeFromParent();
    }
}

}  // namespace
