/*
 * Checks who gets called, and in what order, when a named notification is posted. An observer is
 * identified by its target address and the name, and may be limited to one sender object. The
 * handlers append to a shared list of calls, which each test compares with the exact sequence it
 * expects. The last three tests add, remove or post from inside a handler, while the center is
 * still working through a post.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/services/NotificationCenter.h"

using engine::NotificationCenter;
using engine::Ref;

namespace {

class NotificationCenterTest : public ::testing::Test {
  protected:
    // The center is shared and outlives the fixture, while the handlers refer to the fixture's
    // members. Leaving one registered would let a later post write into a destroyed object.
    void TearDown() override {
        for (const int* t : {&a, &b, &c}) center.removeAllObservers(t);
    }
    NotificationCenter& center = NotificationCenter::shared();
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0;  // targets: only their addresses matter
};

}  // namespace

TEST_F(NotificationCenterTest, CallsMatchingObserversInRegistrationOrder) {
    auto first = engine::ValueObject::create(engine::Value(1));
    auto second = engine::ValueObject::create(engine::Value(2));
    Ref* seen = nullptr;
    // b registers before a, so the expected order cannot be confused with the order of the
    // targets' addresses in the fixture.
    center.addObserver(&b, "score", [&](Ref* o) {
        calls.push_back("b");
        seen = o;
    });
    center.addObserver(&a, "score", [&](Ref*) { calls.push_back("a"); });
    // Passing an object limits this observer to posts that carry the same object; the first post
    // below carries another one and skips it.
    center.addObserver(
        &c, "score", [&](Ref*) { calls.push_back("c-filtered"); }, first.get());
    center.addObserver(&c, "other", [&](Ref*) { calls.push_back("other"); });

    center.postNotification("score", second.get());
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(seen, second.get());

    calls.clear();
    center.postNotification("score", first.get());
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a", "c-filtered"}));

    calls.clear();
    // A name without observers is a valid post that calls nothing.
    center.postNotification("nobody");
    EXPECT_TRUE(calls.empty());
}

TEST_F(NotificationCenterTest, RegisteringTwiceKeepsOneObserverWithTheNewerHandler) {
    center.addObserver(&a, "tick", [&](Ref*) { calls.push_back("old"); });
    center.addObserver(&b, "tick", [&](Ref*) { calls.push_back("b"); });
    center.addObserver(&a, "tick", [&](Ref*) { calls.push_back("new"); });
    EXPECT_EQ(center.observerCount("tick"), 2);
    EXPECT_EQ(center.totalObserverCount(), 2);
    center.postNotification("tick");
    // The newer handler takes over the old one's place ahead of b instead of moving to the end.
    EXPECT_EQ(calls, (std::vector<std::string>{"new", "b"}));
}

TEST_F(NotificationCenterTest, RemovalOneByOneAndByTarget) {
    center.addObserver(&a, "x", [&](Ref*) { calls.push_back("ax"); });
    center.addObserver(&a, "y", [&](Ref*) { calls.push_back("ay"); });
    center.addObserver(&b, "x", [&](Ref*) { calls.push_back("bx"); });
    center.removeObserver(&a, "x");
    center.removeObserver(&c, "x");  // not registered: no effect
    center.postNotification("x");
    EXPECT_EQ(calls, (std::vector<std::string>{"bx"}));
    // Returns how many were removed: only "y" is left for a, and a second call finds nothing.
    EXPECT_EQ(center.removeAllObservers(&a), 1);
    EXPECT_EQ(center.removeAllObservers(&a), 0);
    EXPECT_EQ(center.observerCount("y"), 0);
    EXPECT_EQ(center.totalObserverCount(), 1);  // b's "x"
}

TEST_F(NotificationCenterTest, ChangesDuringAPostAreSafe) {
    // a removes b (registered after it) and itself, and adds c; b must not run, c only from the next post.
    center.addObserver(&a, "go", [&](Ref*) {
        calls.push_back("a");
        center.removeObserver(&b, "go");
        center.addObserver(&c, "go", [&](Ref*) { calls.push_back("c"); });
        center.removeAllObservers(&a);
    });
    center.addObserver(&b, "go", [&](Ref*) { calls.push_back("b"); });
    center.postNotification("go");
    // b was registered when the post began, so calling from a plain copy of the list would still
    // reach it. Each observer must be checked again just before its call.
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    calls.clear();
    center.postNotification("go");
    // Only c is left by now: the first post removed both a and b.
    EXPECT_EQ(calls, (std::vector<std::string>{"c"}));
}

TEST_F(NotificationCenterTest, AHandlerMayReplaceItselfWhileRunning) {
    std::string captured = "first run";  // lives in the handler: destroyed early it would be garbage
    center.addObserver(&a, "swap", [&, captured](Ref*) {
        // Same target and name, so this replaces the handler that is running. The next line still
        // reads that handler's captured string, so the old function must live until it returns.
        center.addObserver(&a, "swap", [&](Ref*) { calls.push_back("second"); });
        calls.push_back(captured);
    });
    center.postNotification("swap");
    center.postNotification("swap");
    // The replacement first runs on the second post; running within the first one would add an
    // extra entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"first run", "second"}));
}

TEST_F(NotificationCenterTest, NestedPostsSeeTheCurrentObservers) {
    center.addObserver(&a, "outer", [&](Ref*) {
        calls.push_back("outer");
        // The nested post runs to its end before the outer handler returns, so "inner" directly
        // follows "outer".
        center.postNotification("inner");
    });
    center.addObserver(&b, "inner", [&](Ref*) {
        calls.push_back("inner");
        center.removeAllObservers(&b);
    });
    center.postNotification("outer");
    center.postNotification("outer");
    // The inner observer removed itself during the first round, so the second round adds only
    // "outer".
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner", "outer"}));
}
