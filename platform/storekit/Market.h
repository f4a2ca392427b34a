// The market the store package sells through. A purchase ends in exactly one outcome, delivered later on the
// main thread (never inside purchase()).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace storekit {

struct MarketOutcome {
    enum class Kind { Completed, Cancelled, Failed };
    Kind kind = Kind::Failed;
    std::string purchaseToken;  // Completed only
    std::string message;        // Failed only
};

class Market {
  public:
    virtual ~Market() = default;
    virtual bool billingSupported() const = 0;
    virtual void purchase(const std::string& productId, std::function<void(MarketOutcome)> done) = 0;
};

// The desktop game's market: every purchase completes, is cancelled or fails, as configured
// ("complete", "cancel" or "fail"; anything else completes), and its outcome arrives through
// engine::MainQueue.
class DesktopMarket : public Market {
  public:
    explicit DesktopMarket(const std::string& outcome = "complete");
    bool billingSupported() const override { return true; }
    void purchase(const std::string& productId, std::function<void(MarketOutcome)> done) override;
    MarketOutcome::Kind outcome() const { return outcome_; }

  private:
    MarketOutcome::Kind outcome_;
    int next_ = 1;
};

}  // namespace storekit
