/*
 * Plays a timed change between two scenes by acting as the running scene that holds both as
 * children. onEnter() attaches the scenes and sets the pose for progress 0, then each update()
 * turns elapsed time into a progress t and hands it to the subclass's animate(). At the end
 * finish() queues the incoming scene with the director, and onExit() detaches both scenes and
 * closes the outgoing one's life cycle. The outgoing scene may be null throughout, while init()
 * guarantees the incoming one.
 */
#include "engine/scene/Transition.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
// Transitions always end with the scenes at rest: origin, unscaled, visible, anchored at the centre.
void restLook(Scene* scene) {
    if (!scene) return;
    scene->setPosition(Vec2(0, 0));
    scene->setScale(1);
    scene->setVisible(true);
    scene->setAnchorPoint(Vec2(0.5f, 0.5f));
}
}  // namespace

bool TransitionScene::init(float duration, Ptr<Scene> scene) {
    // A NaN duration would never end, and input stays off while a transition plays.
    if (!scene || !(duration >= 0)) {
        log("Transition: %s", scene ? "negative duration" : "no incoming scene");
        return false;
    }
    if (!Scene::init()) return false;
    duration_ = duration;
    inScene_ = std::move(scene);
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // The children are attached without enter / exit: the outgoing scene is already running and the
    // incoming one enters here, once.
    if (outScene_) {
        outScene_->onExitTransitionDidStart();
        outScene_->zOrder_ = 0;
        outScene_->parent_ = this;
        insertChild(outScene_);
    }
    inScene_->zOrder_ = 1;
    inScene_->parent_ = this;
    insertChild(inScene_);
    inScene_->onEnter();
    // Reset after the incoming scene's onEnter(), so a position or scale set there does not
    // disturb the animation. animate(0) must follow, or the first frame would show both scenes at
    // rest.
    restLook(outScene_.get());
    restLook(inScene_.get());
    animate(0);
    scheduleUpdate();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    bool done = elapsed_ + kTimeEpsilon >= duration_;
    // The last call gets exactly 1 even when a long step overshoots, and a zero duration is never
    // divided by. With duration 0.5 and elapsed 0.25, t is 0.5.
    animate(done || duration_ <= 0 ? 1.0f : elapsed_ / duration_);
    if (done) finish();
}

void TransitionScene::finish() {
    // Set first, so that a further update() returns at once and onExit() does not reset the looks
    // again.
    finished_ = true;
    unscheduleUpdate();
    resetLooks();
    Director::shared().replaceScene(inScene_);
}

void TransitionScene::resetLooks() {
    restLook(outScene_.get());
    restLook(inScene_.get());
}

void TransitionScene::onExit() {
    // Reached unfinished when the transition is replaced before its time is up; the scenes would
    // otherwise keep a half-animated position or scale.
    if (!finished_) {
        finished_ = true;
        resetLooks();
    }
    // Both scenes can outlive the transition, so their parent pointers must not keep pointing at
    // it. The list is emptied before Scene::onExit() so that the base class finds no children to
    // exit; the outgoing scene gets its exit explicitly below.
    for (auto& child : children_) child->parent_ = nullptr;
    children_.clear();
    Scene::onExit();
    if (outScene_) {
        outScene_->onExit();
        outScene_->cleanup();
    }
    inScene_->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
}

// ---- the transitions ----

Ptr<TransitionFlipX> TransitionFlipX::create(float duration, Ptr<Scene> scene) {
    return makeRef<TransitionFlipX>(duration, std::move(scene));
}

// Each call sets visibility afresh, so a step may jump over the midpoint. The outgoing width is
// 0.5 at t = 0.25, and the incoming width is 0 at t = 0.5 and 0.5 at t = 0.75.
void TransitionFlipX::animate(float t) {
    Scene* out = getOutScene();
    Scene* in = getInScene();
    if (t < 0.5f) {
        if (out) {
            out->setVisible(true);
            out->setScaleX(1 - 2 * t);
        }
        in->setVisible(false);
    } else {
        if (out) out->setVisible(false);
        in->setVisible(true);
        in->setScaleX(2 * t - 1);
    }
}

Ptr<TransitionSlideInT> TransitionSlideInT::create(float duration, Ptr<Scene> scene) {
    return makeRef<TransitionSlideInT>(duration, std::move(scene));
}

// The scenes stay exactly h apart, so their edges meet: with h = 800 and t = 0.25 the incoming one
// is at y = 600 and the outgoing one at -200.
void TransitionSlideInT::animate(float t) {
    float h = Director::shared().getVisibleSize().height;
    getInScene()->setPosition(0, h * (1 - t));
    if (Scene* out = getOutScene()) out->setPosition(0, -h * t);
}

Ptr<TransitionSlideInB> TransitionSlideInB::create(float duration, Ptr<Scene> scene) {
    return makeRef<TransitionSlideInB>(duration, std::move(scene));
}

// The signs are mirrored from TransitionSlideInT: with h = 800 and t = 0.25, incoming -600 and
// outgoing 200.
void TransitionSlideInB::animate(float t) {
    float h = Director::shared().getVisibleSize().height;
    getInScene()->setPosition(0, -h * (1 - t));
    if (Scene* out = getOutScene()) out->setPosition(0, h * t);
}

}  // namespace engine
