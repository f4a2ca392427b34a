/*
 * Tests the string, random, duration and clock helpers of Nubrix::Utils. The random tests rely on
 * the helpers drawing from the C library's lrand48: they search for a seed whose first draw has
 * the wanted remainder or percentage, reseed with it, and then call the helper. That generator and
 * the installed engine::Clock are global, so tests must seed or install their own before relying
 * on them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/services/Clock.h"
#include "nubrix/Utils.h"

namespace {

// The first draw of lrand48 after srand48(seed), so tests can find seeds that give wanted draws.
long firstDraw(long seed) {
    // This reseeds the global generator and uses up one draw, so callers must call srand48 with
    // the seed again before the code under test.
    srand48(seed);
    return lrand48();
}

// A seed whose first draw satisfies pred.
template <class Pred>
long seedWhere(Pred pred) {
    for (long seed = 1; seed < 1000000; ++seed)
        if (pred(firstDraw(seed))) return seed;
    // No seed below 1,000,000 matched; -1 is not a usable result.
    return -1;
}

}  // namespace

TEST(UtilsUrlEncode, KeepsUnreservedAndEncodesTheRestLowerCase) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a b/c~", "a%20b%2fc~"}, {"", ""}, {"\xe9", "%e9"}, {"AZaz09-._~", "AZaz09-._~"},
        {"+&=?", "%2b%26%3d%3f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.out, Nubrix::Utils::urlEncode(c.in));
        char buffer[64];
        // Filling the buffer with X exposes a missing terminator, above all for the empty input,
        // where only the terminator is written.
        std::memset(buffer, 'X', sizeof buffer);
        Nubrix::Utils::urlEncode(c.in.c_str(), buffer);
        EXPECT_STREQ(c.out.c_str(), buffer);
    }
}

TEST(UtilsRandom, WeightedPickFollowsTheRunningTotal) {
    int single[5] = {1, 0, 0, 0, 0};
    for (long seed : {1L, 2L, 99L}) {
        srand48(seed);
        EXPECT_EQ(0, Nubrix::Utils::drawRandomIndex(single, 5));
    }
    // r = 0 returns index 0 even though its weight is 0 (0 >= 0).
    int second[5] = {0, 5, 0, 0, 0};
    long zero = seedWhere([](long r) { return r % 5 == 0; });
    srand48(zero);
    EXPECT_EQ(0, Nubrix::Utils::drawRandomIndex(second, 5));
    // With r = 3 the running total 0 is too small, and 0 + 5 reaches it at index 1.
    long three = seedWhere([](long r) { return r % 5 == 3; });
    srand48(three);
    EXPECT_EQ(1, Nubrix::Utils::drawRandomIndex(second, 5));
    // r equal to the first weight still picks index 0 (greater than or equal).
    int pair[2] = {3, 3};
    srand48(seedWhere([](long r) { return r % 6 == 3; }));
    EXPECT_EQ(0, Nubrix::Utils::drawRandomIndex(pair, 2));
    // With r = 4 the first total, 3, falls short and the second, 6, covers it.
    srand48(seedWhere([](long r) { return r % 6 == 4; }));
    EXPECT_EQ(1, Nubrix::Utils::drawRandomIndex(pair, 2));
    // A total of 0 leaves nothing to pick, and the answer is -1.
    int none[3] = {0, 0, 0};
    EXPECT_EQ(-1, Nubrix::Utils::drawRandomIndex(none, 3));
}

TEST(UtilsRandom, PercentagePickMissesAboveTheSum) {
    int thirds[3] = {30, 30, 30};
    // lrand48 yields 0 to 2^31 - 1, so dividing by 2^31 and multiplying by 100 gives a percentage,
    // cut down to a whole number: a draw of 2^30 becomes 50.
    auto percent = [](long r) {
        return static_cast<int>(static_cast<float>(r) * (1.0f / 2147483648.0f) * 100.0f);
    };
    struct Case {
        int lo, hi, expected;
    } cases[] = {{0, 29, 0}, {30, 59, 1}, {60, 89, 2}, {90, 99, -1}};
    // The running sums are 30, 60 and 90, so a draw of 45 picks index 1 and one of 95 lies beyond
    // the last sum.
    for (const Case& c : cases) {
        long seed = seedWhere([&](long r) { return percent(r) >= c.lo && percent(r) <= c.hi; });
        ASSERT_GT(seed, 0);
        srand48(seed);
        EXPECT_EQ(c.expected, Nubrix::Utils::getRandomIndex(thirds, 3)) << c.lo;
    }
}

TEST(UtilsRandom, RangesStayInsideTheirBounds) {
    srand48(7);
    for (int i = 0; i < 1000; ++i) {
        int v = Nubrix::Utils::randRangei(-5, 5);
        EXPECT_GE(v, -5);
        EXPECT_LE(v, 5);
        float f = Nubrix::Utils::randRangef(1.5f, 2.5f);
        EXPECT_GE(f, 1.5f);
        EXPECT_LE(f, 2.5f);
    }
    // The same seed gives the same draws.
    srand48(42);
    int a = Nubrix::Utils::randRangei(0, 1000000);
    srand48(42);
    EXPECT_EQ(a, Nubrix::Utils::randRangei(0, 1000000));
}

TEST(UtilsDurations, HoursAndDaysForms) {
    struct Case {
        int seconds;
        const char *h, *m, *s;
        std::string out;
    } hours[] = {
        {3725, "%dh", "%dm", "%ds", "1h2m5s"}, {3725, nullptr, "%dm", "%ds", "62m5s"},
        {3600, "%dh", "%dm", "%ds", "1h"},     {59, "%dh", "%dm", nullptr, ""},
        {0, "%dh", "%dm", "%ds", ""},
    };
    // A null format passes its unit on to the next smaller one: 3725 s without hours is 62 * 60 +
    // 5, or "62m5s". Units that come to zero are left out.
    for (const Case& c : hours) {
        char out[200] = "stale";
        Nubrix::Utils::secondToString(c.seconds, c.h, c.m, c.s, out);
        EXPECT_EQ(c.out, out) << c.seconds;
    }
    char out[200] = "stale";
    // 90000 = 86400 + 3600, one day and one hour; without a day format the same value becomes 25
    // hours.
    Nubrix::Utils::secondToString(90000, "%d day ", "%d hour", out);
    EXPECT_STREQ("1 day 1 hour", out);
    // Less than an hour has no unit to show, so the old text must be replaced by an empty string.
    Nubrix::Utils::secondToString(3599, "%d day ", "%d hour", out);
    EXPECT_STREQ("", out);
    Nubrix::Utils::secondToString(90000, nullptr, "%dh", out);
    EXPECT_STREQ("25h", out);
}

// The installed clock is the one reading: its whole seconds and fraction together, never the system clock's
// fraction glued onto another clock's seconds (which could step back by up to a second).
TEST(UtilsClock, TimeAndDaysComeFromOneReadingOfTheInstalledClock) {
    struct Case {
        int64_t start;
        double advance;
        double time;
        int days;
    };
    // The middle case ends a microsecond before the fourth day starts, so it must still count 2
    // full days and not round up to 3.
    const Case cases[] = {
        {1000, 0.25, 1000.25, 0},
        {86400 * 3 - 1, 0.999999, 86400 * 3 - 0.000001, 2},
        {86400 * 20000, 0, 86400.0 * 20000, 20000},
    };
    for (const Case& c : cases) {
        auto clock = std::make_shared<engine::ManualClock>(c.start);
        clock->advance(c.advance);
        engine::Clock::install(clock);
        EXPECT_NEAR(Nubrix::Utils::getTime(), c.time, 1e-7) << c.start;
        EXPECT_EQ(Nubrix::Utils::getDays(), c.days) << c.start;
    }
    // This takes the manual clock out again, so later tests do not read a frozen time.
    engine::Clock::install(nullptr);
}
