/*
 * Sells catalogue items, keeps their balances and tells the registered handlers about each step.
 * initialize() must run first: it sets the catalogue, the market and the balances file that the
 * other methods depend on. buyItem() either pays from a currency balance and delivers at once, or
 * hands over to the market and finishes in finishMarketPurchase(). Purchases and gifts both end in
 * changeBalance(), which updates memory, rewrites the file and then notifies.
 */
#include "storekit/Store.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Saturate.h"
#include "engine/services/AtomicFile.h"
#include "engine/services/FileUtils.h"

namespace storekit {

namespace {

const char* const kBalancesFile = "storekit_balances.txt";

// Checks the alphabet only, not length or padding. The cast matters because isalnum is undefined
// for negative char values.
bool looksLikeBase64(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return false;
    return true;
}

}  // namespace

Store& Store::shared() {
    static Store store;
    return store;
}

void Store::setMarket(std::shared_ptr<Market> market) {
    market_ = market ? std::move(market) : std::make_shared<DesktopMarket>();
}

bool Store::initialize(StoreAssets* assets, const engine::ValueDict& settings) {
    if (!assets) {
        engine::log("storekit: initialize without a catalogue");
        return false;
    }
    // A market chosen earlier through setMarket() is kept.
    if (!market_) market_ = std::make_shared<DesktopMarket>();
    assets_ = assets;
    publicKey_ = settings.get("androidPublicKey").asString();
    // The key itself is never logged; only whether it is usable.
    if (!looksLikeBase64(publicKey_))
        engine::log("storekit: the billing public key is missing or not Base64");

    std::string dir = settings.get("storageDirectory").asString();
    if (dir.empty()) dir = engine::FileUtils::shared().getWritablePath();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    balancesPath_ = dir + kBalancesFile;
    // Needs balancesPath_, so it comes after the path is built.
    load();

    bool supported = market_->billingSupported();
    // Posted so that initialize() returns before any handler hears of it. Handlers get service
    // started, then supported or not, then controller initialised.
    engine::MainQueue::post([supported]() {
        StoreEventDispatcher::shared().each([](StoreEventHandler* h) { h->onBillingServiceStarted(); });
        StoreEventDispatcher::shared().each([supported](StoreEventHandler* h) {
            if (supported)
                h->onBillingSupported();
            else
                h->onBillingNotSupported();
        });
        StoreEventDispatcher::shared().each([](StoreEventHandler* h) { h->onStoreControllerInitialized(); });
    });
    return true;
}

// The balances file stays on disk, so a later initialize() with the same directory loads the
// balances again. The market is kept as well.
void Store::reset() {
    assets_ = nullptr;
    balances_.clear();
    balancesPath_.clear();
    publicKey_.clear();
}

VirtualItem* Store::findItem(const std::string& itemId) const {
    if (!assets_) return nullptr;
    // Lists are searched in this order and the first match wins if an id occurs twice. The pointer
    // returned carries no ownership.
    for (auto list : {assets_->getCurrencies(), assets_->getCurrencyPacks(), assets_->getGoods(),
                      assets_->getNonConsumableItems()}) {
        for (const auto& item : list)
            if (item && item->getItemId() == itemId) return item.get();
    }
    return nullptr;
}

bool Store::buyItem(const std::string& itemId, const std::string& payload) {
    // Held in a Ptr because the market callback below captures it and runs after this method has
    // returned.
    engine::Ptr<VirtualItem> item(findItem(itemId));
    if (!item) {
        engine::log("storekit: no item \"%s\" in the catalogue", itemId.c_str());
        return false;
    }
    const PurchaseType* purchase = item->getPurchaseType();
    if (!purchase) {
        engine::log("storekit: item \"%s\" is not for sale", itemId.c_str());
        return false;
    }
    StoreEventDispatcher::shared().each([&](StoreEventHandler* h) { h->onItemPurchaseStarted(item.get()); });
    if (purchase->kind == PurchaseType::Kind::VirtualItem) {
        // Read after the started handlers have run, so any balance change they make counts.
        if (getItemBalance(purchase->currencyItemId) < purchase->amount) {
            engine::log("storekit: not enough %s for \"%s\"", purchase->currencyItemId.c_str(),
                        itemId.c_str());
            return false;
        }
        // Payment comes before delivery, and both happen before buyItem() returns.
        takeItem(purchase->currencyItemId, purchase->amount);
        deliver(item.get(), payload);
        return true;
    }
    StoreEventDispatcher::shared().each(
        [&](StoreEventHandler* h) { h->onMarketPurchaseStarted(item.get()); });
    // The callback captures this, so the store must outlive a pending purchase. The true returned
    // below means that the purchase was started, not that it was completed.
    market_->purchase(purchase->productId,
                      [this, item, payload](MarketOutcome o) { finishMarketPurchase(item, payload, o); });
    return true;
}

void Store::finishMarketPurchase(engine::Ptr<VirtualItem> item, const std::string& payload,
                                 const MarketOutcome& o) {
    auto& dispatcher = StoreEventDispatcher::shared();
    switch (o.kind) {
        case MarketOutcome::Kind::Cancelled:
            dispatcher.each([&](StoreEventHandler* h) { h->onMarketPurchaseCancelled(item.get()); });
            return;
        case MarketOutcome::Kind::Failed:
            dispatcher.each([&](StoreEventHandler* h) { h->onUnexpectedErrorInStore(o.message); });
            return;
        case MarketOutcome::Kind::Completed:
            // Handlers get the purchase token before delivery, so the balance they read here does
            // not yet include the item.
            dispatcher.each(
                [&](StoreEventHandler* h) { h->onMarketPurchase(item.get(), o.purchaseToken, payload); });
            deliver(item.get(), payload);
            return;
    }
}

void Store::deliver(VirtualItem* item, const std::string& payload) {
    // One unit is added and its balance event sent before onItemPurchased, so handlers of the
    // latter see the new balance.
    changeBalance(item, 1);
    StoreEventDispatcher::shared().each([&](StoreEventHandler* h) { h->onItemPurchased(item, payload); });
}

int Store::getItemBalance(const std::string& itemId) const {
    auto it = balances_.find(itemId);
    // An id with no entry counts as 0, whether or not the catalogue knows it.
    return it == balances_.end() ? 0 : it->second;
}

bool Store::giveItem(const std::string& itemId, int amount) {
    VirtualItem* item = findItem(itemId);
    if (!item) {
        engine::log("storekit: no item \"%s\" in the catalogue", itemId.c_str());
        return false;
    }
    changeBalance(item, amount);
    return true;
}

// A pack has no balance of its own; it is credited to its currency. Three packs of 100 on a
// balance of 50 give added 300 and balance 350. An unknown currency changes nothing and sends no
// event.
void Store::changeBalance(VirtualItem* item, int amount) {
    VirtualItem* target = item;
    int added = amount;
    if (item->kind() == VirtualItem::Kind::CurrencyPack) {
        auto* pack = static_cast<VirtualCurrencyPack*>(item);
        target = findItem(pack->getCurrencyItemId());
        if (!target) {
            engine::log("storekit: pack \"%s\" names an unknown currency", item->getItemId().c_str());
            return;
        }
        // A large count of packs saturates: cut to int it would wrap and could turn a gift into a loss.
        added = engine::saturate<int>(static_cast<long long>(pack->getCurrencyAmount()) * amount);
    }
    // The sum is formed in long long, because adding two ints could overflow before saturate sees
    // the result.
    int balance = engine::saturate<int>(static_cast<long long>(getItemBalance(target->getItemId())) + added);
    // Stored before the handlers run, so a handler that reads the balance or changes it again
    // starts from the new value.
    balances_[target->getItemId()] = balance;
    // A failed save is only logged: the new balance stands in memory, and the next change writes
    // the whole table again.
    if (!save()) engine::log("storekit: balances could not be saved to %s", balancesPath_.c_str());
    // Holds the item while handlers run, since they may call back into the store.
    engine::Ptr<VirtualItem> keep(target);
    if (target->kind() == VirtualItem::Kind::Currency) {
        StoreEventDispatcher::shared().each(
            [&](StoreEventHandler* h) { h->onCurrencyBalanceChanged(keep.get(), balance, added); });
    } else {
        StoreEventDispatcher::shared().each(
            [&](StoreEventHandler* h) { h->onGoodBalanceChanged(keep.get(), balance, added); });
    }
}

void Store::load() {
    balances_.clear();
    std::ifstream in(balancesPath_);
    // With no file to read, the store starts with empty balances.
    if (!in) return;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        // Splitting at the last '=' allows ids that contain one: "a=b=5" is id "a=b" with balance
        // 5.
        std::size_t eq = line.rfind('=');
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so an older error would otherwise
        // reject a good line.
        errno = 0;
        long value = eq == std::string::npos ? 0 : std::strtol(line.c_str() + eq + 1, &end, 10);
        // "gold=12x" is skipped because parsing stops at the x. The int limits matter where long
        // is wider than int; errno catches values too large even for long.
        if (eq == std::string::npos || eq == 0 || !end || *end != '\0' || errno != 0 || value > INT_MAX ||
            value < INT_MIN) {
            engine::log("storekit: %s line %d is not a balance, skipped", balancesPath_.c_str(), number);
            continue;
        }
        // If an id appears on several lines, the last one wins.
        balances_[line.substr(0, eq)] = static_cast<int>(value);
    }
}

bool Store::save() const {
    // The path is empty before initialize() and after reset(), and nothing is written then.
    if (balancesPath_.empty()) return false;
    std::ostringstream out;
    // One id=value line per entry, the format that load() reads back.
    for (const auto& b : balances_) out << b.first << '=' << b.second << '\n';
    // The temporary file sits beside the target, so both are in the same directory when one
    // replaces the other.
    return engine::replaceFileAtomically(balancesPath_, balancesPath_ + ".tmp", out.str());
}

}  // namespace storekit
