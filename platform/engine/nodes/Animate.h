// Animate: plays an Animation on a Sprite.
//
// Timing: the duration is the animation's duration (total delay units x delay per unit) times its loops
// (at least 1). Within each loop, frame i shows from the moment the delay units of the frames before it
// have passed: frame 0 at once when the action starts, and the last frame until the action ends. A step
// that jumps past several frames shows the one whose time it reached (never an older one).
// When the action stops and the animation restores its original frame, the sprite gets back the frame it
// showed when the action started.
//
// On a target that is not a Sprite it runs its time and changes nothing. reverse() plays the frames in the
// opposite order with the same delays.
//
// On a Sprite that takes frame looks (Sprite::takesFrameLooks: a plain Sprite, or a subclass that said it
// does not override setSpriteFrame) its update sets only the sprite's frame, so the action manager steps
// it sealed (ActionStepper.h): the frames are the animation's table (Animation::table: each frame's start
// and look, shared by every Animate of the animation, so making one allocates nothing more), a frame
// change sets the sprite from the look (Sprite::showFrameLook), and a step that stays on the same frame
// touches nothing else. On any other Sprite a frame change calls its setSpriteFrame. The span of loop
// time over which the shown frame stays is its quiet span (ActionInterval::quietSpan): the action manager
// steps those steps from a record of its own, without reading the action.
#pragma once

#include <vector>

#include "engine/nodes/Animation.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

class Sprite;

class Animate : public ActionInterval {
  public:
    static Ptr<Animate> create(Ptr<Animation> animation);
    bool init(Ptr<Animation> animation);

    Animation* getAnimation() const { return animation_.get(); }

    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool hasPlainUpdate() const override { return plain_; }
    // The loop time over which the frame shown stays (see frameAt).
    bool quietSpan(QuietSpan& span) const override;
    // A frame change from the action manager's record: the two without virtual calls between them.
    bool updateThenQuietSpan(float t, QuietSpan& span) override;

    void settleFrame(const QuietSpan& span) override;

    // The index of the frame shown last (-1 before the first), for tests and tools.
    int currentFrameIndex() const {
        settleRecord();
        return currentFrame_;
    }

  private:
    // The frame shown at progress t; keeps the span of loop time that frame covers, so that the steps
    // that stay on it (most) only compare.
    int frameAt(float t);

    Ptr<Animation> animation_;
    Ptr<AnimationTable> table_;  // the animation's frames when the action was made (shared, never changes)
    float loops_ = 1;
    bool plain_ = false;                     // started on a Sprite that takes frame looks
    float shownFrom_ = 0, shownUntil_ = -1;  // loop time (t x loops) the shown frame covers
    Ptr<SpriteFrame> originalFrame_;
    int currentFrame_ = -1;
};

}  // namespace engine
