#include "engine/nodes/Animate.h"

#include <cmath>

#include "engine/nodes/Sprite.h"

namespace engine {

Ptr<Animate> Animate::create(Ptr<Animation> animation) {
    return makeRef<Animate>(std::move(animation));
}

bool Animate::init(Ptr<Animation> animation) {
    if (!animation) return false;
    animation_ = std::move(animation);
    int loops = animation_->loops() < 1 ? 1 : animation_->loops();
    if (!initWithDuration(animation_->duration() * float(loops))) return false;
    float total = animation_->totalDelayUnits();
    float accumulated = 0;
    splitTimes_.clear();
    for (const Ptr<AnimationFrame>& frame : animation_->frames()) {
        splitTimes_.push_back(total > 0 ? accumulated / total : 0.0f);
        accumulated += frame->delayUnits();
    }
    return true;
}

Ptr<Action> Animate::clone() const {
    return create(animation_->clone());
}

Ptr<Action> Animate::reverse() const {
    std::vector<Ptr<AnimationFrame>> frames(animation_->frames().rbegin(), animation_->frames().rend());
    Ptr<Animation> reversed =
        Animation::create(std::move(frames), animation_->delayPerUnit(), animation_->loops());
    reversed->setRestoreOriginalFrame(animation_->restoreOriginalFrame());
    return create(reversed);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    Sprite* sprite = dynamic_cast<Sprite*>(target);
    originalFrame_ = (sprite && animation_->restoreOriginalFrame()) ? sprite->getSpriteFrame() : nullptr;
    currentFrame_ = -1;
}

void Animate::stop() {
    Sprite* sprite = dynamic_cast<Sprite*>(getTarget());
    if (sprite && originalFrame_) sprite->setSpriteFrame(originalFrame_);
    originalFrame_.reset();
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (splitTimes_.empty()) return;
    int frameCount = int(splitTimes_.size());
    int index = frameCount - 1;  // t == 1 ends on the last frame
    if (t < 1.0f) {
        int loops = animation_->loops() < 1 ? 1 : animation_->loops();
        float scaled = t * float(loops);
        float within = scaled - std::floor(scaled);
        index = 0;
        for (int i = 1; i < frameCount && splitTimes_[std::size_t(i)] <= within; ++i) index = i;
    }
    if (index == currentFrame_) return;
    currentFrame_ = index;
    if (Sprite* sprite = dynamic_cast<Sprite*>(getTarget())) {
        sprite->setSpriteFrame(Ptr<SpriteFrame>(animation_->frames()[std::size_t(index)]->spriteFrame()));
    }
}

}  // namespace engine
