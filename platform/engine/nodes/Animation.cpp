/*
 * Builds frame lists and turns them into the flat table that players read. The ways in for frames
 * drop nulls, so the loops here use the entries unchecked. The table is made on demand and kept
 * until a frame is appended; one already handed out stays as it was, with its own hold on its
 * frames. A player shows a frame by index through the table's show function, which ends in
 * Sprite::showFrameLook.
 */
#include "engine/nodes/Animation.h"

#include "engine/nodes/Sprite.h"

namespace engine {

Ptr<AnimationFrame> AnimationFrame::create(Ptr<SpriteFrame> frame, float delayUnits, ValueDict userInfo) {
    return makeRef<AnimationFrame>(std::move(frame), delayUnits, std::move(userInfo));
}

bool AnimationFrame::init(Ptr<SpriteFrame> frame, float delayUnits, ValueDict userInfo) {
    if (!frame) return false;
    frame_ = std::move(frame);
    // A negative or zero delay becomes 0: the frame takes no time and starts at the same moment as
    // the next one.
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
    if (!entry) return;
    frames_.push_back(entry);
    // Drops only this reference: a player that holds the old table keeps it, and the next table()
    // call builds a new one.
    table_.reset();
}

void Animation::addFrame(Ptr<AnimationFrame> frame) {
    if (!frame) return;
    frames_.push_back(std::move(frame));
    table_.reset();
}

Ptr<AnimationTable> Animation::table() const {
    if (table_) return table_;
    Ptr<AnimationTable> table(new AnimationTable());
    const float total = totalDelayUnits();
    float accumulated = 0;
    // The spans hold raw SpriteFrame pointers, so the table needs its own references to the
    // entries that own them.
    table->frames_ = frames_;
    table->starts_.reserve(frames_.size());
    table->spans_.reserve(frames_.size());
    for (const Ptr<AnimationFrame>& frame : frames_) {
        // Delays of 1, 2 and 1 units give starts of 0, 0.25 and 0.75. When the units add up to 0,
        // each start is 0, which avoids a division by zero.
        table->starts_.push_back(total > 0 ? accumulated / total : 0.0f);
        AnimationSpan span;
        span.frame = frame->spriteFrame();
        span.look = span.frame->look();
        table->spans_.push_back(span);
        accumulated += frame->delayUnits();
    }
    // Qualified because the starts() accessor hides the base field. The pointer stays good because
    // the vector does not change after this.
    table->FrameTrack::starts = table->starts_.data();
    table->count = std::uint32_t(table->starts_.size());
    table->show = &AnimationTable::showOnSprite;
    table_ = table;
    return table;
}

void AnimationTable::showOnSprite(const FrameTrack& track, Node* target, std::uint32_t frame) {
    // Neither cast is checked: the track must be an AnimationTable, the target a Sprite, and the
    // index below count.
    const auto& table = static_cast<const AnimationTable&>(track);
    static_cast<Sprite*>(target)->showFrameLook(table.spans_[frame].look);
}

float Animation::totalDelayUnits() const {
    float total = 0;
    for (const Ptr<AnimationFrame>& frame : frames_) total += frame->delayUnits();
    return total;
}

Ptr<Animation> Animation::clone() const {
    // The copy has its own list but shares the AnimationFrame objects, and it builds its own
    // table.
    Ptr<Animation> copy = create(frames_, delayPerUnit_, loops_);
    copy->setRestoreOriginalFrame(restoreOriginalFrame_);
    return copy;
}

}  // namespace engine
