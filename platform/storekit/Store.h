// The store package: sells the game's catalogue by item id, keeps its own balances and reports every step
// through the StoreEventDispatcher.
//
// initialize() takes the catalogue (held, not copied) and a settings dictionary ("androidPublicKey": the
// market's billing key, Base64; "storageDirectory": where the balances file lives, default the writable
// directory). Balances persist in "storekit_balances.txt" there, replaced atomically on every change.
// Purchases through the market end on the main thread; buyItem never dispatches before it returns.
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "storekit/Market.h"
#include "storekit/StoreAssets.h"
#include "storekit/StoreEvents.h"

namespace storekit {

class Store {
  public:
    static Store& shared();

    // Replaces the market (the default is a DesktopMarket that completes). Call before purchases.
    void setMarket(std::shared_ptr<Market> market);
    Market& market() { return *market_; }

    // False (and one log line) when assets is null. Loads the saved balances.
    bool initialize(StoreAssets* assets, const engine::ValueDict& settings);
    bool initialized() const { return assets_ != nullptr; }
    const std::string& billingPublicKey() const { return publicKey_; }

    // The item with that id in the catalogue, or null.
    VirtualItem* findItem(const std::string& itemId) const;

    // Buys an item: market items go to the market; items priced in currency are paid from its balance.
    // False when the item is unknown, not for sale or the currency balance is too low (an
    // onUnexpectedErrorInStore / nothing is dispatched then, beyond the log line).
    bool buyItem(const std::string& itemId, const std::string& payload = std::string());

    int getItemBalance(const std::string& itemId) const;
    // Adds (or with a negative amount takes) balance and dispatches the balance event. A currency pack gives
    // its currency; a currency or good changes its own balance. False for an unknown item.
    bool giveItem(const std::string& itemId, int amount);
    bool takeItem(const std::string& itemId, int amount) { return giveItem(itemId, -amount); }

    const std::string& balancesPath() const { return balancesPath_; }

    // Forgets the catalogue and the in-memory balances (tests start over with another directory).
    void reset();

  private:
    void load();
    bool save() const;
    void finishMarketPurchase(engine::Ptr<VirtualItem> item, const std::string& payload,
                              const MarketOutcome& o);
    void deliver(VirtualItem* item, const std::string& payload);
    void changeBalance(VirtualItem* item, int amount);

    StoreAssets* assets_ = nullptr;
    std::shared_ptr<Market> market_;
    std::string publicKey_;
    std::string balancesPath_;
    std::map<std::string, int> balances_;
};

}  // namespace storekit
