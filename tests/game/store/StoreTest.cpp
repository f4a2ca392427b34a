/*
 * Takes a purchase through the whole chain: Store asks the desktop market, the answer comes back
 * through the main queue, the package's balance changes, and the game's EventHandler carries the
 * change over to the cocoa count. The fixture watches this by collecting log lines and balance
 * notifications. A test calls start itself, so that it can write files to the data directory
 * first. The market's answer arrives at a drain, so the tests drain before they look at the
 * outcome.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Value.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"
#include "host/DesktopHost.h"
#include "state/MXGameConfig.h"
#include "store/EventHandler.h"
#include "store/IAPStore.h"
#include "storekit/Market.h"
#include "storekit/Store.h"

namespace {

// A fresh data directory with the store package, the catalogue and the game's handler, as start-up wires
// them.
class StoreFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The directory is named after the test and cleared at the start, so nothing saved by an
        // earlier run is read back.
        dir = std::string(ZILVO_BINARY_DIR) + "/store_test_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
        engine::SettingsStore::shared().open(dir + "/settings.xml");
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
        engine::setLogToStderr(false);
        engine::NotificationCenter::shared().addObserver(
            this, EventHandler::kCurrencyBalanceChangedNotification, [this](engine::Ref* o) {
                // The notification carries the new balance, not the change. Another kind of
                // payload would be noted as -1 and fail the comparison.
                auto* v = dynamic_cast<engine::ValueObject*>(o);
                balances.push_back(v ? v->value.asInt() : -1);
            });
    }
    void TearDown() override {
        engine::NotificationCenter::shared().removeAllObservers(this);
        storekit::StoreEventDispatcher::shared().removeEventHandler(handler.get());
        storekit::Store::shared().reset();
        storekit::Store::shared().setMarket(nullptr);
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
        // Runs what is still queued now, so that it does not fire in the next test.
        engine::MainQueue::drain();
    }
    void start(const std::string& hostFile = "") {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the host is installed from it.
        if (!hostFile.empty()) std::ofstream(dir + "/host.conf") << hostFile;
        // The desktop host and market, as the desktop game installs them from the host file.
        std::shared_ptr<host::DesktopHost> desktop = host::installDesktopHost(dir);
        storekit::Store::shared().setMarket(
            std::make_shared<storekit::DesktopMarket>(desktop->value("market.purchase", "complete")));
        catalogue = IAPStore::create();
        handler = EventHandler::create();
        // Registered before initialize so that it hears the start-up events, among them the
        // billing one that a test looks for in the log.
        storekit::StoreEventDispatcher::shared().addEventHandler(handler.get());
        engine::ValueDict settings;
        settings.set("androidPublicKey", IAPStore::billingPublicKey());
        settings.set("storageDirectory", dir);
        ASSERT_TRUE(storekit::Store::shared().initialize(catalogue.get(), settings));
        engine::MainQueue::drain();
    }
    bool logged(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::string dir;
    std::vector<std::string> lines;
    std::vector<int> balances;
    engine::Ptr<IAPStore> catalogue;
    engine::Ptr<EventHandler> handler;
};

}  // namespace

TEST(IAPStoreCatalogue, OneCurrencyAndOneMarketPack) {
    engine::Ptr<IAPStore> store = IAPStore::create();
    ASSERT_TRUE(store);
    EXPECT_EQ(1, store->getVersion());
    ASSERT_EQ(1u, store->getCurrencies().size());
    EXPECT_EQ("Ziror Urez", store->getCurrencies()[0]->getName());
    EXPECT_EQ("CurrencyCocoaCoinId", store->getCurrencies()[0]->getItemId());
    ASSERT_EQ(1u, store->getCurrencyPacks().size());
    auto* pack = static_cast<storekit::VirtualCurrencyPack*>(store->getCurrencyPacks()[0].get());
    EXPECT_EQ("MX_ITEM_ID_200cocoa", pack->getItemId());
    EXPECT_EQ("Virtual currency of 200 cocoa.", pack->getDescription());
    EXPECT_EQ(200, pack->getCurrencyAmount());
    EXPECT_EQ("CurrencyCocoaCoinId", pack->getCurrencyItemId());
    ASSERT_NE(nullptr, pack->getPurchaseType());
    EXPECT_EQ("com.brightmoor.nubrix.zilvoattack.coin1", pack->getPurchaseType()->productId);
    EXPECT_DOUBLE_EQ(7.0, pack->getPurchaseType()->price);
    EXPECT_TRUE(store->getGoods().empty());
    EXPECT_TRUE(store->getCategories().empty());
    EXPECT_TRUE(store->getNonConsumableItems().empty());
    EXPECT_EQ(392u, std::string(IAPStore::billingPublicKey()).size());
}

TEST_F(StoreFixture, BuyingThePackThroughTheDesktopMarketAddsTwoHundredCocoa) {
    start();
    EXPECT_TRUE(logged("xxxx BillingSupported"));
    MXGameConfig::setCocoaCount(50);
    ASSERT_TRUE(storekit::Store::shared().buyItem("MX_ITEM_ID_200cocoa"));
    EXPECT_EQ(50, MXGameConfig::getCocoaCount());  // the market answers on the main thread, later
    engine::MainQueue::drain();
    EXPECT_EQ(250, MXGameConfig::getCocoaCount());
    EXPECT_TRUE(logged("xxxx MarketPurchase, item id : MX_ITEM_ID_200cocoa"));
    for (const std::string& line : lines) EXPECT_EQ(std::string::npos, line.find("desktop.")) << line;

    MXGameConfig::setCocoaCount(10);  // the package's balance runs on its own, whatever the cocoa count
    storekit::Store::shared().buyItem("MX_ITEM_ID_200cocoa");
    engine::MainQueue::drain();
    // 10 + 200: the handler adds the change to the cocoa count and does not copy the package's
    // balance, which is 400 by now.
    EXPECT_EQ(210, MXGameConfig::getCocoaCount());
    EXPECT_EQ((std::vector<int>{200, 400}), balances);

    // The package's balance is its own and survives a restart.
    storekit::Store::shared().reset();
    engine::ValueDict settings;
    settings.set("storageDirectory", dir);
    // The reset has dropped the store's state, so the 400 has to come from what was saved in the
    // storage directory.
    storekit::Store::shared().initialize(catalogue.get(), settings);
    EXPECT_EQ(400, storekit::Store::shared().getItemBalance("CurrencyCocoaCoinId"));
}

TEST_F(StoreFixture, NegativeBalanceChangeLowersCocoa) {
    start();
    MXGameConfig::setCocoaCount(300);
    storekit::Store::shared().giveItem("CurrencyCocoaCoinId", 500);
    storekit::Store::shared().takeItem("CurrencyCocoaCoinId", 120);
    // 300 + 500 - 120 gives 680, while the package's balance started at 0 and ends at 380.
    EXPECT_EQ(680, MXGameConfig::getCocoaCount());
    EXPECT_EQ((std::vector<int>{500, 380}), balances);
}

TEST_F(StoreFixture, GivingAHugeNumberOfPacksSaturatesTheBalanceInsteadOfWrapping) {
    start();
    storekit::Store::shared().giveItem("CurrencyCocoaCoinId", 500);
    // 200 cocoa times this many packs is past the int range.
    ASSERT_TRUE(storekit::Store::shared().giveItem("MX_ITEM_ID_200cocoa", 20000000));
    // 200 times 20000000 is 4000000000, above INT_MAX at 2147483647, so the balance stops there.
    // Cocoa began at 0 in the fresh settings file and followed the same two changes, so it ends at
    // the same value.
    EXPECT_EQ(INT_MAX, storekit::Store::shared().getItemBalance("CurrencyCocoaCoinId"));
    EXPECT_EQ((std::vector<int>{500, INT_MAX}), balances);
    EXPECT_EQ(INT_MAX, MXGameConfig::getCocoaCount());
}

TEST_F(StoreFixture, CancelledOrFailedPurchasesChangeNothing) {
    for (const char* outcome : {"cancel", "fail"}) {
        lines.clear();
        balances.clear();
        // The market gets its outcome when start creates it from the host file, so a new outcome
        // needs a new start.
        start(std::string("market.purchase = ") + outcome + "\n");
        MXGameConfig::setCocoaCount(50);
        ASSERT_TRUE(storekit::Store::shared().buyItem("MX_ITEM_ID_200cocoa"));
        engine::MainQueue::drain();
        EXPECT_EQ(50, MXGameConfig::getCocoaCount()) << outcome;
        EXPECT_TRUE(balances.empty()) << outcome;
        EXPECT_TRUE(logged(std::string(outcome) == std::string("cancel") ? "xxxx MarketPurchaseCancelled"
                                                                         : "xxxx UnexpectedErrorInStore"));
        // The next start replaces handler, and TearDown removes only the last one, so this one has
        // to be taken out while the member still points to it.
        storekit::StoreEventDispatcher::shared().removeEventHandler(handler.get());
        storekit::Store::shared().reset();
    }
}

TEST_F(StoreFixture, UnknownItemsAndDamagedBalanceFiles) {
    // Written before start, so that the file is there when the store is initialized. The good line
    // must survive the two after it: one without an equals sign and one with a number too large
    // for an int.
    std::ofstream(dir + "/storekit_balances.txt") << "CurrencyCocoaCoinId=30\ngarbage\nX=99999999999999\n";
    start();
    EXPECT_EQ(30, storekit::Store::shared().getItemBalance("CurrencyCocoaCoinId"));
    EXPECT_FALSE(storekit::Store::shared().buyItem("NoSuchItem"));
    EXPECT_FALSE(storekit::Store::shared().buyItem("CurrencyCocoaCoinId"));  // a currency is not for sale
    engine::MainQueue::drain();
    // Refused items must leave no trace: no balance notification follows even after the drain.
    EXPECT_TRUE(balances.empty());
}
