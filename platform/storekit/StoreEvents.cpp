/*
 * Keeps the process-wide list of store event handlers, in the order each() calls them.
 */
#include "storekit/StoreEvents.h"

#include <algorithm>

namespace storekit {

StoreEventDispatcher& StoreEventDispatcher::shared() {
    static StoreEventDispatcher dispatcher;
    return dispatcher;
}

void StoreEventDispatcher::addEventHandler(StoreEventHandler* handler) {
    // Null is turned away here because each() passes its entries to f without a null check.
    if (handler && !contains(handler)) handlers_.push_back(handler);
}

void StoreEventDispatcher::removeEventHandler(StoreEventHandler* handler) {
    handlers_.erase(std::remove(handlers_.begin(), handlers_.end(), handler), handlers_.end());
}

bool StoreEventDispatcher::contains(StoreEventHandler* h) const {
    return std::find(handlers_.begin(), handlers_.end(), h) != handlers_.end();
}

}  // namespace storekit
