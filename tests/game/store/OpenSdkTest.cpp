/*
 * Checks the payment SDK in both directions: events from the host reach the registered handlers by
 * name, and payment requests go out to the host as recorded calls. The shared SDK object and the
 * installed host outlive a test, so the tests take out again what they put in. The rest checks
 * runOnUIThread, which takes over a node and queues a callback that runs when the main queue is
 * drained.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MainQueue.h"
#include "host/RecordingHost.h"
#include "store/OpenSdk.h"

namespace {

// Writes its callbacks into a log that several handlers share, with its own name in front, so a
// test can tell who was called and with what. The log must outlive the handler.
class Recorder : public OpenSdkEventHandler {
  public:
    explicit Recorder(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void onTransactionComplete(std::string priceCode, std::string customString) override {
        log_->push_back(name_ + ":complete(" + priceCode + "," + customString + ")");
    }
    void onTransactionFail() override { log_->push_back(name_ + ":fail"); }
    void onTransactionPending() override { log_->push_back(name_ + ":pending"); }
    void onBillingSupported() override { log_->push_back(name_ + ":supported"); }

  private:
    std::vector<std::string>* log_;
    std::string name_;
};

engine::ValueDict transaction(const char* priceCode, const char* custom) {
    engine::ValueDict d;
    d.set("priceCode", priceCode);
    d.set("customString", custom);
    return d;
}

}  // namespace

TEST(OpenSdk, HandlerSetDispatchByEventName) {
    std::vector<std::string> log;
    engine::Ptr<Recorder> a(new Recorder(&log, "a")), b(new Recorder(&log, "b"));
    OpenSdk* sdk = OpenSdk::sharedSdk();
    sdk->addEventHandler(a.get());
    // The second add of the same handler must change nothing; otherwise a would be called twice
    // for one event.
    sdk->addEventHandler(a.get());
    sdk->addEventHandler(b.get());
    EXPECT_EQ(2u, sdk->handlerCount());

    sdk->transactionCallBack("onTransactionComplete", transaction("PC-1", "cs"));
    std::sort(log.begin(), log.end());  // the set's own order, not registration order
    EXPECT_EQ((std::vector<std::string>{"a:complete(PC-1,cs)", "b:complete(PC-1,cs)"}), log);
    log.clear();
    sdk->transactionCallBack("onTransactionFail", transaction("", ""));
    EXPECT_EQ(2u, log.size());
    log.clear();
    sdk->transactionCallBack("onSomethingElse", transaction("", ""));
    EXPECT_TRUE(log.empty());

    // Added twice, removed once: gone.
    sdk->removeEventHandler(a.get());
    sdk->transactionCallBack("onBillingSupported", engine::ValueDict());
    EXPECT_EQ(std::vector<std::string>{"b:supported"}, log);
    sdk->removeEventHandler(b.get());
    EXPECT_EQ(0u, sdk->handlerCount());
}

TEST(OpenSdk, PaymentsGoToTheHostAndRunOnUiThreadHandsOver) {
    auto rec = std::make_shared<host::RecordingHost>();
    host::install(rec);
    OpenSdk::sharedSdk()->enterPaymentProcess("a", "b", "c");
    OpenSdk::sharedSdk()->testPaymentProcess("1", "2", "3", "4");
    ASSERT_EQ(2u, rec->calls().size());
    EXPECT_EQ("com/nubrix/sdk/OpenSDKJniBridge", rec->calls()[0].classPath);
    EXPECT_EQ("startPayment", rec->calls()[0].method);
    EXPECT_EQ("testPayment", rec->calls()[1].method);
    // With the bridge class gone from the host, a payment request must leave no new call: the
    // count stays at 2.
    rec->remove("com/nubrix/sdk/OpenSDKJniBridge");
    OpenSdk::sharedSdk()->enterPaymentProcess("a", "b", "c");
    EXPECT_EQ(2u, rec->calls().size());
    host::install(nullptr);

    int runs = 0;
    engine::Ptr<OpenSdkEventHandler> node = OpenSdkEventHandler::create();
    // The raw pointer is taken before the move, which leaves node empty, and serves only to
    // compare identity.
    OpenSdkEventHandler* raw = node.get();
    OpenSdkBridge::runOnUIThread(std::move(node), [&](engine::Ref* r) { runs += (r == raw); });
    EXPECT_EQ(0, runs);
    engine::MainQueue::drain();
    EXPECT_EQ(1, runs);
}

namespace {

// Notes the thread on which each of its callbacks ran and on which it died.
class ThreadProbe : public engine::Ref {
  public:
    ThreadProbe(std::thread::id* diedOn) : diedOn_(diedOn) {}
    ~ThreadProbe() override { *diedOn_ = std::this_thread::get_id(); }

  private:
    std::thread::id* diedOn_;
};

}  // namespace

// The host calls from a thread of its own while the main loop keeps draining; every node is made there and
// handed over outright, so its count is only ever touched by one thread at a time (ThreadSanitizer checks
// the threaded build) and it dies on the main thread after its callback.
TEST(OpenSdk, RunOnUiThreadFromAHostThreadRunsAndReleasesOnTheMainThread) {
    constexpr int kNodes = 200;
    // Sized in full before the thread starts, because the probes keep pointers to the elements. An
    // id that is never written equals no running thread, so a callback that did not run or a probe
    // that did not die fails the checks at the end.
    std::vector<std::thread::id> diedOn(kNodes), ranOn(kNodes);
    std::atomic<bool> done{false};
    const std::thread::id mainThread = std::this_thread::get_id();

    std::thread hostThread([&] {
        for (int i = 0; i < kNodes; ++i) {
            engine::Ptr<ThreadProbe> probe(new ThreadProbe(&diedOn[i]));
            ThreadProbe* expected = probe.get();
            // i and expected are captured by value, since the loop on the host thread may have
            // moved on by the time the callback runs.
            OpenSdkBridge::runOnUIThread(std::move(probe), [&ranOn, i, expected](engine::Ref* node) {
                if (node == expected) ranOn[i] = std::this_thread::get_id();
            });
            // The host thread must hold no reference after the hand-over; one left here could make
            // the node die on this thread.
            EXPECT_FALSE(probe);
        }
        done = true;
    });
    while (!done) engine::MainQueue::drain();
    hostThread.join();
    // Nodes queued after the loop's last drain but before done was seen are still waiting; with
    // the thread joined, this drain gets the rest.
    engine::MainQueue::drain();

    for (int i = 0; i < kNodes; ++i) {
        EXPECT_EQ(mainThread, ranOn[i]) << i;
        EXPECT_EQ(mainThread, diedOn[i]) << i;
    }
}
