/*
 * Keeps a stencil node in step with its clipping node and answers which world points show through
 * it. As the stencil is not a child, the enter, exit and cleanup calls are passed on to it by hand
 * here.
 */
#include "engine/nodes/ClippingNode.h"

namespace engine {

Ptr<ClippingNode> ClippingNode::create() {
    return makeRef<ClippingNode>();
}

Ptr<ClippingNode> ClippingNode::create(Ptr<Node> stencil) {
    return makeRef<ClippingNode>(std::move(stencil));
}

bool ClippingNode::init(Ptr<Node> stencil) {
    setStencil(std::move(stencil));
    return true;
}

void ClippingNode::setStencil(Ptr<Node> stencil) {
    // Setting the same stencil again must not make it exit and enter.
    if (stencil_ == stencil) return;
    // A stencil swapped while the node runs gets the calls it would otherwise miss: the old one
    // exits, then the new one enters.
    if (stencil_ && stencil_->isRunning()) {
        stencil_->onExitTransitionDidStart();
        stencil_->onExit();
    }
    stencil_ = std::move(stencil);
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

Rect ClippingNode::stencilWorldRect() const {
    if (!stencil_) return Rect();
    // The stencil's content box, through its own transform into this node, then into the world.
    AffineTransform toWorld = stencil_->nodeToParentTransform().concat(nodeToWorldTransform());
    // The rectangle is upright, so a 100 x 100 stencil turned by 45 degrees gives about 141 x 141.
    return toWorld.applyToBox(stencil_->getContentSize());
}

bool ClippingNode::isWorldPointShown(const Vec2& worldPoint) const {
    // Without a stencil nothing is shown, or everything when inverted.
    if (!stencil_) return inverted_;
    bool inside = stencilWorldRect().containsPoint(worldPoint);
    return inverted_ ? !inside : inside;
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    // On the way out the stencil goes before the node, the reverse of entering.
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

}  // namespace engine
