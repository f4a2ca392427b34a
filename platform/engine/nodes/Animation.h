// Animation: a list of sprite frames, each shown for a number of delay units; one unit lasts delayPerUnit
// seconds. loops is how many times the whole list plays (values below 1 count as 1). restoreOriginalFrame
// puts back the frame that the sprite showed before the animation when the animation ends.
//
// Data only: the Animate action plays it.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

class AnimationFrame : public Ref {
  public:
    static Ptr<AnimationFrame> create(Ptr<SpriteFrame> frame, float delayUnits, ValueDict userInfo = {});
    AnimationFrame() = default;
    bool init(Ptr<SpriteFrame> frame, float delayUnits, ValueDict userInfo);

    SpriteFrame* spriteFrame() const { return frame_.get(); }
    float delayUnits() const { return delayUnits_; }
    const ValueDict& userInfo() const { return userInfo_; }

  private:
    Ptr<SpriteFrame> frame_;
    float delayUnits_ = 1;
    ValueDict userInfo_;
};

// One frame of an animation as a player shows it.
struct AnimationSpan {
    SpriteFrame* frame = nullptr;  // held by the table
    SpriteFrameLook look;          // frame->look()
};

// An animation's frames as one flat table for players (Animate, Animation::table): when each frame starts,
// as a fraction of one loop (apart, so that looking for a frame reads few lines), and each frame's span. A
// table never changes once made and holds its frames, so a player that holds it is not affected by frames
// added later (as it was not before the table: a player takes the frames when it is made).
// As a FrameTrack (ActionInterval.h) it shows a frame on a Sprite that takes frame looks
// (Sprite::showFrameLook).
class AnimationTable : public Ref, public FrameTrack {
  public:
    const std::vector<float>& starts() const { return starts_; }
    const std::vector<AnimationSpan>& spans() const { return spans_; }

  private:
    friend class Animation;
    static void showOnSprite(const FrameTrack& track, Node* target, std::uint32_t frame);
    std::vector<float> starts_;
    std::vector<AnimationSpan> spans_;
    std::vector<Ptr<AnimationFrame>> frames_;  // what the spans point into
};

class Animation : public Ref {
  public:
    // An empty animation; frames are added with addSpriteFrame.
    static Ptr<Animation> create();
    static Ptr<Animation> create(std::vector<Ptr<AnimationFrame>> frames, float delayPerUnit, int loops = 1);
    // Every frame one unit long.
    static Ptr<Animation> createWithSpriteFrames(const std::vector<Ptr<SpriteFrame>>& frames, float delay,
                                                 int loops = 1);

    Animation() = default;
    bool init(std::vector<Ptr<AnimationFrame>> frames, float delayPerUnit, int loops);

    // Appends a frame one unit long.
    void addSpriteFrame(Ptr<SpriteFrame> frame);
    void addFrame(Ptr<AnimationFrame> frame);

    const std::vector<Ptr<AnimationFrame>>& frames() const { return frames_; }
    std::size_t frameCount() const { return frames_.size(); }
    float totalDelayUnits() const;
    float delayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    // One pass through the frames, in seconds.
    float duration() const { return totalDelayUnits() * delayPerUnit_; }
    int loops() const { return loops_; }
    void setLoops(int loops) { loops_ = loops; }
    bool restoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }

    // A new animation with the same frames, timing and flags.
    Ptr<Animation> clone() const;

    // The frames as a table (see AnimationTable): made at the first call and again after frames are added,
    // so the players of an animation share one.
    Ptr<AnimationTable> table() const;

  private:
    std::vector<Ptr<AnimationFrame>> frames_;
    float delayPerUnit_ = 0;
    int loops_ = 1;
    bool restoreOriginalFrame_ = false;
    mutable Ptr<AnimationTable> table_;  // null until asked for, and after a change to the frames
};

}  // namespace engine
