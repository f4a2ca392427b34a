// The game's receiver of store events: a change of the cocoa currency's balance becomes cocoa in the player's
// settings and a broadcast; the rest is logged or ignored.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "storekit/StoreEvents.h"

// An array of objects as one notification payload (kGoodBalanceChangedNotification: the good, then its
// balance).
class ObjectArray : public engine::Ref {
  public:
    std::vector<engine::Ptr<engine::Ref>> objects;
};

class EventHandler : public engine::Ref, public storekit::StoreEventHandler {
  public:
    // The cocoa balance as an int ValueObject.
    static constexpr const char* kCurrencyBalanceChangedNotification = "onCurrencyBalanceChanged";
    // An ObjectArray: the good, then its balance.
    static constexpr const char* kGoodBalanceChangedNotification = "onGoodBalanceChanged";

    static engine::Ptr<EventHandler> create() { return engine::makeRef<EventHandler>(); }
    bool init() { return true; }

    void onBillingNotSupported() override;
    void onBillingSupported() override;
    void onGoodEquipped(storekit::VirtualItem* good) override;
    void onGoodUnEquipped(storekit::VirtualItem* good) override;
    void onGoodUpgrade(storekit::VirtualItem* good, storekit::VirtualItem* upgrade) override;
    void onItemPurchased(storekit::VirtualItem* item, const std::string& payload) override;
    void onItemPurchaseStarted(storekit::VirtualItem* item) override;
    void onMarketPurchaseCancelled(storekit::VirtualItem* item) override;
    void onMarketPurchaseStarted(storekit::VirtualItem* item) override;
    void onRestoreTransactionsFinished(bool success) override;
    void onRestoreTransactionsStarted() override;
    void onUnexpectedErrorInStore(const std::string& message) override;
    void onMarketPurchase(storekit::VirtualItem* item, const std::string& purchaseToken,
                          const std::string& payload) override;
    void onCurrencyBalanceChanged(storekit::VirtualItem* currency, int balance, int amountAdded) override;
    void onGoodBalanceChanged(storekit::VirtualItem* good, int balance, int amountAdded) override;
};
