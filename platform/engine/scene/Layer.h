// A full-screen node that takes input: touches (multi-touch or one targeted touch at a time) and the
// hardware back / menu keys.
//
// A layer registers with the director's dispatchers while it is running and touch (or keypad) input is
// enabled: it registers in onEnter, unregisters in onExit, and setTouchEnabled / setKeypadEnabled while
// running register or unregister at once. Touch modes:
//  - TouchMode::AllAtOnce (default): a standard delegate; touchesBegan / Moved / Ended / Cancelled get all
//    the touches of an event that no swallowing targeted delegate took.
//  - TouchMode::OneByOne: a targeted delegate with the layer's priority (default 0) and swallowing (default
//    on); touchBegan returns true to claim the touch. The default touchBegan claims nothing.
// TouchDispatcher.h has the delivery order. Override registerWithTouchDispatcher to register differently.
//
// The keypad: a keypad-enabled layer that entered last gets keyBackClicked / keyMenuClicked.
//
// A layer's content size is the visible size when it is made; it ignores its anchor point for position
// (position is its bottom-left corner) and has its anchor at the centre, so it scales about its middle.
#pragma once

#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/TouchDispatcher.h"

namespace engine {

enum class TouchMode { AllAtOnce, OneByOne };

class Layer : public Node, public TargetedTouchDelegate, public StandardTouchDelegate, public KeypadDelegate {
  public:
    static Ptr<Layer> create();
    Layer();
    ~Layer() override;
    bool init() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // Changing the mode, priority or swallowing of a registered layer registers it again.
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallowsTouches_; }

    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    // Registers with the touch dispatcher by mode, priority and swallowing.
    virtual void registerWithTouchDispatcher();
    void unregisterWithTouchDispatcher();

    void onEnter() override;
    void onExit() override;

    // TargetedTouchDelegate: claims nothing unless overridden.
    bool touchBegan(Touch* touch) override { return false; }

  private:
    bool touchEnabled_ = false;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;
    bool swallowsTouches_ = true;
    bool keypadEnabled_ = false;
};

}  // namespace engine
