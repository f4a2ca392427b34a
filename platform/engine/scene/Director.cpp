/*
 * Drives a game frame by frame on one shared object. Scene requests and queued input are only
 * stored when they arrive; step() later takes them up in a fixed order, so handlers run at known
 * points of the frame. Scene changes pass through applyNextScene(), which treats transitions as
 * running scenes that hold the outgoing and incoming ones. Queued and immediate input end in the
 * same dispatch methods, where an observer sees each event first. The size methods keep the scales
 * that turn frame pixels into design points.
 */
#include "engine/scene/Director.h"

#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Modules.h"
#include "engine/core/PurgeHandlers.h"
#include "engine/scene/Transition.h"
#include "engine/services/SettingsStore.h"

namespace engine {

namespace {
// Shared by the constructor and resetForTests(), so a reset returns to the sizes of a fresh
// director.
constexpr float kDefaultWidth = 1024, kDefaultHeight = 800;
}

Director& Director::shared() {
    // Never destroyed: nodes still alive at process exit unregister through it from their destructors.
    static Director* director = new Director();
    return *director;
}

// Frame and design size start equal, which matches the initial scales of 1, so
// convertFrameToDesign() works before any size is set and only flips y.
Director::Director() {
    frameSize_ = Size(kDefaultWidth, kDefaultHeight);
    designSize_ = frameSize_;
}

// ---- scenes ----

void Director::runWithScene(Ptr<Scene> scene) {
    replaceScene(std::move(scene));
}

void Director::replaceScene(Ptr<Scene> scene) {
    // A refused null leaves an earlier request queued, and lets applyNextScene() enter the new
    // scene without a null check.
    if (!scene) {
        log("Director::replaceScene: the scene is null");
        return;
    }
    // Only stored here, so a handler of the running scene can ask for a change without that scene
    // being torn down during its own call.
    next_ = std::move(scene);
}

void Director::applyNextScene() {
    // next_ is emptied before any scene hook runs, so a replaceScene() call from a hook queues a
    // change for the following step and isn't overwritten here.
    Ptr<Scene> next = std::move(next_);
    next_ = nullptr;
    if (next == running_) return;
    purgeAfterFrame_ = true;

    // A transition that is showing hands over to its incoming scene first (at its end, or cut short).
    if (auto* transition = dynamic_cast<TransitionScene*>(running_.get())) {
        // running_ is reassigned below while the raw transition pointer is still in use; this
        // reference keeps the transition alive until the function returns.
        Ptr<Scene> keep = running_;
        Ptr<Scene> in = transition->inScene_;
        transition->onExit();
        transition->cleanup();
        running_ = in;
        touchDispatcher_.setDispatchEvents(true);
        // A request for the incoming scene itself is complete after the handover. Any other
        // request goes on with the incoming scene as the running one, which is then replaced like
        // any scene.
        if (next == in) return;
    }

    if (auto* transition = dynamic_cast<TransitionScene*>(next.get())) {
        // The old scene gets no exit calls here; the transition takes it over, and it may be null
        // when the first scene shown is a transition. Touches in progress are cancelled, and
        // dispatch stays off until the handover above turns it on again.
        transition->outScene_ = running_;
        running_ = next;
        touchDispatcher_.cancelAllTouches();
        touchDispatcher_.setDispatchEvents(false);
        transition->onEnter();
        return;
    }

    // The local reference keeps the old scene alive through its exit hooks, and running_ still
    // names it meanwhile. The new scene enters only after the old one's cleanup, when running_
    // already points to the new one.
    if (running_) {
        Ptr<Scene> old = running_;
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    running_ = next;
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
}

// ---- the frame loop ----

void Director::step(float dt) {
    if (!animating_) return;
    if (!(dt >= 0) || std::isinf(dt)) dt = 0;  // NaN and negative steps from a broken clock count as none
    ++frames_;
    modules::frameStepped();
    if (next_) applyNextScene();
    deliverQueuedInput();
    MainQueue::drain();
    if (!paused_) {
        // The scheduler takes the raw dt, while actions and totalTime_ take the scaled one. The
        // scale is read before the scheduler runs, so a callback that changes it affects actions
        // from the next frame: dt 0.02 at scale 0.5 moves them by 0.01.
        float scaled = dt * scheduler_.getTimeScale();
        scheduler_.update(dt);
        actionManager_.update(scaled);
        totalTime_ += scaled;
    }
    if (drawHook_) drawHook_(running_.get());
    AutoreleasePool::drain();
    SettingsStore::shared().flushIfDirty();
    if (purgeAfterFrame_) {
        purgeAfterFrame_ = false;
        purgeUnusedPictures();
    }
}

void Director::purgeUnusedPictures() {
    purge_handlers::runAll();
#if defined(__GLIBC__)
    // Large pictures freed above may sit in the heap's free lists; hand the pages back.
    malloc_trim(0);
#endif
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}
void Director::stopAnimation() {
    animating_ = false;
}
void Director::startAnimation() {
    animating_ = true;
}

void Director::setAnimationInterval(double seconds) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // the size and scale setters below do the same.
    if (!(seconds > 0)) {
        log("Director::setAnimationInterval: %f is not a positive interval", seconds);
        return;
    }
    animationInterval_ = seconds;
}

void Director::end() {
    endRequested_ = true;
}

// ---- sizes ----

void Director::setFrameSize(float widthPixels, float heightPixels) {
    if (!(widthPixels > 0) || !(heightPixels > 0)) {
        log("Director::setFrameSize: %.0fx%.0f is not a frame size", widthPixels, heightPixels);
        return;
    }
    // The design size and scales keep their old values, so setDesignResolutionSize() has to be
    // called after this for them to follow the new frame.
    frameSize_ = Size(widthPixels, heightPixels);
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (!(width > 0) || !(height > 0)) {
        log("Director::setDesignResolutionSize: %.0fx%.0f is not a design size", width, height);
        return;
    }
    double fw = frameSize_.width, fh = frameSize_.height;
    switch (policy) {
        case ResolutionPolicy::FixedWidth:
            // The tiny allowance keeps exact quotients (1080 * 1024 / 1920 = 576) from rounding up.
            designSize_ = Size(width, float(std::ceil(fh * width / fw - 1e-9)));
            scaleX_ = scaleY_ = float(fw / width);
            break;
        case ResolutionPolicy::FixedHeight:
            // For a 1920x1080 frame and a design height of 768, the width is 1920 * 768 / 1080 =
            // 1365.33, rounded up to 1366, and both scales are 1.40625. Rounding up makes the
            // design area cover the whole frame.
            designSize_ = Size(float(std::ceil(fw * height / fh - 1e-9)), height);
            scaleX_ = scaleY_ = float(fh / height);
            break;
        case ResolutionPolicy::ExactFit:
            designSize_ = Size(width, height);
            scaleX_ = float(fw / width);
            scaleY_ = float(fh / height);
            break;
    }
}

Vec2 Director::convertFrameToDesign(const Vec2& pixel) const {
    // With a 1920x1080 frame, a 1024x576 design and scale 1.875, pixel (960, 270) becomes (512,
    // 576 - 144) = (512, 432).
    return Vec2(pixel.x / scaleX_, designSize_.height - pixel.y / scaleY_);
}

void Director::setContentScaleFactor(float factor) {
    if (!(factor > 0)) {
        log("Director::setContentScaleFactor: %f is not a scale", factor);
        return;
    }
    contentScale_ = factor;
}

// ---- input ----

void Director::queueTouchBegan(int id, const Vec2& point) {
    queuedInput_.push_back({InputKind::Began, id, point});
}
void Director::queueTouchMoved(int id, const Vec2& point) {
    queuedInput_.push_back({InputKind::Moved, id, point});
}
void Director::queueTouchEnded(int id, const Vec2& point) {
    queuedInput_.push_back({InputKind::Ended, id, point});
}
void Director::queueTouchCancelled(int id, const Vec2& point) {
    queuedInput_.push_back({InputKind::Cancelled, id, point});
}
void Director::queueKeyBack() {
    queuedInput_.push_back({InputKind::Back, 0, Vec2()});
}
void Director::queueKeyMenu() {
    queuedInput_.push_back({InputKind::Menu, 0, Vec2()});
}

void Director::dispatchTouchBegan(int id, const Vec2& point) {
    // Runs before the touch dispatcher is asked, so the observer is also told of touches that
    // arrive while dispatch is turned off.
    if (inputObserver_) inputObserver_(InputKind::Began, id, point);
    const TouchPoint touch{id, point};
    touchDispatcher_.touchesBegan(&touch, 1);
}
void Director::dispatchTouchMoved(int id, const Vec2& point) {
    if (inputObserver_) inputObserver_(InputKind::Moved, id, point);
    const TouchPoint touch{id, point};
    touchDispatcher_.touchesMoved(&touch, 1);
}
void Director::dispatchTouchEnded(int id, const Vec2& point) {
    if (inputObserver_) inputObserver_(InputKind::Ended, id, point);
    const TouchPoint touch{id, point};
    touchDispatcher_.touchesEnded(&touch, 1);
}
void Director::dispatchTouchCancelled(int id, const Vec2& point) {
    if (inputObserver_) inputObserver_(InputKind::Cancelled, id, point);
    const TouchPoint touch{id, point};
    touchDispatcher_.touchesCancelled(&touch, 1);
}
bool Director::dispatchKeyBack() {
    if (inputObserver_) inputObserver_(InputKind::Back, 0, Vec2(0, 0));
    // The result reaches only direct callers; deliverQueuedInput() drops it.
    return keypadDispatcher_.dispatchBack();
}
bool Director::dispatchKeyMenu() {
    if (inputObserver_) inputObserver_(InputKind::Menu, 0, Vec2(0, 0));
    return keypadDispatcher_.dispatchMenu();
}

void Director::deliverQueuedInput() {
    // Handlers may queue more input: that waits for the next frame.
    // The two lists trade places each frame, so both keep their capacity.
    std::vector<QueuedInput>& events = deliveringInput_;
    // deliveringInput_ was cleared at the end of the last delivery, so the swap leaves
    // queuedInput_ empty. Handlers then push to the other vector, which keeps this loop's
    // iterators valid.
    events.swap(queuedInput_);
    for (const QueuedInput& e : events) {
        switch (e.kind) {
            case InputKind::Began:
                dispatchTouchBegan(e.id, e.point);
                break;
            case InputKind::Moved:
                dispatchTouchMoved(e.id, e.point);
                break;
            case InputKind::Ended:
                dispatchTouchEnded(e.id, e.point);
                break;
            case InputKind::Cancelled:
                dispatchTouchCancelled(e.id, e.point);
                break;
            case InputKind::Back:
                dispatchKeyBack();
                break;
            case InputKind::Menu:
                dispatchKeyMenu();
                break;
        }
    }
    events.clear();
}

void Director::resetForTests() {
    next_ = nullptr;
    if (running_) {
        Ptr<Scene> old = running_;
        if (auto* transition = dynamic_cast<TransitionScene*>(old.get())) {
            Ptr<Scene> in = transition->inScene_;
            transition->onExit();
            transition->cleanup();
            // The transition is closed first, then its incoming scene goes through the normal exit
            // below. The outgoing scene is left to the transition's own exit and cleanup.
            old = in;
        }
        // Cleared before the exit hooks, so getRunningScene() returns null while they run, unlike
        // in a normal scene change.
        running_ = nullptr;
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    touchDispatcher_.removeAllDelegates();
    touchDispatcher_.cancelAllTouches();
    touchDispatcher_.setDispatchEvents(true);
    keypadDispatcher_.removeAllDelegates();
    scheduler_.unscheduleAll();
    scheduler_.setTimeScale(1);
    actionManager_.removeAllActions();
    queuedInput_.clear();
    paused_ = false;
    animating_ = true;
    endRequested_ = false;
    purgeAfterFrame_ = false;
    animationInterval_ = 1.0 / 60;
    totalTime_ = 0;
    frames_ = 0;
    drawHook_ = nullptr;
    inputObserver_ = nullptr;
    frameSize_ = Size(kDefaultWidth, kDefaultHeight);
    designSize_ = frameSize_;
    scaleX_ = scaleY_ = 1;
    contentScale_ = 1;
    maxTextureSize_ = 0;
    // Last, so that objects autoreleased by the exit hooks and removals above are let go before
    // the next test starts.
    AutoreleasePool::drain();
}

}  // namespace engine
