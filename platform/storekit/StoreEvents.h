// The store package's events and their dispatcher.
//
// A handler overrides the events it wants; every default does nothing. The dispatcher calls handlers in the
// order they were added, on the main thread. Handlers are not owned: remove one before it dies.
#pragma once

#include <string>
#include <vector>

#include "storekit/StoreAssets.h"

namespace storekit {

class StoreEventHandler {
  public:
    virtual ~StoreEventHandler() = default;
    virtual void onMarketPurchaseVerification(VirtualItem* item) {}
    virtual void onStoreControllerInitialized() {}
    virtual void onMarketItemsRefreshed(const ItemArray& items) {}
    virtual void onMarketItemsRefreshStarted() {}
    virtual void onMarketRefund(VirtualItem* item) {}
    virtual void onBillingServiceStarted() {}
    virtual void onBillingServiceStopped() {}
    virtual void onBillingNotSupported() {}
    virtual void onBillingSupported() {}
    virtual void onGoodEquipped(VirtualItem* good) {}
    virtual void onGoodUnEquipped(VirtualItem* good) {}
    virtual void onGoodUpgrade(VirtualItem* good, VirtualItem* upgrade) {}
    virtual void onItemPurchased(VirtualItem* item, const std::string& payload) {}
    virtual void onItemPurchaseStarted(VirtualItem* item) {}
    virtual void onMarketPurchaseCancelled(VirtualItem* item) {}
    virtual void onMarketPurchaseStarted(VirtualItem* item) {}
    virtual void onRestoreTransactionsFinished(bool success) {}
    virtual void onRestoreTransactionsStarted() {}
    virtual void onUnexpectedErrorInStore(const std::string& message) {}
    // The purchase token is for receipt checks; never log it.
    virtual void onMarketPurchase(VirtualItem* item, const std::string& purchaseToken,
                                  const std::string& payload) {}
    virtual void onCurrencyBalanceChanged(VirtualItem* currency, int balance, int amountAdded) {}
    virtual void onGoodBalanceChanged(VirtualItem* good, int balance, int amountAdded) {}
};

class StoreEventDispatcher {
  public:
    static StoreEventDispatcher& shared();

    // Adding a handler twice keeps one registration.
    void addEventHandler(StoreEventHandler* handler);
    void removeEventHandler(StoreEventHandler* handler);
    std::size_t handlerCount() const { return handlers_.size(); }

    // Calls f on every handler (a snapshot: handlers removed meanwhile are skipped).
    template <class F>
    void each(F f) {
        std::vector<StoreEventHandler*> snapshot = handlers_;
        for (StoreEventHandler* h : snapshot)
            if (contains(h)) f(h);
    }

  private:
    bool contains(StoreEventHandler* h) const;
    std::vector<StoreEventHandler*> handlers_;
};

}  // namespace storekit
