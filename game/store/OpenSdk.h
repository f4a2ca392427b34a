// The bridge to the payment SDK of the host application: payments start in the host, and their outcome comes
// back through one native entry point, which OpenSdk turns into calls on every registered handler.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Value.h"

// A receiver of payment events. The base versions write the event's name to the log.
class OpenSdkEventHandler : public engine::Ref {
  public:
    static engine::Ptr<OpenSdkEventHandler> create() { return engine::makeRef<OpenSdkEventHandler>(); }
    virtual bool init() { return true; }
    virtual void onBillingNotSupported();
    virtual void onBillingSupported();
    virtual void onTransactionComplete(std::string priceCode, std::string customString);
    virtual void onTransactionPending();
    virtual void onTransactionFail();
};

class OpenSdk : public engine::Ref {
  public:
    // Made, set up and held on the first call.
    static OpenSdk* sharedSdk();
    virtual bool init() { return true; }

    // The set holds a reference to each handler; adding one twice keeps one entry.
    void addEventHandler(OpenSdkEventHandler* handler);
    void removeEventHandler(OpenSdkEventHandler* handler);
    std::size_t handlerCount() const { return handlers_.size(); }

    // Host calls on "com/nubrix/sdk/OpenSDKJniBridge"; nothing happens when the host lacks them.
    void enterPaymentProcess(const std::string& a, const std::string& b, const std::string& c);
    void testPaymentProcess(const std::string& a, const std::string& b, const std::string& c,
                            const std::string& d);

    // Dispatches an event by name ("onBillingNotSupported", "onBillingSupported", "onTransactionComplete",
    // "onTransactionPending", "onTransactionFail") to every handler in set order; others reach nobody.
    // transaction carries the texts "priceCode" and "customString".
    void transactionCallBack(const std::string& eventName, const engine::ValueDict& transaction);

  private:
    // Keyed by address: the set's own order, not registration order.
    std::map<OpenSdkEventHandler*, engine::Ptr<OpenSdkEventHandler>> handlers_;
};

class OpenSdkBridge {
  public:
    // Runs callback once on node at the next frame of the main loop (through engine::MainQueue). Safe to
    // call from any thread: the hand-over takes the caller's reference as it is (std::move it in), so no
    // reference count is touched off the main thread; the node is released on the main thread after the
    // callback. Reference counts are not atomic, so a raw pointer (which would have to be retained on the
    // calling thread) is refused at compile time.
    static void runOnUIThread(engine::Ptr<engine::Ref>&& node, std::function<void(engine::Ref*)> callback);
    template <class T>
    static void runOnUIThread(T* node, std::function<void(engine::Ref*)> callback) = delete;
};
