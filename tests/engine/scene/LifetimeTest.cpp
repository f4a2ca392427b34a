// Nothing registered for a node outlives it: observers, timers, updates and actions go with cleanup or the
// destructor, even when the node's own code never removes them.
#include <algorithm>
#include <array>

#include "SceneFixture.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/services/NotificationCenter.h"

using namespace engine;
using namespace scenetest;

namespace {

constexpr const char* kPing = "LifetimeTest_ping";
constexpr int kNodes = 3;

// What reached each node, and whether anything reached it after it was gone.
struct Calls {
    std::array<int, kNodes> observed{}, timed{}, updated{}, acted{};
    std::array<bool, kNodes> gone{};
    int afterGone = 0;

    void reach(std::array<int, kNodes>& counter, int id) {
        if (gone[id]) ++afterGone;
        ++counter[id];
    }
    int total(int id) const { return observed[id] + timed[id] + updated[id] + acted[id]; }
};

// Registers an observer, a timer, an update and an action, and removes none of them itself.
class Careless : public Node {
  public:
    static Ptr<Careless> make(int id, Calls* calls) {
        auto node = makeRef<Careless>();
        node->id_ = id;
        node->calls_ = calls;
        Careless* self = node.get();
        // Straight with the registries, as game code may do, not through Node's own methods.
        NotificationCenter::shared().addObserver(self, kPing,
                                                 [self](Ref*) { self->reach(self->calls_->observed); });
        Director::shared().getScheduler().schedule([self](float) { self->reach(self->calls_->timed); }, self,
                                                   0, Scheduler::kRepeatForever, 0, "tick");
        node->scheduleUpdate();
        node->runAction(RepeatForever::create(Sequence::create(
            DelayTime::create(kFrame), CallFunc::create([self] { self->reach(self->calls_->acted); }))));
        return node;
    }
    ~Careless() override {
        if (calls_) calls_->gone[id_] = true;
    }
    void update(float) override { reach(calls_->updated); }

  private:
    void reach(std::array<int, kNodes>& counter) {
        // Reads the node's own fields: a call on a destroyed node shows under AddressSanitizer too.
        calls_->reach(counter, id_);
    }
    int id_ = 0;
    Calls* calls_ = nullptr;
};

class LifetimeTest : public SceneFixture {
  protected:
    // A post and a frame: every living registration gets one more call.
    void postAndTick() {
        NotificationCenter::shared().postNotification(kPing);
        director().step(kFrame);
    }
};

enum class End { Cleanup, Destroy };

TEST_F(LifetimeTest, NodesEndedInEveryOrderAreNeverCalledAgain) {
    std::array<int, kNodes> order{0, 1, 2};
    do {
        for (int ways = 0; ways < (1 << kNodes); ++ways) {
            director().resetForTests();
            Scene* scene = runScene();
            Calls calls;
            std::array<Ptr<Careless>, kNodes> nodes;
            for (int id = 0; id < kNodes; ++id) {
                nodes[id] = Careless::make(id, &calls);
                scene->addChild(nodes[id]);
            }
            postAndTick();
            for (int id = 0; id < kNodes; ++id)
                ASSERT_GT(calls.total(id), 0) << "node " << id << " never ran";

            std::array<bool, kNodes> ended{};
            for (int id : order) {
                const End how = (ways >> id) & 1 ? End::Destroy : End::Cleanup;
                if (how == End::Cleanup) {
                    nodes[id]->removeFromParent(true);  // still held by the test
                } else {
                    nodes[id]->removeFromParent(false);  // never cleaned up: only the destructor runs
                    nodes[id] = nullptr;
                    AutoreleasePool::drain();
                    ASSERT_TRUE(calls.gone[id]);
                }
                ended[id] = true;
                Calls before = calls;
                postAndTick();
                postAndTick();
                for (int other = 0; other < kNodes; ++other) {
                    if (ended[other]) {
                        EXPECT_EQ(calls.total(other), before.total(other))
                            << "ended node " << other << " was called";
                    } else {
                        EXPECT_EQ(calls.observed[other], before.observed[other] + 2);
                        EXPECT_EQ(calls.timed[other], before.timed[other] + 2);
                        EXPECT_EQ(calls.updated[other], before.updated[other] + 2);
                        EXPECT_GT(calls.acted[other], before.acted[other]);
                    }
                }
            }
            EXPECT_EQ(calls.afterGone, 0);
            EXPECT_EQ(NotificationCenter::shared().observerCount(kPing), 0);
            EXPECT_EQ(director().getScheduler().timerCount(), 0u);
            for (auto& node : nodes) {
                if (node) {
                    EXPECT_EQ(node->numberOfRunningActions(), 0u);
                }
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(LifetimeTest, ANodeDestroyedByAnotherNodesHandlerMissesThatPost) {
    // Each node, when notified, destroys the next one; the next one is not called in the same post.
    runScene();
    Calls calls;
    std::array<Ptr<Careless>, kNodes> nodes;
    for (int id = 0; id < kNodes; ++id) nodes[id] = Careless::make(id, &calls);
    for (int id = 0; id + 1 < kNodes; ++id) {
        NotificationCenter::shared().addObserver(nodes[id].get(), "LifetimeTest_cascade",
                                                 [&nodes, id](Ref*) { nodes[id + 1] = nullptr; });
    }
    NotificationCenter::shared().postNotification("LifetimeTest_cascade");
    EXPECT_TRUE(calls.gone[1]);
    EXPECT_FALSE(calls.gone[2]);  // its destroyer died before its turn
    postAndTick();
    EXPECT_EQ(calls.afterGone, 0);
    EXPECT_EQ(NotificationCenter::shared().observerCount(kPing), 2);
    nodes = {};
    EXPECT_EQ(NotificationCenter::shared().observerCount(kPing), 0);
    EXPECT_EQ(NotificationCenter::shared().observerCount("LifetimeTest_cascade"), 0);
}

TEST_F(LifetimeTest, ANodeBornWhereADeadOneLivedStartsClean) {
    // The block pool hands a freed node's memory to the next node: no registration may carry over.
    Scene* scene = runScene();
    Calls calls;
    auto old = Careless::make(0, &calls);
    scene->addChild(old);
    old->removeFromParent(false);  // exits, so the scheduler holds a pause state for it
    const void* address = old.get();
    old = nullptr;
    AutoreleasePool::drain();

    auto fresh = Node::create();
    int ticks = 0;
    fresh->schedule([&](float) { ++ticks; }, "tick");
    scene->addChild(fresh);
    steps(3);
    EXPECT_EQ(ticks, 3) << (fresh.get() == address ? "same address as the dead node" : "new address");
    EXPECT_FALSE(director().getScheduler().isTargetPaused(fresh.get()));
    EXPECT_EQ(NotificationCenter::shared().observerCount(kPing), 0);
    EXPECT_EQ(calls.afterGone, 0);
}

TEST_F(LifetimeTest, ARemovedNodeStaysValidUntilTheFrameEndsWhoeverHeldIt) {
    // Removed with only the parent holding it, or while the remover held it too and let go straight after
    // (a list of the dead, cleared once they are removed).
    for (const bool heldByTheRemover : {false, true}) {
        SCOPED_TRACE(heldByTheRemover ? "held by the remover" : "held by the parent only");
        director().resetForTests();
        Scene* scene = runScene();
        Calls calls;
        Careless* raw = nullptr;
        {
            auto node = Careless::make(0, &calls);
            raw = node.get();
            scene->addChild(node);
        }
        {
            Ptr<Careless> dying = heldByTheRemover ? Ptr<Careless>(raw) : Ptr<Careless>();
            raw->removeFromParent();
        }
        EXPECT_FALSE(calls.gone[0]);
        EXPECT_EQ(raw->getParent(), nullptr);  // still readable
        director().step(kFrame);               // the frame ends: the pool lets go
        EXPECT_TRUE(calls.gone[0]);
        EXPECT_EQ(calls.afterGone, 0);
    }
}

TEST_F(LifetimeTest, RegistrationsAfterCleanupGoWithTheNextCleanupOrTheDestructor) {
    Scene* scene = runScene();
    auto node = Node::create();
    int posts = 0;
    for (int round = 0; round < 2; ++round) {
        NotificationCenter::shared().addObserver(node.get(), kPing, [&](Ref*) { ++posts; });
        scene->addChild(node);
        node->removeFromParent(true);
        NotificationCenter::shared().postNotification(kPing);
        EXPECT_EQ(posts, 0) << "round " << round;
    }
    NotificationCenter::shared().addObserver(node.get(), kPing, [&](Ref*) { ++posts; });
    node = nullptr;
    AutoreleasePool::drain();
    NotificationCenter::shared().postNotification(kPing);
    EXPECT_EQ(posts, 0);
}

}  // namespace
