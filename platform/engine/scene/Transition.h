// Scene transitions: a scene that shows the outgoing and the incoming scene while it animates them, for
// Director::replaceScene.
//
// Order of events (the director applies a replace at the start of its next step):
//   step A (start):  the transition becomes the running scene: the outgoing scene's
//                    onExitTransitionDidStart, then the incoming scene's onEnter. Touches are not
//                    dispatched while the transition plays.
//   each step:       the transition's time advances with the scheduler (it freezes while the director is
//                    paused); when it reaches the duration the scenes are put back to their normal look and
//                    the incoming scene is queued as the next scene.
//   next step start: the outgoing scene's onExit (and cleanup), then the incoming scene's
//                    onEnterTransitionDidFinish; the incoming scene is the running scene; touches resume.
// While it plays the transition holds both scenes as children (outgoing behind incoming), so the renderer
// draws them with the ordinary tree walk. Scenes are animated through their scale and position only.
//  - TransitionFlipX: the first half squeezes the outgoing scene horizontally to nothing about its centre,
//    the second half opens the incoming one (hidden during the first half).
//  - TransitionSlideInT / TransitionSlideInB: the incoming scene starts one visible height above (T) or
//    below (B) and slides into place; the outgoing scene moves by the same amount, out of view. Linear.
#pragma once

#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
  public:
    using Scene::init;
    // Null when the scene is null or the duration is negative.
    bool init(float duration, Ptr<Scene> scene);

    float getDuration() const { return duration_; }
    Scene* getInScene() const { return inScene_.get(); }
    Scene* getOutScene() const { return outScene_.get(); }
    bool isFinished() const { return finished_; }

    // Called by the director when the transition becomes the running scene.
    void onEnter() override;
    // Called by the director when the incoming scene takes over.
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;

  protected:
    // Sets the look of both scenes at progress t in [0, 1].
    virtual void animate(float t) = 0;

  private:
    friend class Director;
    void finish();
    void resetLooks();

    float duration_ = 0;
    float elapsed_ = 0;
    bool finished_ = false;
    Ptr<Scene> inScene_;
    Ptr<Scene> outScene_;
};

class TransitionFlipX : public TransitionScene {
  public:
    static Ptr<TransitionFlipX> create(float duration, Ptr<Scene> scene);

  protected:
    void animate(float t) override;
};

class TransitionSlideInT : public TransitionScene {
  public:
    static Ptr<TransitionSlideInT> create(float duration, Ptr<Scene> scene);

  protected:
    void animate(float t) override;
};

class TransitionSlideInB : public TransitionScene {
  public:
    static Ptr<TransitionSlideInB> create(float duration, Ptr<Scene> scene);

  protected:
    void animate(float t) override;
};

}  // namespace engine
