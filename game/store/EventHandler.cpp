/*
 * Receives the store package's events and passes two of them on to the game. A currency change is
 * added to the saved cocoa count and then broadcast, a good's change is broadcast only, and the
 * other events leave just a log line. The handler has no fields of its own: the count lives in
 * MXGameConfig, and observers get the values as notification payloads.
 */
#include "store/EventHandler.h"

#include <algorithm>
#include <climits>

#include "engine/core/Log.h"
#include "engine/core/Saturate.h"
#include "engine/core/Value.h"
#include "engine/services/NotificationCenter.h"
#include "state/MXGameConfig.h"

void EventHandler::onBillingNotSupported() {
    engine::log("xxxx BillingNotSupported");
}
void EventHandler::onBillingSupported() {
    engine::log("xxxx BillingSupported");
}
void EventHandler::onGoodEquipped(storekit::VirtualItem*) {
    engine::log("xxxx GoodEquipped");
}
void EventHandler::onGoodUnEquipped(storekit::VirtualItem*) {
    engine::log("xxxx GoodUnEquipped");
}
void EventHandler::onGoodUpgrade(storekit::VirtualItem*, storekit::VirtualItem*) {
    engine::log("xxxx GoodUpgrade");
}
void EventHandler::onItemPurchased(storekit::VirtualItem*, const std::string&) {
    engine::log("xxxx ItemPurchased");
}
void EventHandler::onItemPurchaseStarted(storekit::VirtualItem*) {
    engine::log("xxxx ItemPurchaseStarted");
}
void EventHandler::onMarketPurchaseCancelled(storekit::VirtualItem*) {
    engine::log("xxxx MarketPurchaseCancelled");
}
void EventHandler::onMarketPurchaseStarted(storekit::VirtualItem*) {
    engine::log("xxxx MarketPurchaseStarted");
}
void EventHandler::onRestoreTransactionsFinished(bool) {
    engine::log("xxxx RestoreTransactions");
}
void EventHandler::onRestoreTransactionsStarted() {
    engine::log("xxxx RestoreTransactionsStarted");
}
void EventHandler::onUnexpectedErrorInStore(const std::string&) {
    engine::log("xxxx UnexpectedErrorInStore");
}

void EventHandler::onMarketPurchase(storekit::VirtualItem* item, const std::string&, const std::string&) {
    // The purchase token stays out of the log.
    engine::log("xxxx MarketPurchase, item id : %s", item ? item->getItemId().c_str() : "");
}

void EventHandler::onCurrencyBalanceChanged(storekit::VirtualItem*, int balance, int amountAdded) {
    engine::log("xxxx CurrencyBalancedChanged");
    // The cocoa count saturates like the package's balance; cut to int a large gift would wrap negative.
    long long cocoa = static_cast<long long>(MXGameConfig::getCocoaCount()) + amountAdded;
    // The count is saved before the broadcast, so an observer that reads it back finds the new
    // value. With 2147483600 saved and 200 added, the sum 2147483800 is stored as 2147483647.
    MXGameConfig::setCocoaCount(engine::saturate<int>(cocoa));
    // This is the store's own balance, not the count just saved; the two are kept separately and
    // may differ.
    engine::Ptr<engine::ValueObject> object = engine::ValueObject::create(engine::Value(balance));
    engine::NotificationCenter::shared().postNotification(kCurrencyBalanceChangedNotification, object.get());
}

void EventHandler::onGoodBalanceChanged(storekit::VirtualItem* good, int balance, int) {
    engine::log("xxxx GoodBalanceChanged");
    engine::Ptr<ObjectArray> payload(new ObjectArray());
    // The payload has no keys, only positions: the good must stay at index 0 and its balance at 1.
    payload->objects.push_back(engine::Ptr<engine::Ref>(good));
    payload->objects.push_back(engine::Ptr<engine::Ref>(engine::ValueObject::create(engine::Value(balance))));
    engine::NotificationCenter::shared().postNotification(kGoodBalanceChangedNotification, payload.get());
}
