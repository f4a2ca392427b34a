// The store package's catalogue types: what a game hands the package when it initialises it.
//
// Items are reference-counted; a catalogue (StoreAssets) answers the package's queries with arrays of them.
// Item ids are unique across the whole catalogue.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace storekit {

// How an item is paid for: on the market (real money) or with virtual currency.
struct PurchaseType {
    enum class Kind { Market, VirtualItem };
    Kind kind = Kind::Market;
    std::string productId;       // market products
    double price = 0;            // market catalogue price
    std::string currencyItemId;  // virtual-item purchases
    int amount = 0;              // virtual-item purchases

    static PurchaseType withMarket(const std::string& productId, double price);
    static PurchaseType withVirtualItem(const std::string& currencyItemId, int amount);
};

class VirtualItem : public engine::Ref {
  public:
    enum class Kind { Currency, CurrencyPack, Good, NonConsumable };
    VirtualItem(Kind kind, std::string name, std::string description, std::string itemId)
        : kind_(kind),
          name_(std::move(name)),
          description_(std::move(description)),
          itemId_(std::move(itemId)) {}

    Kind kind() const { return kind_; }
    const std::string& getName() const { return name_; }
    const std::string& getDescription() const { return description_; }
    const std::string& getItemId() const { return itemId_; }
    // Null for a currency, which is not sold itself.
    const PurchaseType* getPurchaseType() const { return hasPurchase_ ? &purchase_ : nullptr; }

  protected:
    void setPurchaseType(const PurchaseType& p) {
        purchase_ = p;
        hasPurchase_ = true;
    }

  private:
    Kind kind_;
    std::string name_, description_, itemId_;
    PurchaseType purchase_;
    bool hasPurchase_ = false;
};

class VirtualCurrency : public VirtualItem {
  public:
    static engine::Ptr<VirtualCurrency> create(const std::string& name, const std::string& description,
                                               const std::string& itemId);
    VirtualCurrency(std::string n, std::string d, std::string id)
        : VirtualItem(Kind::Currency, std::move(n), std::move(d), std::move(id)) {}
};

// A pack of currency: buying it gives currencyAmount of the currency currencyItemId.
class VirtualCurrencyPack : public VirtualItem {
  public:
    static engine::Ptr<VirtualCurrencyPack> create(const std::string& name, const std::string& description,
                                                   const std::string& itemId, int currencyAmount,
                                                   const std::string& currencyItemId,
                                                   const PurchaseType& purchaseType);
    VirtualCurrencyPack(std::string n, std::string d, std::string id, int amount, std::string currency,
                        const PurchaseType& p)
        : VirtualItem(Kind::CurrencyPack, std::move(n), std::move(d), std::move(id)),
          amount_(amount),
          currency_(std::move(currency)) {
        setPurchaseType(p);
    }
    int getCurrencyAmount() const { return amount_; }
    const std::string& getCurrencyItemId() const { return currency_; }

  private:
    int amount_;
    std::string currency_;
};

// A consumable good: buying it adds one to its balance.
class VirtualGood : public VirtualItem {
  public:
    static engine::Ptr<VirtualGood> create(const std::string& name, const std::string& description,
                                           const std::string& itemId, const PurchaseType& purchaseType);
    VirtualGood(std::string n, std::string d, std::string id, const PurchaseType& p)
        : VirtualItem(Kind::Good, std::move(n), std::move(d), std::move(id)) {
        setPurchaseType(p);
    }
};

using ItemArray = std::vector<engine::Ptr<VirtualItem>>;

// The game's catalogue, as the package queries it.
class StoreAssets {
  public:
    virtual ~StoreAssets() = default;
    virtual int getVersion() = 0;
    virtual ItemArray getCurrencies() = 0;
    virtual ItemArray getCurrencyPacks() = 0;
    virtual ItemArray getGoods() = 0;
    virtual ItemArray getCategories() = 0;
    virtual ItemArray getNonConsumableItems() = 0;
};

}  // namespace storekit
