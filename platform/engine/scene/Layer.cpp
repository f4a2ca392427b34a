/*
 * Connects a node to the director's touch and keypad dispatchers. The setters store a flag or
 * setting first and touch a dispatcher only while the layer runs; onEnter reads the stored values
 * to register, and onExit undoes it. The destructor removes the layer from the dispatchers once
 * more, whatever the flags say.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/Director.h"

namespace engine {

Ptr<Layer> Layer::create() {
    return makeRef<Layer>();
}

Layer::Layer() {
    // With a 480 x 320 layer at (0, 0), the anchor is (240, 160) in points: at scale 1 the corner
    // stays at (0, 0), at scale 2 it moves to (-240, -160).
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() {
    // Normally done in onExit; this covers a layer destroyed without leaving the scene properly.
    Director& director = Director::shared();
    director.getTouchDispatcher().removeTargetedDelegate(this);
    director.getTouchDispatcher().removeStandardDelegate(this);
    director.getKeypadDispatcher().removeDelegate(this);
}

bool Layer::init() {
    setContentSize(Director::shared().getVisibleSize());
    return true;
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher& dispatcher = Director::shared().getTouchDispatcher();
    if (touchMode_ == TouchMode::AllAtOnce) {
        dispatcher.addStandardDelegate(this, touchPriority_);
    } else {
        dispatcher.addTargetedDelegate(this, touchPriority_, swallowsTouches_);
    }
}

void Layer::unregisterWithTouchDispatcher() {
    TouchDispatcher& dispatcher = Director::shared().getTouchDispatcher();
    // Removed as both kinds, because setTouchMode has already stored the new mode by the time this
    // runs and the old one is no longer known.
    dispatcher.removeTargetedDelegate(this);
    dispatcher.removeStandardDelegate(this);
}

void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled) {
        registerWithTouchDispatcher();
    } else {
        unregisterWithTouchDispatcher();
    }
}

namespace {
// Re-registers a running, touch-enabled layer after a change of how it wants its touches.
void reregister(Layer& layer) {
    // A layer that is not running, or has touches off, needs nothing here: the stored setting is
    // read when it next registers.
    if (!layer.isRunning() || !layer.isTouchEnabled()) return;
    layer.unregisterWithTouchDispatcher();
    layer.registerWithTouchDispatcher();
}
}  // namespace

void Layer::setTouchMode(TouchMode mode) {
    if (touchMode_ == mode) return;
    touchMode_ = mode;
    reregister(*this);
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) return;
    touchPriority_ = priority;
    reregister(*this);
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallowsTouches_ == swallows) return;
    swallowsTouches_ = swallows;
    reregister(*this);
}

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) return;
    keypadEnabled_ = enabled;
    if (!isRunning()) return;
    KeypadDispatcher& keypad = Director::shared().getKeypadDispatcher();
    if (enabled) {
        keypad.addDelegate(this);
    } else {
        keypad.removeDelegate(this);
    }
}

void Layer::onEnter() {
    // Registered before the children enter, so a menu inside the layer registers after it and, at equal
    // priority, sees touches first.
    if (touchEnabled_) registerWithTouchDispatcher();
    // Also before the children enter: a keypad-enabled child layer registers later and so gets the
    // keys ahead of this one.
    if (keypadEnabled_) Director::shared().getKeypadDispatcher().addDelegate(this);
    Node::onEnter();
}

void Layer::onExit() {
    // A flag switched off while running has already unregistered the layer, so only what is still
    // on needs removing.
    if (touchEnabled_) unregisterWithTouchDispatcher();
    if (keypadEnabled_) Director::shared().getKeypadDispatcher().removeDelegate(this);
    Node::onExit();
}

}  // namespace engine
