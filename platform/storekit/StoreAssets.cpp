/*
 * Builds the catalogue's items and their prices. A game first makes a PurchaseType with one of the
 * two "with" functions, then passes it to create() of a pack or good, whose constructor copies it
 * into the item. Currencies take none, so getPurchaseType() returns null for them.
 */
#include "storekit/StoreAssets.h"

namespace storekit {

PurchaseType PurchaseType::withMarket(const std::string& productId, double price) {
    PurchaseType p;
    p.kind = Kind::Market;
    p.productId = productId;
    p.price = price;
    return p;
}

// Fills only the currency half: productId stays empty and price 0, so check kind before reading
// either half.
PurchaseType PurchaseType::withVirtualItem(const std::string& currencyItemId, int amount) {
    PurchaseType p;
    p.kind = Kind::VirtualItem;
    p.currencyItemId = currencyItemId;
    p.amount = amount;
    return p;
}

engine::Ptr<VirtualCurrency> VirtualCurrency::create(const std::string& name, const std::string& description,
                                                     const std::string& itemId) {
    return engine::Ptr<VirtualCurrency>(new VirtualCurrency(name, description, itemId));
}

// currencyAmount is what the buyer receives, while an amount inside purchaseType is what the buyer
// pays: a pack can give 100 of one currency and cost 5 of another.
engine::Ptr<VirtualCurrencyPack> VirtualCurrencyPack::create(const std::string& name,
                                                             const std::string& description,
                                                             const std::string& itemId, int currencyAmount,
                                                             const std::string& currencyItemId,
                                                             const PurchaseType& purchaseType) {
    return engine::Ptr<VirtualCurrencyPack>(
        new VirtualCurrencyPack(name, description, itemId, currencyAmount, currencyItemId, purchaseType));
}

engine::Ptr<VirtualGood> VirtualGood::create(const std::string& name, const std::string& description,
                                             const std::string& itemId, const PurchaseType& purchaseType) {
    return engine::Ptr<VirtualGood>(new VirtualGood(name, description, itemId, purchaseType));
}

}  // namespace storekit
