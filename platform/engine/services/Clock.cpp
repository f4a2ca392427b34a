/*
 * Supplies the current time through one replaceable clock object. Clock::current() hands out
 * whatever installed() holds, which starts as a SystemClock, and today() builds on the virtual
 * now(), so a replacement clock also moves the calendar date.
 */
#include "engine/services/Clock.h"

#include <sys/time.h>

#include <ctime>

namespace engine {

namespace {

class SystemClock : public Clock {
  public:
    int64_t now() const override { return static_cast<int64_t>(std::time(nullptr)); }
    double preciseNow() const override {
        struct timeval tv;
        gettimeofday(&tv, nullptr);
        return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1000000.0;
    }
};

// Built at first use, so it works even when called during static initialisation.
std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

}  // namespace

CalendarDate Clock::today() const {
    std::time_t seconds = static_cast<std::time_t>(now());
    std::tm local{};
    CalendarDate date;
    // On failure the date stays 0/0/0, which is no valid date.
    if (localtime_r(&seconds, &local) == nullptr) return date;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    date.year = local.tm_year + 1900;
    date.month = local.tm_mon + 1;
    date.day = local.tm_mday;
    return date;
}

Clock& Clock::current() {
    return *installed();
}

void Clock::install(std::shared_ptr<Clock> clock) {
    installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

}  // namespace engine
