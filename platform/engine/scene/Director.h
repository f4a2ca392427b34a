// The director: runs one scene at a time and steps the frame: input, main-thread work, time, drawing,
// end-of-frame release and the settings flush. A process-wide singleton (Director::shared()).
//
// One frame, step(dt), in this order (nothing happens while the animation is stopped):
//   1. a pending scene change is applied (see below);
//   2. queued input is delivered: touches, then keys, in the order they were queued;
//   3. engine::MainQueue is drained (HTTP responses and other work posted from other threads);
//   4. unless paused: the scheduler (per-frame updates, then timers) and then the action manager, with
//      dt multiplied by the scheduler's time scale; totalTime() advances by that dt;
//   5. the drawing hook, when set, with the running scene (also while paused);
//   6. AutoreleasePool::drain();
//   7. SettingsStore::shared().flushIfDirty();
//   8. when the running scene changed in this step (a change applied, a transition that handed over):
//      purgeUnusedPictures(), once the old scene's nodes are released.
//
// Scene changes: runWithScene and replaceScene take effect at the start of the next step. Without a
// transition: the old scene's onExitTransitionDidStart, onExit and cleanup, then the new scene's onEnter
// and onEnterTransitionDidFinish. With a transition: Transition.h has the order. runWithScene when a scene
// is already running (or queued) acts as replaceScene. The last request before a step wins.
//
// Design resolution (fixed width): design width W spans the frame width; the scale is frame width / W on
// both axes; the design height is ceil(frame height * W / frame width), so nothing is cropped or
// distorted. getWinSize and getVisibleSize are that design size and the visible origin is (0, 0).
//
// Game time advances only through step(dt): the desktop loop passes real time in a window and 1/60 s
// headless; tests call step directly.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/TouchDispatcher.h"

namespace engine {

enum class ResolutionPolicy {
    FixedWidth,   // the design width spans the frame width; the height follows the frame's aspect
    FixedHeight,  // the design height spans the frame height; the width follows the frame's aspect
    ExactFit,     // the design size spans the frame, stretched
};

class Director {
  public:
    static Director& shared();

    // ---- scenes ----
    void runWithScene(Ptr<Scene> scene);
    // A TransitionScene (Transition.h) plays the transition; any other scene replaces at once.
    void replaceScene(Ptr<Scene> scene);
    // The scene being shown (a transition while one plays); null before the first step after runWithScene.
    Scene* getRunningScene() const { return running_.get(); }
    // The scene that the next step switches to, or null.
    Scene* getNextScene() const { return next_.get(); }

    // ---- the frame loop ----
    void step(float dt);
    // Pause: the scheduler and actions stop; input and drawing go on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Stopped: step does nothing at all (the app is in the background).
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    // Asks the desktop loop to quit; it reads isEndRequested() after each frame.
    void end();

    // Releases the pictures that no scene uses: what the picture caches registered (PurgeHandlers.h) runs
    // (textures that only a cache holds are dropped, a file's pixels that no node of the running scene draws
    // are let go until read again), then freed memory goes back to the system. Runs after every scene
    // change; the host calls it on a memory warning (the phone's low-memory call). Safe at any time on the
    // main thread; nothing that draws loses its picture.
    void purgeUnusedPictures();
    bool isEndRequested() const { return endRequested_; }
    // Seconds of game time stepped (not counting paused frames).
    double totalTime() const { return totalTime_; }
    unsigned long frameCount() const { return frames_; }

    // Called once a frame with the running scene (it may be null), after the game time has advanced.
    void setDrawHook(std::function<void(Scene*)> hook) { drawHook_ = std::move(hook); }

    // ---- sizes ----
    void setFrameSize(float widthPixels, float heightPixels);
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    Size getWinSize() const { return designSize_; }
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return Vec2(0, 0); }
    // Frame pixels per design point.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // From a frame pixel (origin top left, y down) to design points (origin bottom left, y up).
    Vec2 convertFrameToDesign(const Vec2& pixel) const;
    // The ratio of the resource set's pixels to design points (sprites divide their pixel sizes by it).
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return contentScale_; }
    // The largest texture side the graphics driver takes, as the owner of the renderer reports it (0 until
    // then). Start-up chooses the resource set by it.
    void setMaxTextureSize(float pixels) { maxTextureSize_ = pixels; }
    float getMaxTextureSize() const { return maxTextureSize_; }

    // ---- input ----
    TouchDispatcher& getTouchDispatcher() { return touchDispatcher_; }
    KeypadDispatcher& getKeypadDispatcher() { return keypadDispatcher_; }
    // Queued input, delivered at the start of the next step; points are in design points.
    void queueTouchBegan(int id, const Vec2& point);
    void queueTouchMoved(int id, const Vec2& point);
    void queueTouchEnded(int id, const Vec2& point);
    void queueTouchCancelled(int id, const Vec2& point);
    void queueKeyBack();
    void queueKeyMenu();
    // What every delivered touch and key is, for an observer that records them (a session recorder).
    enum class InputKind { Began, Moved, Ended, Cancelled, Back, Menu };
    // Called with each touch and key as it is delivered (queued or immediate), before the handlers see it.
    // Null: none.
    void setInputObserver(std::function<void(InputKind, int id, const Vec2& point)> observer) {
        inputObserver_ = std::move(observer);
    }
    // Immediate delivery (tests, the script driver).
    void dispatchTouchBegan(int id, const Vec2& point);
    void dispatchTouchMoved(int id, const Vec2& point);
    void dispatchTouchEnded(int id, const Vec2& point);
    void dispatchTouchCancelled(int id, const Vec2& point);
    bool dispatchKeyBack();
    bool dispatchKeyMenu();

    // ---- time ----
    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actionManager_; }

    // Drops the running and queued scenes (exiting them), every delegate, schedule, action and queued
    // event, and restores the default sizes and flags. For test isolation.
    void resetForTests();

  private:
    Director();
    void applyNextScene();
    void deliverQueuedInput();

    struct QueuedInput {
        InputKind kind;
        int id;
        Vec2 point;
    };

    Ptr<Scene> running_;
    Ptr<Scene> next_;
    bool paused_ = false;
    bool animating_ = true;
    bool endRequested_ = false;
    bool purgeAfterFrame_ = false;  // the running scene changed in this step
    double animationInterval_ = 1.0 / 60;
    double totalTime_ = 0;
    unsigned long frames_ = 0;
    std::function<void(Scene*)> drawHook_;
    std::function<void(InputKind, int, const Vec2&)> inputObserver_;

    Size frameSize_;
    Size designSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float contentScale_ = 1;
    float maxTextureSize_ = 0;

    TouchDispatcher touchDispatcher_;
    KeypadDispatcher keypadDispatcher_;
    Scheduler scheduler_;
    ActionManager actionManager_;
    std::vector<QueuedInput> queuedInput_;
    std::vector<QueuedInput> deliveringInput_;  // being delivered (deliverQueuedInput)
};

}  // namespace engine
