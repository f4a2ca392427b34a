/*
 * Implements the node tree, its lifecycle, the coordinate transforms, and thin forwards to the
 * director's scheduler and action manager. Children enter through insertChild, which keeps them
 * sorted, and removal goes through detachChild, which runs the exit handlers before unlinking. The
 * running_ flag ties the parts together: it decides whether an added child enters at once and
 * whether new schedules and actions start paused. Since handlers may change the tree, the
 * lifecycle walks go over copies of the child list.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "engine/services/NotificationCenter.h"

namespace engine {

namespace {
// Arrival numbers across all nodes: a child added (or reordered) later sorts after earlier ones of equal z.
unsigned long nextArrival = 0;
}  // namespace

Ptr<Node> Node::create() {
    return makeRef<Node>();
}

Node::~Node() {
    // Children outlive nothing: they only lose their parent pointer.
    for (auto& child : children_) child->setParent(nullptr);
    // A node must not leave dangling registrations behind (the director lives for the whole process).
    releaseRegistrations();
}

void Node::releaseRegistrations() {
    Director& director = Director::shared();
    Scheduler& scheduler = director.getScheduler();
    // The marks tell whether there can be timers or observers to look for, which spares other
    // nodes the search.
    if (registrations() & kScheduled) {
        scheduler.unscheduleAllForTarget(this);
    } else {
        // Only a pause state (every node that left the scene has one): dropped in constant time.
        scheduler.resumeTarget(this);
    }
    if (registrations() & kObserved) NotificationCenter::shared().removeAllObservers(this);
    // With the marks cleared, a second call, such as the destructor's after cleanup(), takes the
    // short path unless something was registered in between.
    clearRegistered(kScheduled | kObserved);
    director.getActionManager().removeAllActionsFromTarget(this);
}

uint8_t Node::getDisplayedOpacity() const {
    // The product is computed as int, so it cannot overflow a byte, and the division rounds down:
    // 200 under a displayed 128 gives 25600 / 255 = 100. The recursion stops at the first ancestor
    // whose parent does not cascade.
    if (parent_ && parent_->cascadeOpacity_) return uint8_t(opacity_ * parent_->getDisplayedOpacity() / 255);
    return opacity_;
}

Color3B Node::getDisplayedColor() const {
    // Works like the opacity, channel by channel; a parent channel of 255 leaves the child's
    // unchanged.
    if (parent_ && parent_->cascadeColor_) {
        Color3B p = parent_->getDisplayedColor();
        return Color3B(uint8_t(color_.r * p.r / 255), uint8_t(color_.g * p.g / 255),
                       uint8_t(color_.b * p.b / 255));
    }
    return color_;
}

// ---- tree ----

bool Node::addChild(Ptr<Node> child) {
    // A null child is still passed on, so that the three-argument form logs and refuses it. The
    // child's own z-order and tag are kept.
    return child ? addChild(child, child->zOrder_, child->tag_) : addChild(child, 0, kInvalidTag);
}

bool Node::addChild(Ptr<Node> child, int zOrder) {
    return addChild(child, zOrder, child ? child->tag_ : kInvalidTag);
}

bool Node::addChild(Ptr<Node> child, int zOrder, int tag) {
    if (!child) {
        log("Node::addChild: the child is null");
        return false;
    }
    if (child.get() == this || child->parent_) {
        log("Node::addChild: the child already has a parent");
        return false;
    }
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    // The parent is set before the child is inserted and entered, so its onEnter can already walk
    // up the tree.
    child->setParent(this);
    Node* raw = child.get();
    insertChild(std::move(child));
    if (running_) {
        // The child's onEnter may remove it from this node; this reference keeps it alive for the
        // second call.
        Ptr<Node> hold(raw);
        raw->onEnter();
        raw->onEnterTransitionDidFinish();
    }
    return true;
}

void Node::insertChild(Ptr<Node> child) {
    child->arrival_ = ++nextArrival;
    int z = child->zOrder_;
    // After every child with a z-order <= z: equal z keeps the order of arrival.
    auto it = std::upper_bound(children_.begin(), children_.end(), z,
                               [](int value, const Ptr<Node>& c) { return value < c->zOrder_; });
    children_.insert(it, std::move(child));
}

void Node::detachChild(std::size_t index, bool cleanup) {
    Ptr<Node> child = children_[index];  // alive until this function returns
    // The exit handlers run while the child is still linked, so they can reach the parent and
    // siblings. Cleanup follows them, which also removes whatever they scheduled on the child.
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The exit handlers may have changed the children: find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // A handler may have removed this same child already, and then there is nothing left to erase.
    if (it != children_.end()) children_.erase(it);
    child->setParent(nullptr);
    // An end-of-frame reference whatever the count: a caller's own reference may be gone the next moment,
    // and borrowed pointers must stay valid until the frame ends.
    child->autorelease();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            // Stop here: the list has changed, so the index no longer means anything.
            detachChild(i, cleanup);
            return;
        }
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (!child) {
        log("Node::removeChildByTag: no child with tag %d", tag);
        return;
    }
    removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // Each removal shrinks children_, so the loop needs a copy. A child that a handler removed
    // meanwhile is not found by removeChild and is skipped; one added meanwhile stays.
    std::vector<Ptr<Node>> old = children_;
    for (auto& child : old) removeChild(child.get(), cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const Ptr<Node>& c) { return c.get() == child; });
    if (it == children_.end()) return;
    // This reference keeps the child alive while it is out of the list. It neither exits nor
    // enters, and its parent stays set.
    Ptr<Node> hold = *it;
    children_.erase(it);
    // Must be set before insertChild, which sorts by it. Even an unchanged z-order moves the child
    // to the end of its group.
    hold->zOrder_ = zOrder;
    insertChild(std::move(hold));
}

void Node::setLocalZOrder(int zOrder) {
    if (parent_) {
        // Only the parent can keep its list sorted, so the change goes through it. Without a
        // parent the value is just stored, and addChild(child) uses it later.
        parent_->reorderChild(this, zOrder);
    } else {
        zOrder_ = zOrder;
    }
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only. Asking for kInvalidTag finds the first child whose tag was
    // left at the default.
    for (auto& child : children_)
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (auto& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

bool Node::isShownWithAncestors() const {
    for (const Node* node = this; node; node = node->parent_) {
        if (!node->visible_) return false;
    }
    return true;
}

Scene* Node::getScene() const {
    const Node* node = this;
    // The walk starts at the node itself, so a scene returns itself.
    while (node) {
        if (auto* scene = dynamic_cast<const Scene*>(node)) return const_cast<Scene*>(scene);
        node = node->parent_;
    }
    return nullptr;
}

// ---- lifecycle ----

void Node::onEnter() {
    // Set before the children enter, so a child added by a handler enters through addChild right
    // away. The check of the child's running_ below then keeps a child from entering twice.
    running_ = true;
    resumeSchedulerAndActions();
    // A child's handler may change the children: walk a copy, skipping those that left meanwhile.
    std::vector<Ptr<Node>> children = children_;
    for (auto& child : children)
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Ptr<Node>> children = children_;
    for (auto& child : children)
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<Ptr<Node>> children = children_;
    for (auto& child : children)
        if (child->parent_ == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the children exit, so a child added to this node by one of their handlers
    // does not enter.
    running_ = false;
    std::vector<Ptr<Node>> children = children_;
    for (auto& child : children)
        if (child->parent_ == this && child->running_) child->onExit();
}

void Node::cleanup() {
    releaseRegistrations();
    std::vector<Ptr<Node>> children = children_;
    // Unlike the enter and exit walks, this has no parent check: a child that leaves during the
    // loop is still cleaned up.
    for (auto& child : children) child->cleanup();
}

// ---- coordinates ----

AffineTransform Node::nodeToParentTransform() const {
    Vec2 anchor = getAnchorPointInPoints();
    float x = position_.x, y = position_.y;
    // Shifts the target so that the unscaled, unrotated corner sits at the position; scaling and
    // rotation still turn about the anchor.
    if (ignoreAnchor_) {
        x += anchor.x;
        y += anchor.y;
    }
    // Clockwise positive degrees: a negative angle in the usual counter-clockwise sense.
    float radians = -rotation_ * float(M_PI) / 180.0f;
    float c = 1, s = 0;
    // Unrotated nodes skip the trigonometry and keep exact values.
    if (rotation_ != 0) {
        c = std::cos(radians);
        s = std::sin(radians);
    }
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // Translate so that the anchor point lands on the position.
    t.tx = x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // The order matters: the node's own transform comes first, then each ancestor's from the
    // nearest up to the root.
    for (Node* p = parent_; p; p = p->parent_) t = t.concat(p->nodeToParentTransform());
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // With the anchor at (50, 25) in points, the node-space point (70, 30) becomes (20, 5).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // The anchor is added before transforming, because the offset is in the node's own unscaled
    // units.
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
    // Covers the node's own content only, not its children. A 100 x 50 node rotated by 90 degrees
    // gives a box 50 wide and 100 high.
    return nodeToParentTransform().applyToBox(contentSize_);
}

// ---- actions ----

Action* Node::runAction(Ptr<Action> action) {
    // Taken before the move empties the Ptr. The caller gets a borrowed pointer, not a reference
    // of its own.
    Action* raw = action.get();
    // The last argument starts the action paused on a node that is not running; onEnter resumes
    // it.
    if (!Director::shared().getActionManager().addAction(std::move(action), this, !running_)) return nullptr;
    return raw;
}

Action* Node::restartAction(Ptr<Action> action) {
    Action* raw = action.get();
    if (!Director::shared().getActionManager().restartAction(std::move(action), this, !running_))
        return nullptr;
    return raw;
}

void Node::stopAction(Action* action) {
    Director::shared().getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    Director::shared().getActionManager().removeActionByTag(tag, this);
}

void Node::stopAllActions() {
    Director::shared().getActionManager().removeAllActionsFromTarget(this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::shared().getActionManager().getActionByTag(tag, const_cast<Node*>(this));
}

std::size_t Node::numberOfRunningActions() const {
    return Director::shared().getActionManager().numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// ---- schedules ----

void Node::schedule(Scheduler::Callback callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Scheduler& scheduler = Director::shared().getScheduler();
    scheduler.schedule(std::move(callback), this, interval, repeat, delay, key);
    // Paused after scheduling, so that a node outside the running scene gets no callbacks until
    // onEnter resumes it.
    if (!running_) scheduler.pauseTarget(this);
}

void Node::schedule(Scheduler::Callback callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0, key);
}

void Node::schedule(Scheduler::Callback callback, const std::string& key) {
    schedule(std::move(callback), 0, Scheduler::kRepeatForever, 0, key);
}

void Node::scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key) {
    // A repeat count of 0 means a single call, and the delay alone sets when it comes.
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    Director::shared().getScheduler().unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::shared().getScheduler().isScheduled(key, const_cast<Node*>(this));
}

void Node::scheduleUpdate(int priority) {
    Scheduler& scheduler = Director::shared().getScheduler();
    // The lambda holds a plain pointer to the node. That works because releaseRegistrations drops
    // the update before the node is gone.
    scheduler.scheduleUpdate(this, priority, [this](float dt) { update(dt); });
    if (!running_) scheduler.pauseTarget(this);
}

void Node::unscheduleUpdate() {
    Director::shared().getScheduler().unscheduleUpdate(this);
}

void Node::unscheduleAllCallbacks() {
    // Leaves the node's actions and notification observers in place.
    Director::shared().getScheduler().unscheduleAllForTarget(this);
}

void Node::pauseSchedulerAndActions() {
    Director& director = Director::shared();
    director.getScheduler().pauseTarget(this);
    director.getActionManager().pauseTarget(this);
}

// Called by onEnter, so entering the scene also ends a pause that was set by hand earlier.
void Node::resumeSchedulerAndActions() {
    Director& director = Director::shared();
    director.getScheduler().resumeTarget(this);
    director.getActionManager().resumeTarget(this);
}

}  // namespace engine
