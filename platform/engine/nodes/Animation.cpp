#include "engine/nodes/Animation.h"

namespace engine {

Ptr<AnimationFrame> AnimationFrame::create(Ptr<SpriteFrame> frame, float delayUnits, ValueDict userInfo) {
    return makeRef<AnimationFrame>(std::move(frame), delayUnits, std::move(userInfo));
}

bool AnimationFrame::init(Ptr<SpriteFrame> frame, float delayUnits, ValueDict userInfo) {
    if (!frame) return false;
    frame_ = std::move(frame);
    delayUnits_ = delayUnits > 0 ? delayUnits : 0;
    userInfo_ = std::move(userInfo);
    return true;
}

Ptr<Animation> Animation::create() {
    return makeRef<Animation>(std::vector<Ptr<AnimationFrame>>(), 0.0f, 1);
}

Ptr<Animation> Animation::create(std::vector<Ptr<AnimationFrame>> frames, float delayPerUnit, int loops) {
    return makeRef<Animation>(std::move(frames), delayPerUnit, loops);
}

Ptr<Animation> Animation::createWithSpriteFrames(const std::vector<Ptr<SpriteFrame>>& frames, float delay,
                                                 int loops) {
    Ptr<Animation> animation = create(std::vector<Ptr<AnimationFrame>>(), delay, loops);
    for (const Ptr<SpriteFrame>& frame : frames) animation->addSpriteFrame(frame);
    return animation;
}

bool Animation::init(std::vector<Ptr<AnimationFrame>> frames, float delayPerUnit, int loops) {
    for (const Ptr<AnimationFrame>& frame : frames) {
        if (frame) frames_.push_back(frame);
    }
    delayPerUnit_ = delayPerUnit > 0 ? delayPerUnit : 0;
    loops_ = loops;
    return true;
}

void Animation::addSpriteFrame(Ptr<SpriteFrame> frame) {
    Ptr<AnimationFrame> entry = AnimationFrame::create(std::move(frame), 1);
    if (entry) frames_.push_back(entry);
}

void Animation::addFrame(Ptr<AnimationFrame> frame) {
    if (frame) frames_.push_back(std::move(frame));
}

float Animation::totalDelayUnits() const {
    float total = 0;
    for (const Ptr<AnimationFrame>& frame : frames_) total += frame->delayUnits();
    return total;
}

Ptr<Animation> Animation::clone() const {
    Ptr<Animation> copy = create(frames_, delayPerUnit_, loops_);
    copy->setRestoreOriginalFrame(restoreOriginalFrame_);
    return copy;
}

}  // namespace engine
