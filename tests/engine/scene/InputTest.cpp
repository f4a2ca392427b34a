/*
 * Checks how touches and the back key travel from the director to the layers. Layers append each
 * callback to a shared log, and the expected logs spell out who was called and in what order.
 * One-by-one layers are asked first, by priority, and may claim a touch; what they do not swallow
 * goes on to the all-at-once layers. Dispatch calls deliver at once, while queued input waits for
 * the next step. The later tests cover touch reuse, layers that leave during a callback, and
 * registration.
 */
#include "SceneFixture.h"
#include "engine/scene/Touch.h"

using namespace engine;
using namespace scenetest;

namespace {

// A layer that records what it gets; as a targeted delegate it claims touches inside its claim area.
class InputLayer : public Layer {
  public:
    static Ptr<InputLayer> make(const std::string& name, std::vector<std::string>* log) {
        auto layer = makeRef<InputLayer>();
        layer->name = name;
        layer->log = log;
        return layer;
    }
    bool touchBegan(Touch* touch) override {
        // The claim is worked out before onBegan runs, and afterwards only this local is read,
        // because the callback may take the layer out of its scene.
        bool claim = touch->getLocation().x < claimBelowX;
        log->push_back(name + (claim ? ":began+" : ":began-"));
        if (onBegan) onBegan();
        return claim;
    }
    void touchMoved(Touch* touch) override { log->push_back(name + ":moved"); }
    void touchEnded(Touch* touch) override { log->push_back(name + ":ended"); }
    void touchCancelled(Touch* touch) override { log->push_back(name + ":cancelled"); }
    void touchesBegan(const std::vector<Touch*>& t) override {
        // The number is how many touches came in this one call, so "all-began2" means a single
        // call with two touches, not two calls.
        log->push_back(name + ":all-began" + std::to_string(t.size()));
    }
    void touchesMoved(const std::vector<Touch*>& t) override {
        log->push_back(name + ":all-moved" + std::to_string(t.size()));
    }
    void touchesEnded(const std::vector<Touch*>& t) override {
        log->push_back(name + ":all-ended" + std::to_string(t.size()));
    }
    void touchesCancelled(const std::vector<Touch*>& t) override {
        log->push_back(name + ":all-cancelled" + std::to_string(t.size()));
    }
    void keyBackClicked() override {
        log->push_back(name + ":back");
        if (onBack) onBack();
    }

    std::string name;
    std::vector<std::string>* log = nullptr;
    // Large enough to claim any touch used here unless a test lowers it. The comparison is strict,
    // so a touch exactly at the limit is refused.
    float claimBelowX = 1e9f;
    std::function<void()> onBegan, onBack;
};

class InputTest : public SceneFixture {
  protected:
    // The first call also starts the scene, and later calls add to the same one. A layer registers
    // for touches when it joins the running scene, so mode and priority are already set by then,
    // and layers register in the order of the add calls. The returned pointer is bare: the scene
    // holds the layer.
    InputLayer* add(const std::string& name, TouchMode mode, int priority = 0, int z = 0) {
        if (!scene_) scene_ = runScene();
        auto layer = InputLayer::make(name, &log);
        layer->setTouchMode(mode);
        layer->setTouchPriority(priority);
        layer->setTouchEnabled(true);
        scene_->addChild(layer, z);
        return layer.get();
    }
    Scene* scene_ = nullptr;
    std::vector<std::string> log;
};

TEST_F(InputTest, TargetedDelegatesByPriorityClaimAndSwallow) {
    InputLayer* late = add("late", TouchMode::OneByOne, 10);
    InputLayer* first = add("first", TouchMode::OneByOne, -5);
    add("all", TouchMode::AllAtOnce);
    // Lower priority numbers are asked first, so "first" at -5 comes before "late" at 10 although
    // it was added after it. With the limit at 100, a touch at x 50 is claimed and one at x 500 is
    // refused by both.
    first->claimBelowX = late->claimBelowX = 100;

    director().dispatchTouchBegan(1, Vec2(50, 50));  // claimed and swallowed by "first"
    director().dispatchTouchMoved(1, Vec2(60, 50));
    director().dispatchTouchEnded(1, Vec2(60, 50));
    EXPECT_EQ(log, (std::vector<std::string>{"first:began+", "first:moved", "first:ended"}));

    log.clear();
    director().dispatchTouchBegan(2, Vec2(500, 50));  // nobody claims: it reaches the multi-touch layer
    // A one-by-one layer that refused the start hears nothing more of that touch, so the move and
    // the end reach only "all".
    director().dispatchTouchMoved(2, Vec2(510, 50));
    director().dispatchTouchEnded(2, Vec2(510, 50));
    EXPECT_EQ(log, (std::vector<std::string>{"first:began-", "late:began-", "all:all-began1",
                                             "all:all-moved1", "all:all-ended1"}));
}

TEST_F(InputTest, EqualPrioritiesGoToTheLastRegisteredFirst) {
    InputLayer* under = add("under", TouchMode::OneByOne, 0);
    InputLayer* over = add("over", TouchMode::OneByOne, 0, 1);
    under->claimBelowX = over->claimBelowX = 1e9f;
    director().dispatchTouchBegan(1, Vec2(1, 1));
    // Claiming also swallows by default, so "under" is not even asked.
    EXPECT_EQ(log, (std::vector<std::string>{"over:began+"}));
}

TEST_F(InputTest, ANonSwallowingClaimStillReachesOthers) {
    InputLayer* watcher = add("watcher", TouchMode::OneByOne, -1);
    // The claim still brings the watcher the end of the touch, but the touch is no longer kept
    // from the others. In both events the one-by-one layer is called before the all-at-once layer.
    watcher->setSwallowsTouches(false);
    add("all", TouchMode::AllAtOnce);
    director().dispatchTouchBegan(1, Vec2(1, 1));
    director().dispatchTouchEnded(1, Vec2(1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"watcher:began+", "all:all-began1", "watcher:ended",
                                             "all:all-ended1"}));
}

TEST_F(InputTest, CancelReachesTheClaimerAndMultiTouchGetsAllTouchesOfAnEvent) {
    InputLayer* claimer = add("claimer", TouchMode::OneByOne);
    claimer->claimBelowX = 100;
    add("all", TouchMode::AllAtOnce);
    // Each touch is offered to the claimer separately. It takes the one at x 10 and refuses those
    // at 200 and 300, and those two then reach "all" together in one call. The cancel splits the
    // same way: one for the claimer, two for "all".
    director().getTouchDispatcher().touchesBegan({{1, Vec2(10, 0)}, {2, Vec2(200, 0)}, {3, Vec2(300, 0)}});
    director().getTouchDispatcher().touchesCancelled(
        {{1, Vec2(10, 0)}, {2, Vec2(200, 0)}, {3, Vec2(300, 0)}});
    EXPECT_EQ(log, (std::vector<std::string>{"claimer:began+", "claimer:began-", "claimer:began-",
                                             "all:all-began2", "claimer:cancelled", "all:all-cancelled2"}));
    EXPECT_EQ(director().getTouchDispatcher().activeTouchCount(), 0u);
}

TEST_F(InputTest, TouchKeepsItsStartAndPreviousLocation) {
    struct Probe : Layer {
        Vec2 start, previous, now;
        // Without this claim the probe would get no moves.
        bool touchBegan(Touch*) override { return true; }
        void touchMoved(Touch* t) override {
            start = t->getStartLocation();
            previous = t->getPreviousLocation();
            now = t->getLocation();
        }
    };
    Scene* scene = runScene();
    auto probe = makeRef<Probe>();
    probe->setTouchMode(TouchMode::OneByOne);
    probe->setTouchEnabled(true);
    scene->addChild(probe);
    director().dispatchTouchBegan(4, Vec2(1, 2));
    director().dispatchTouchMoved(4, Vec2(3, 4));
    // The second move shifts the previous location on to (3, 4), while the start stays at (1, 2).
    director().dispatchTouchMoved(4, Vec2(5, 6));
    EXPECT_EQ(probe->start, Vec2(1, 2));
    EXPECT_EQ(probe->previous, Vec2(3, 4));
    EXPECT_EQ(probe->now, Vec2(5, 6));
}

// Lifted touches are reused for new fingers, but only when nobody kept one: a touch a delegate still holds
// keeps its own finger's story, and a reused one starts afresh.
TEST_F(InputTest, ANewFingerNeverGetsATouchSomebodyStillHolds) {
    struct Keeper : Layer {
        std::vector<Ptr<Touch>> kept;
        // Bare pointers do not hold a touch, so recording one here leaves it open to reuse. Only
        // the entries in kept hold a reference.
        std::vector<Touch*> seen;
        bool keep = false;
        bool touchBegan(Touch* t) override {
            seen.push_back(t);
            if (keep) kept.push_back(Ptr<Touch>(t));
            return true;
        }
    };
    Scene* scene = runScene();
    auto keeper = makeRef<Keeper>();
    keeper->setTouchMode(TouchMode::OneByOne);
    keeper->setTouchEnabled(true);
    scene->addChild(keeper);

    keeper->keep = true;
    director().dispatchTouchBegan(1, Vec2(10, 10));
    director().dispatchTouchEnded(1, Vec2(20, 20));
    keeper->keep = false;
    // The first touch is still held, so this finger has to get another object. Nothing keeps that
    // one, which leaves it free for finger 3.
    director().dispatchTouchBegan(2, Vec2(30, 30));
    director().dispatchTouchMoved(2, Vec2(31, 31));
    director().dispatchTouchEnded(2, Vec2(32, 32));
    director().dispatchTouchBegan(3, Vec2(40, 40));
    director().dispatchTouchEnded(3, Vec2(41, 41));

    ASSERT_EQ(keeper->seen.size(), 3u);
    // The kept touch is left as its finger ended, and the next finger got another object.
    EXPECT_NE(keeper->seen[1], keeper->seen[0]);
    EXPECT_EQ(keeper->kept[0]->getId(), 1);
    EXPECT_EQ(keeper->kept[0]->getLocation(), Vec2(20, 20));
    EXPECT_EQ(keeper->kept[0]->getStartLocation(), Vec2(10, 10));
    // Nobody kept the second finger's touch: the third reuses it, started afresh.
    EXPECT_EQ(keeper->seen[2], keeper->seen[1]);
    EXPECT_EQ(keeper->seen[2]->getId(), 3);
    // Nothing of finger 2 is left: its path from (30, 30) to (32, 32) does not show in the start
    // or the location.
    EXPECT_EQ(keeper->seen[2]->getStartLocation(), Vec2(40, 40));
    EXPECT_EQ(keeper->seen[2]->getLocation(), Vec2(41, 41));
    EXPECT_EQ(director().getTouchDispatcher().activeTouchCount(), 0u);
}

TEST_F(InputTest, ALayerRemovedDuringItsOwnTouchSurvivesAndGetsNothingMore) {
    InputLayer* popup = add("popup", TouchMode::OneByOne, -10);
    add("below", TouchMode::OneByOne, 0);
    popup->onBegan = [popup] {
        // This drops the scene's hold on the popup while its own touchBegan is still running. The
        // object must last until that call has returned.
        popup->removeFromParent();
        popup->setVisible(false);  // still alive here (checked by the sanitizer build)
    };
    director().dispatchTouchBegan(1, Vec2(1, 1));
    director().dispatchTouchEnded(1, Vec2(1, 1));
    // The popup claimed before leaving; unregistered, it loses the claim, so the end goes nowhere.
    EXPECT_EQ(log, (std::vector<std::string>{"popup:began+"}));
    director().step(0);  // the end-of-frame release
    log.clear();
    // With the popup unregistered, a new touch goes to "below". It had not seen touch 1, because
    // the popup's claim swallowed the start.
    director().dispatchTouchBegan(2, Vec2(1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"below:began+"}));
}

TEST_F(InputTest, LayersRegisterOnlyWhileRunning) {
    InputLayer* layer = add("layer", TouchMode::AllAtOnce);
    TouchDispatcher& dispatcher = director().getTouchDispatcher();
    EXPECT_TRUE(dispatcher.isStandardDelegateRegistered(layer));
    // Holds the layer while it is out of the scene, so that the same object can be added again.
    Ptr<Node> keep(layer);
    layer->removeFromParent();
    EXPECT_FALSE(dispatcher.isStandardDelegateRegistered(layer));
    scene_->addChild(keep);
    EXPECT_TRUE(dispatcher.isStandardDelegateRegistered(layer));
    // Turning touch off unregisters the layer even though it is still in the running scene. When
    // it is turned on again, the new mode decides which kind of delegate it becomes.
    layer->setTouchEnabled(false);
    EXPECT_FALSE(dispatcher.isStandardDelegateRegistered(layer));
    layer->setTouchMode(TouchMode::OneByOne);
    layer->setTouchEnabled(true);
    EXPECT_TRUE(dispatcher.isTargetedDelegateRegistered(layer));
}

TEST_F(InputTest, BackKeyReachesTheFrontMostKeypadLayer) {
    Scene* scene = runScene();
    auto screen = InputLayer::make("screen", &log);
    screen->setKeypadEnabled(true);
    scene->addChild(screen);
    auto dialog = InputLayer::make("dialog", &log);
    dialog->setKeypadEnabled(true);
    auto plain = InputLayer::make("plain", &log);  // not keypad-enabled
    scene->addChild(dialog);
    // The plain layer is added last and so lies in front, but without the keypad enabled it is
    // passed over and the dialog gets the key.
    scene->addChild(plain);

    director().queueKeyBack();
    EXPECT_TRUE(log.empty());  // queued input waits for the frame
    director().step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"dialog:back"}));

    // A dialog that closes itself on back: safe, and the next back goes to the screen.
    dialog->onBack = [d = dialog.get()] { d->removeFromParent(); };
    // Lets go of the test's own reference, so nothing here keeps the dialog alive when its
    // callback removes it from the scene.
    dialog = nullptr;
    director().dispatchKeyBack();
    director().dispatchKeyBack();
    EXPECT_EQ(log, (std::vector<std::string>{"dialog:back", "dialog:back", "screen:back"}));
    screen->removeFromParent();
    // False tells the caller that no layer took the key.
    EXPECT_FALSE(director().dispatchKeyBack());
}

TEST_F(InputTest, QueuedTouchesArriveAtTheStartOfTheNextFrame) {
    add("all", TouchMode::AllAtOnce);
    director().queueTouchBegan(1, Vec2(5, 5));
    director().queueTouchEnded(1, Vec2(5, 5));
    EXPECT_TRUE(log.empty());
    // Both events arrive in one frame, in the order they were queued, so a tap shorter than a
    // frame is not lost.
    director().step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"all:all-began1", "all:all-ended1"}));
}

}  // namespace
