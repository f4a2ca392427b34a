/*
 * Holds the target bookkeeping shared by all actions, and a wrapper that runs an inner interval
 * action at another pace by scaling the time passed to it.
 */
#include "engine/scene/Action.h"

#include "engine/scene/ActionInterval.h"
#include "engine/scene/ActionManager.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

// The original target is kept, so it can still be read after the action has ended.
void Action::stop() {
    target_ = nullptr;
}

// The cheap test for flat records comes first, so getters skip the settling call when there are
// none.
void Action::settleRecord() const {
    if (target_ && ActionManager::anyFlatRecord()) ActionManager::settleEverywhere(target_);
}

Ptr<FiniteTimeAction> FiniteTimeAction::cloneFinite() const {
    return ptr_cast<FiniteTimeAction>(clone());
}

Ptr<FiniteTimeAction> FiniteTimeAction::reverseFinite() const {
    return ptr_cast<FiniteTimeAction>(reverse());
}

Ptr<Speed> Speed::create(Ptr<ActionInterval> action, float speed) {
    return makeRef<Speed>(std::move(action), speed);
}

bool Speed::init(Ptr<ActionInterval> action, float speed) {
    if (!action) return false;
    inner_ = std::move(action);
    speed_ = speed;
    return true;
}

Ptr<Action> Speed::clone() const {
    auto inner = ptr_cast<ActionInterval>(inner_->clone());
    return Speed::create(inner, speed_);
}

// Null when the inner action cannot be reversed; the speed itself stays the same.
Ptr<Action> Speed::reverse() const {
    auto inner = ptr_cast<ActionInterval>(inner_->reverse());
    if (!inner) return nullptr;
    return Speed::create(inner, speed_);
}

bool Speed::isDone() const {
    return inner_->isDone();
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

// At speed 2 a step of 0.25 s moves the inner action 0.5 s.
void Speed::step(float dt) {
    inner_->step(dt * speed_);
}

}  // namespace engine
