/*
 * Simulates a market whose purchases all end in the outcome chosen at construction.
 */
#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"
#include "storekit/Market.h"

namespace storekit {

DesktopMarket::DesktopMarket(const std::string& outcome) {
    if (outcome == "cancel") {
        outcome_ = MarketOutcome::Kind::Cancelled;
    } else if (outcome == "fail") {
        outcome_ = MarketOutcome::Kind::Failed;
    } else {
        if (!outcome.empty() && outcome != "complete")
            engine::log("storekit: unknown market outcome \"%s\", purchases complete", outcome.c_str());
        outcome_ = MarketOutcome::Kind::Completed;
    }
}

void DesktopMarket::purchase(const std::string& productId, std::function<void(MarketOutcome)> done) {
    MarketOutcome result;
    result.kind = outcome_;
    // Only completed purchases advance the counter, so the first one, for "gems", gets the token
    // "desktop.gems.1".
    if (outcome_ == MarketOutcome::Kind::Completed)
        result.purchaseToken = "desktop." + productId + "." + std::to_string(next_++);
    if (outcome_ == MarketOutcome::Kind::Failed) result.message = "the desktop market declined " + productId;
    // The lambda copies done and result because it runs from the queue after this method has
    // returned.
    engine::MainQueue::post([done, result]() { done(result); });
}

}  // namespace storekit
