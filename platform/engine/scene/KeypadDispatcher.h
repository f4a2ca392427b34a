// Delivers the hardware back and menu keys, owned by the director.
//
// Only one delegate gets a key: the one registered last that is still registered (the front-most layer,
// since layers register when they enter). Delegates may register and unregister while a key is handled;
// a delegate that is a Ref stays alive until its handler returns.
#pragma once

#include <vector>

namespace engine {

class KeypadDelegate {
  public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

class KeypadDispatcher {
  public:
    // Registering again moves the delegate to the front.
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates() { delegates_.clear(); }
    bool isRegistered(KeypadDelegate* delegate) const;

    // Return false when no delegate is registered (the key went nowhere).
    bool dispatchBack();
    bool dispatchMenu();

  private:
    std::vector<KeypadDelegate*> delegates_;
};

}  // namespace engine
