/*
 * Actions that do their whole work in one update on their first step: showing, hiding, placing or
 * removing a node, or calling a function. The base class makes sure the work runs once per start,
 * and each action supplies only its update.
 */
#include "engine/scene/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

// Time is added even after the work is done. As the duration is 0, the whole dt becomes leftover
// that a composite can pass on.
void ActionInstant::step(float dt) {
    elapsed_ += dt;
    if (done_) return;
    // Set before update, so a nested step from inside a callback does not run the work twice.
    // Nothing touches the action after update, which may have released it.
    done_ = true;
    update(1);
}

Ptr<Show> Show::create() {
    return makeRef<Show>();
}
Ptr<Action> Show::clone() const {
    return Show::create();
}
Ptr<Action> Show::reverse() const {
    return Hide::create();
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Ptr<Hide> Hide::create() {
    return makeRef<Hide>();
}
Ptr<Action> Hide::clone() const {
    return Hide::create();
}
Ptr<Action> Hide::reverse() const {
    return Show::create();
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Ptr<ToggleVisibility> ToggleVisibility::create() {
    return makeRef<ToggleVisibility>();
}
Ptr<Action> ToggleVisibility::clone() const {
    return ToggleVisibility::create();
}
// A second flip undoes the first, so the reverse is another toggle.
Ptr<Action> ToggleVisibility::reverse() const {
    return ToggleVisibility::create();
}
void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}

Ptr<Place> Place::create(const Vec2& position) {
    return makeRef<Place>(position);
}
Ptr<Action> Place::clone() const {
    return Place::create(position_);
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

Ptr<RemoveSelf> RemoveSelf::create(bool cleanup) {
    return makeRef<RemoveSelf>(cleanup);
}
Ptr<Action> RemoveSelf::clone() const {
    return RemoveSelf::create(cleanup_);
}
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParent(cleanup_);
}

Ptr<CallFunc> CallFunc::create(std::function<void()> function) {
    return makeRef<CallFunc>(std::move(function));
}
// Refusing an empty function here lets update call it without a check.
bool CallFunc::init(std::function<void()> function) {
    if (!function) return false;
    function_ = std::move(function);
    return true;
}
Ptr<Action> CallFunc::clone() const {
    return CallFunc::create(function_);
}
// A call cannot be undone, so the reverse calls the same function; this keeps a sequence
// containing it reversible.
Ptr<Action> CallFunc::reverse() const {
    return CallFunc::create(function_);
}
void CallFunc::update(float) {
    // A copy: the call may drop the last reference to this action.
    auto function = function_;
    function();
}

Ptr<CallFuncN> CallFuncN::create(std::function<void(Node*)> function) {
    return makeRef<CallFuncN>(std::move(function));
}
bool CallFuncN::init(std::function<void(Node*)> function) {
    if (!function) return false;
    function_ = std::move(function);
    return true;
}
Ptr<Action> CallFuncN::clone() const {
    return CallFuncN::create(function_);
}
Ptr<Action> CallFuncN::reverse() const {
    return CallFuncN::create(function_);
}
void CallFuncN::update(float) {
    // Copied for the same reason as in CallFunc; the target is read before the call begins.
    auto function = function_;
    function(target_);
}

}  // namespace engine
