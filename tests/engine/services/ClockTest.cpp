/*
 * Checks the process-wide clock, first as system time and then with a ManualClock installed, and
 * the conversion of a time to a local calendar date. Tests that change the clock or the time zone
 * put them back, since both outlive a single test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/services/Clock.h"

using engine::Clock;
using engine::ManualClock;

namespace {

// Runs a test body with TZ set, restoring the previous zone afterwards.
class ZoneScope {
  public:
    explicit ZoneScope(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        // Copied because the pointer from getenv may no longer be valid once setenv changes the
        // variable.
        if (had_) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        // Tells an unset TZ from an empty one, which mean different zones.
        if (had_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    bool had_ = false;
    std::string old_;
};

}  // namespace

TEST(Clock, SystemClockTellsTheRealTime) {
    Clock::install(nullptr);
    int64_t before = static_cast<int64_t>(std::time(nullptr));
    int64_t now = Clock::current().now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 5);
}

TEST(Clock, InstalledClockReplacesTheSystemOneUntilRemoved) {
    auto manual = std::make_shared<ManualClock>(1000);
    Clock::install(manual);
    EXPECT_EQ(Clock::current().now(), 1000);
    manual->advance(0.5);
    // The fractions add up to 1.1, so now() gains one whole second; dropping each fraction
    // separately would leave 1000.
    manual->advance(0.6);
    EXPECT_EQ(Clock::current().now(), 1001);
    manual->set(5000);
    EXPECT_EQ(Clock::current().now(), 5000);
    Clock::install(nullptr);
    EXPECT_GT(Clock::current().now(), 1600000000);
}

TEST(Clock, TodayIsTheLocalCalendarDate) {
    // 2021-03-01 02:30 UTC is still the last day of February five hours west.
    ManualClock clock(1614565800);
    {
        ZoneScope zone("UTC0");
        engine::CalendarDate d = clock.today();
        EXPECT_EQ(d.year, 2021);
        EXPECT_EQ(d.month, 3);
        EXPECT_EQ(d.day, 1);
    }
    {
        // POSIX zone strings count hours west of UTC as positive, so the local time is 21:30 on 28
        // February.
        ZoneScope zone("EST5");
        engine::CalendarDate d = clock.today();
        EXPECT_EQ(d.year, 2021);
        EXPECT_EQ(d.month, 2);
        EXPECT_EQ(d.day, 28);
    }
}
