/*
 * Exercises the reference-counted base with its handles and autorelease pool, the loosely typed
 * value with its ordered dictionary, and the queue that carries work to the main thread. Object
 * lifetime is observed from outside, through a counter that a destructor raises. The pool and the
 * queue both hold things back until their drain() is called, so the tests check the state before
 * or after that call.
 */
#include <gtest/gtest.h>

#include "engine/core/MainQueue.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

#include <climits>
#include <cmath>
#include <limits>
#include <thread>

namespace {

// The destructor counts into an int owned by the test, so a deletion can still be seen once the
// object is gone. That int must outlive the object, including the time the pool holds it.
struct Tracked : engine::Ref {
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    ~Tracked() override { ++*deaths_; }
    int* deaths_;
};

struct Failing : engine::Ref {
    bool init(bool ok) { return ok; }
};

}  // namespace

TEST(Ref, LastHandleDeletesAndAutoreleaseKeepsUntilDrain) {
    int deaths = 0;
    {
        engine::Ptr<Tracked> a(new Tracked(&deaths));
        engine::Ptr<Tracked> b = a;
        EXPECT_EQ(a->referenceCount(), 2);
        // The pool takes over a share of its own: dropping both handles below leaves the object
        // alive until drain().
        a->autorelease();
        a.reset();
        b.reset();
        EXPECT_EQ(deaths, 0) << "the pool still holds it";
    }
    engine::AutoreleasePool::drain();
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, FactoryReturnsNullWhenInitFails) {
    EXPECT_FALSE(engine::makeRef<Failing>(false));
    EXPECT_TRUE(engine::makeRef<Failing>(true));
}

TEST(Value, DictKeepsInsertionOrderAndReplacesInPlace) {
    engine::ValueDict d;
    d.set("b", 1);
    d.set("a", 2);
    // The second write to "b" reuses its slot, so the order stays b, a and the size stays 2.
    d.set("b", 3);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d.entries()[0].first, "b");
    EXPECT_EQ(d.get("b").asInt(), 3);
    EXPECT_TRUE(d.get("missing").isNull());
    EXPECT_TRUE(d.erase("b"));
    EXPECT_EQ(d.get("a").asInt(), 2);
}

TEST(Value, ConversionsAreForgiving) {
    struct Case {
        engine::Value v;
        int i;
        std::string s;
    } cases[] = {
        {engine::Value("25,abc"), 25, "25,abc"},
        {engine::Value("abc"), 0, "abc"},
        {engine::Value(2.5), 2, "2.5"},
        {engine::Value(true), 1, "true"},
        {engine::Value(), 0, ""},
        {engine::Value(int64_t{-7}), -7, "-7"},
    };
    // Text yields its leading number and stops at the first character that does not fit: "25,abc"
    // gives 25, while "abc" has no number and gives 0. The real 2.5 is cut to 2.
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.asInt(), c.i) << c.s;
        EXPECT_EQ(c.v.asString(), c.s);
    }
    EXPECT_EQ(engine::Value(0.1).asString(), "0.1");
}

TEST(Value, OutOfRangeNumbersSaturateInsteadOfWrapping) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        engine::Value v;
        int i;
        int64_t i64;
    } cases[] = {
        {engine::Value(1e300), INT_MAX, INT64_MAX},
        {engine::Value(-1e300), INT_MIN, INT64_MIN},
        {engine::Value(inf), INT_MAX, INT64_MAX},
        {engine::Value(-inf), INT_MIN, INT64_MIN},
        {engine::Value(std::nan("")), -3, -3},
        {engine::Value(5e9), INT_MAX, int64_t{5000000000}},
        {engine::Value(int64_t{4294967297}), INT_MAX, int64_t{4294967297}},
        {engine::Value("4294967297"), INT_MAX, int64_t{4294967297}},
        {engine::Value("-99999999999999999999"), INT_MIN, INT64_MIN},
    };
    for (const auto& c : cases) {
        // The default -3 matches no clamped result, so it shows that only NaN falls back to it.
        // 4294967297 is 2^32 + 1, which a plain cast to 32 bits would turn into 1.
        EXPECT_EQ(c.v.asInt(-3), c.i) << c.v.asString();
        EXPECT_EQ(c.v.asInt64(-3), c.i64) << c.v.asString();
    }
}

TEST(Value, CopiesAreIndependent) {
    engine::Value a;
    a.dict().set("k", 1);
    engine::Value b = a;
    b.dict().set("k", 2);
    EXPECT_EQ(a["k"].asInt(), 1);
    EXPECT_EQ(b["k"].asInt(), 2);
}

TEST(MainQueue, RunsWorkPostedFromOtherThreadsInOrder) {
    std::vector<int> seen;
    std::thread worker([&] {
        // Each closure copies i, because it runs after the loop has ended.
        for (int i = 0; i < 3; ++i) engine::MainQueue::post([&seen, i] { seen.push_back(i); });
    });
    worker.join();
    EXPECT_EQ(engine::MainQueue::drain(), 3u);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}
