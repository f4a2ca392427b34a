// The game's catalogue for the store package: one virtual currency (cocoa) and one market pack of 200.
#pragma once

#include "engine/core/Ref.h"
#include "storekit/StoreAssets.h"

class IAPStore : public engine::Ref, public storekit::StoreAssets {
  public:
    static engine::Ptr<IAPStore> create();
    bool init();

    int getVersion() override { return 1; }
    storekit::ItemArray getCurrencies() override { return currencies_; }
    storekit::ItemArray getCurrencyPacks() override { return currencyPacks_; }
    storekit::ItemArray getGoods() override { return {}; }
    storekit::ItemArray getCategories() override { return {}; }
    storekit::ItemArray getNonConsumableItems() override { return {}; }

    // The billing public key compiled into this build (a Base64 DER RSA key).
    static const char* billingPublicKey();

  private:
    storekit::ItemArray currencies_;
    storekit::ItemArray currencyPacks_;
};
