// The scene-graph node: transform, children, visibility, colour, and the node's schedules and actions.
//
// Ownership: a parent holds its children through Ptr; a child knows its parent by a plain pointer.
//
// Children are kept sorted by z-order, and equal z-orders in the order of arrival (addChild, or the last
// setLocalZOrder / reorderChild, which moves the child behind the others of its new z). getChildren() is
// that order: back to front, the order the renderer draws and the order enter / exit reach the children.
// Do not add or remove children while iterating getChildren(); copy the vector first.
// A removed child is held until the end of the frame (AutoreleasePool) whoever else held it, so a raw
// pointer to it stays valid until then: handlers often remove their own node, and a caller that held the
// child only while removing it (a list of the dead) may drop it straight after.
//
// Lifecycle: onEnter runs when the node becomes part of the running scene, onExit when it leaves it. addChild
// on a running parent calls the child's onEnter and onEnterTransitionDidFinish; removeChild on a running
// parent calls the child's onExitTransitionDidStart and onExit, and with cleanup also stops its actions and
// schedules and removes its notification observers (recursively). Overrides must call the base. Order inside
// Node::onEnter: the node becomes running, its schedules and actions resume, then the children enter.
// Node::onExit: the schedules and actions pause, the node stops running, then the children exit.
//
// Lifetimes: nothing registered for a node outlives it. cleanup() and the destructor remove every timer,
// the per-frame update, every action and every notification observer whose target is the node (whether
// registered through the node's own methods or straight with the Scheduler or NotificationCenter), so a
// callback never reaches a dead node, whatever the node's code forgets to remove. Marks on the node
// (Ref::registrations) make this free for a node that never scheduled or observed anything. Registrations
// made after cleanup() (the node stays usable) are removed again by the next cleanup or the destructor.
//
// A node's schedules and actions run only while it is running: a node that is not in the running scene
// keeps them paused, and pauseSchedulerAndActions pauses them while it is running too (until resume or
// until it enters again).
//
// Transform: the anchor point is relative to the content size ((0, 0) bottom left, (1, 1) top right;
// default (0, 0)). Scaling and rotation happen about the anchor point. The position is where the anchor
// point sits in the parent, unless ignoreAnchorPointForPosition is on: then it is where the bottom-left
// corner sits. Rotation is in degrees, clockwise positive.
//
// Colour and opacity: getDisplayedOpacity / getDisplayedColor are the node's own values multiplied by the
// parent's displayed values when the PARENT has cascading on (the parent passes its look down). Cascading
// is off by default for Node.
//
// It does not draw: the renderer walks getChildren() and reads the state.
//
// Nodes (and so every node type) are allocated from the block pool (BlockPool.h), each on a cache line of
// its own: what actions write every frame (position, scale) shares a line with the reference count.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Action.h"
#include "engine/scene/BlockPool.h"
#include "engine/scene/Scheduler.h"

namespace engine {

class Touch;

class Node : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    static Ptr<Node> create();
    Node() = default;

    static void* operator new(std::size_t size) { return block_pool::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { block_pool::release(block, size); }
    ~Node() override;
    virtual bool init() { return true; }

    // ---- transform ----
    // Position, scale and rotation are plain fields, set without virtual calls: the built-in actions that
    // set only these run no game code while they step, and are stepped on a short path for that
    // (ActionStepper.h). Making one of these setters virtual would void that.
    void setPosition(const Vec2& position) { position_ = position; }
    void setPosition(float x, float y) { position_ = Vec2(x, y); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }

    virtual void setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const {
        return Vec2(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    }
    void ignoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(const Size& size) { contentSize_ = size; }
    const Size& getContentSize() const { return contentSize_; }

    void setScale(float scale) { scaleX_ = scaleY_ = scale; }
    // The x scale (meaningful as "the" scale when both are equal).
    float getScale() const { return scaleX_; }
    void setScaleX(float scale) { scaleX_ = scale; }
    void setScaleY(float scale) { scaleY_ = scale; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    // True when this node and every ancestor are visible: whether it shows, and so whether a tap may reach
    // it.
    bool isShownWithAncestors() const;

    // ---- colour and opacity ----
    // Plain fields like the transform's, for the same reason: fades and tints seal (ActionStepper.h).
    void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    void setColor(const Color3B& color) { color_ = color; }
    const Color3B& getColor() const { return color_; }
    Color3B getDisplayedColor() const;
    void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled) { cascadeColor_ = enabled; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // ---- identity ----
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // Any object the game wants to hang on the node (held by the node).
    void setUserObject(Ptr<Ref> object) { userObject_ = std::move(object); }
    Ref* getUserObject() const { return userObject_.get(); }

    // ---- tree ----
    // Refused (with a log line, returns false) when the child is null, is this node, or has a parent.
    // Every form ends in the three-argument one, which is virtual so that a container can notice each
    // child that arrives (an override calls the base and looks at the result; it keeps the other forms
    // visible with `using Node::addChild`).
    bool addChild(Ptr<Node> child);
    bool addChild(Ptr<Node> child, int zOrder);
    virtual bool addChild(Ptr<Node> child, int zOrder, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    // Moves the child to a new z-order, behind the others of that z-order.
    void reorderChild(Node* child, int zOrder);
    void setLocalZOrder(int zOrder);
    int getLocalZOrder() const { return zOrder_; }

    // Sorted back to front (see above).
    const std::vector<Ptr<Node>>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    // The first child with the tag (in child order), or null.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    Node* getParent() const { return parent_; }
    // The scene this node is under (walks up), or null.
    class Scene* getScene() const;

    // ---- lifecycle ----
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the actions and schedules and removes the notification observers of the node and its children.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // ---- coordinates ----
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverse(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Node space relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space (the smallest upright rectangle around it).
    Rect getBoundingBox() const;

    // ---- actions (through the director's action manager) ----
    // Returns the action, or null when refused (null action, or it already runs).
    Action* runAction(Ptr<Action> action);
    // Starts the action again from its beginning when it runs on this node, in its place among the node's
    // actions; otherwise runs it (ActionManager::restartAction). Cheaper than stopAction and runAction.
    Action* restartAction(Ptr<Action> action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    std::size_t numberOfRunningActions() const;

    // ---- schedules (through the director's scheduler; Scheduler.h has the timing) ----
    void schedule(Scheduler::Callback callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(Scheduler::Callback callback, float interval, const std::string& key);
    // Every frame.
    void schedule(Scheduler::Callback callback, const std::string& key);
    void scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame; lower priorities first.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Removes every timer and the per-frame update.
    void unscheduleAllCallbacks();
    // This node's own timers, update and actions; its children are not touched.
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

  protected:
    // Called with the new parent when the node is added to one, and with null when it is removed or its
    // parent is destroyed: before onEnter on the way in, after onExit on the way out. Overrides must call the
    // base, which sets the parent. (Scenes placed inside a transition do not pass through here.)
    virtual void setParent(Node* parent) { parent_ = parent; }

  private:
    // Removes this node's own schedules, pause state, observers and actions (not its children's).
    void releaseRegistrations();
    void insertChild(Ptr<Node> child);
    void detachChild(std::size_t index, bool cleanup);
    friend class TransitionScene;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    int tag_ = kInvalidTag;
    std::string name_;
    Ptr<Ref> userObject_;

    int zOrder_ = 0;
    unsigned long arrival_ = 0;
    Node* parent_ = nullptr;
    std::vector<Ptr<Node>> children_;
    bool running_ = false;
};

}  // namespace engine
