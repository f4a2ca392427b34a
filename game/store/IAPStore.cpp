/*
 * Builds the catalogue that the store package reads through the getters: init fills both lists, so
 * it has to run before they are asked for, and a second run would append duplicates.
 */
#include "store/IAPStore.h"

#include "engine/core/Log.h"

#ifndef ZILVO_BILLING_PUBLIC_KEY
#error "ZILVO_BILLING_PUBLIC_KEY is a build setting (game/store/CMakeLists.txt)"
#endif

engine::Ptr<IAPStore> IAPStore::create() {
    return engine::makeRef<IAPStore>();
}

bool IAPStore::init() {
    engine::log("android create item");
    currencies_.push_back(
        storekit::VirtualCurrency::create("Ziror Urez", "Currency in game.", "CurrencyCocoaCoinId"));
    // The currency id must equal the one above, which ties the pack to its currency.
    currencyPacks_.push_back(storekit::VirtualCurrencyPack::create(
        "200 Ziror Urezs", "Virtual currency of 200 cocoa.", "MX_ITEM_ID_200cocoa", 200,
        "CurrencyCocoaCoinId",
        storekit::PurchaseType::withMarket("com.brightmoor.nubrix.zilvoattack.coin1", 7.0)));
    engine::log("creating items");
    return true;
}

const char* IAPStore::billingPublicKey() {
    return ZILVO_BILLING_PUBLIC_KEY;
}
