/*
 * Makes a smooth action jerky by holding back the frame times and handing the inner action equal
 * slices instead. init() fixes the slice count and the inner duration, step() compares the summed
 * time with the next threshold, and isDone() defers to the inner action. clone() and reverse()
 * wrap a new inner action with the same step count.
 */
#include "nubrix/StepAction.h"

namespace Nubrix {

engine::Ptr<StepAction> StepAction::create(engine::Ptr<engine::ActionInterval> inner, int steps) {
    return engine::makeRef<StepAction>(inner, steps);
}

bool StepAction::init(engine::Ptr<engine::ActionInterval> inner, int steps) {
    // A step count below 1 would divide by zero; nothing sensible to play then.
    if (!inner || steps < 1) return false;
    if (!initWithDuration(0)) return false;
    inner_ = inner;
    steps_ = steps;
    next_ = 1;
    innerDuration_ = inner->getDuration();
    elapsedTime_ = 0;
    return true;
}

engine::Ptr<engine::Action> StepAction::clone() const {
    auto copy = engine::ptr_cast<engine::ActionInterval>(inner_->clone());
    return copy ? engine::Ptr<engine::Action>(create(copy, steps_)) : nullptr;
}

engine::Ptr<engine::Action> StepAction::reverse() const {
    auto reversed = engine::ptr_cast<engine::ActionInterval>(inner_->reverse());
    return reversed ? engine::Ptr<engine::Action>(create(reversed, steps_)) : nullptr;
}

bool StepAction::isDone() const {
    return inner_->isDone();
}

void StepAction::startWithTarget(engine::Node* target) {
    engine::Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void StepAction::step(float dt) {
    elapsedTime_ += dt;
    // With a duration of 2 s and 4 steps the thresholds are 0.5, 1, 1.5 and 2. A 1.2 s frame makes
    // one jump; the next frame makes the second.
    if (inner_ && elapsedTime_ > innerDuration_ * static_cast<float>(next_) / static_cast<float>(steps_)) {
        ++next_;
        inner_->step(innerDuration_ / static_cast<float>(steps_));
    }
}

}  // namespace Nubrix
