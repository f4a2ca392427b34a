// The wall clock: seconds since 1970 and the local calendar date. Replaceable for tests and scripts.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

struct CalendarDate {
    int year = 0;   // four digits
    int month = 0;  // 1..12
    int day = 0;    // 1..31
};

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 UTC.
    virtual int64_t now() const = 0;
    // Seconds since 1970-01-01 UTC with the fraction of the current second, from one reading, so that
    // whole seconds and fraction never disagree. The default has no fraction.
    virtual double preciseNow() const { return static_cast<double>(now()); }
    // The local calendar date of now().
    virtual CalendarDate today() const;

    // The process's clock: the system clock unless replaced.
    static Clock& current();
    // Installs a clock (nullptr restores the system clock). Main thread; the previous clock is released, so
    // a reference from current() must not be kept across an install.
    static void install(std::shared_ptr<Clock> clock);
};

// A clock that stands still until moved: tests, scripts and `--clock`.
class ManualClock : public Clock {
  public:
    explicit ManualClock(int64_t start) : seconds_(start) {}
    int64_t now() const override { return static_cast<int64_t>(seconds_); }
    double preciseNow() const override { return seconds_; }
    void advance(double seconds) { seconds_ += seconds; }
    void set(int64_t seconds) { seconds_ = static_cast<double>(seconds); }

  private:
    double seconds_;
};

}  // namespace engine
