#include "engine/nodes/Animate.h"

#include <cmath>
#include <typeinfo>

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
    table_ = animation_->table();
    loops_ = float(loops);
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
    shownUntil_ = -1;
    // Exact types, told by the address of their type_info (no string compare; another copy of it only
    // means the general path).
    plain_ = &typeid(*this) == &typeid(Animate) && sprite && sprite->takesFrameLooks();
}

int Animate::frameAt(float t) {
    const int frameCount = int(table_->count);
    if (t >= 1.0f) {
        shownUntil_ = -1;       // no span: the last frame is not shown for the loop time of one
        return frameCount - 1;  // t == 1 ends on the last frame
    }
    float scaled = t * loops_;
    if (currentFrame_ >= 0 && scaled >= shownFrom_ && scaled < shownUntil_) return currentFrame_;
    return table_->find(scaled, currentFrame_, shownFrom_, shownUntil_);
}

bool Animate::quietSpan(QuietSpan& span) const {
    // frameAt keeps the frame shown while the loop time stays in its span: the update changes nothing.
    if (!plain_ || currentFrame_ < 0 || table_->spans().empty()) return false;
    span.scale = loops_;
    span.from = shownFrom_;
    span.until = shownUntil_;
    span.track = table_.get();  // the frame changes too (on a plain Sprite, as showOnSprite needs)
    span.frame = currentFrame_;
    return true;
}

void Animate::settleFrame(const QuietSpan& span) {
    currentFrame_ = span.frame;
    shownFrom_ = span.from;
    shownUntil_ = span.until;
}

bool Animate::updateThenQuietSpan(float t, QuietSpan& span) {
    Animate::update(t);
    return Animate::quietSpan(span);
}

void Animate::stop() {
    Sprite* sprite = dynamic_cast<Sprite*>(getTarget());
    if (sprite && originalFrame_) sprite->setSpriteFrame(originalFrame_);
    originalFrame_.reset();
    ActionInterval::stop();
}

void Animate::update(float t) {
    const std::vector<AnimationSpan>& spans = table_->spans();
    if (spans.empty()) return;
    const int index = frameAt(t);
    if (index == currentFrame_) return;
    currentFrame_ = index;
    const AnimationSpan& span = spans[std::size_t(index)];
    if (plain_) {
        // A plain Sprite (startWithTarget): no cast, no virtual call, the look taken once.
        static_cast<Sprite*>(getTarget())->showFrameLook(span.look);
    } else if (Sprite* sprite = dynamic_cast<Sprite*>(getTarget())) {
        sprite->setSpriteFrame(Ptr<SpriteFrame>(span.frame));
    }
}

}  // namespace engine
