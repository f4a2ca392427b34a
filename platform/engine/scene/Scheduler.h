// Runs per-frame updates and timed callbacks, owned by the director and stepped once a frame.
//
// Order within one update(dt), deterministic:
//   1. per-frame updates, by priority (lower first), equal priorities in the order they were scheduled;
//   2. timers, in the order they were first scheduled (across all targets).
// Something scheduled during an update starts in the next one. Something unscheduled during an update does
// not run any more in it. A target that is a Ref (with an owner) is kept alive while its callback runs.
//
// Timers (schedule): with interval i, repeat r and delay d, the first call comes at the first update where
// the time since scheduling reaches d (or i when d is 0), then one every i; the timer runs r + 1 times in
// all (kRepeatForever: until unscheduled) and then removes itself. Interval 0 means every frame. A long
// frame catches up: a timer may run several times in one update. A callback gets the time since its
// previous call (since scheduling for the first one); every-frame timers get the frame's dt.
// Scheduling a (target, key) that is already scheduled updates that one timer (callback, interval, repeat,
// delay) and keeps the time already counted: there is never a duplicate.
//
// Unscheduled entries are swept at the end of the next update.
//
// Pausing is per target and independent of what is scheduled: a paused target's updates and timers do not
// run and their time does not count. The pause stays until resumeTarget or unscheduleAllForTarget.
//
// Lifetimes: it does not own its targets. Scheduling marks the target (Ref::kScheduled), and a Node
// unschedules everything of its own (timers, update, pause state) when it is cleaned up or destroyed,
// whatever its code forgets; a node that never scheduled anything only drops its pause state, in constant
// time. Any other target must call unscheduleAllForTarget before it goes away.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/PointerMap.h"
#include "engine/core/Ref.h"

namespace engine {

class Scheduler {
  public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = UINT_MAX - 1;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay,
                  const std::string& key);
    // One call after delay seconds (the next update when delay is 0).
    void scheduleOnce(Callback callback, Ref* target, float delay, const std::string& key);
    void unschedule(const std::string& key, Ref* target);
    bool isScheduled(const std::string& key, Ref* target) const;

    // The per-frame update of a target (at most one per target; scheduling again changes its priority).
    void scheduleUpdate(Ref* target, int priority, Callback update);
    void unscheduleUpdate(Ref* target);
    bool isUpdateScheduled(Ref* target) const;

    // Removes the target's update, every timer and its pause state.
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    // Multiplies every dt given to update (1 by default; 0 freezes time). Negative values are taken as 0.
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);

    std::size_t timerCount() const;

  private:
    struct Timer {
        Ref* target = nullptr;
        std::string key;
        Callback callback;
        Callback pendingCallback;  // a reschedule from inside the timer's own callback
        bool hasPending = false;
        bool inCall = false;
        double interval = 0, delay = 0;
        unsigned repeat = 0;
        unsigned timesRun = 0;
        double elapsed = 0;
        bool dead = false;
    };
    struct Update {
        Ref* target = nullptr;
        int priority = 0;
        Callback callback;
        bool dead = false;
    };

    Timer* findTimer(Ref* target, const std::string& key) const;
    Update* findUpdate(Ref* target) const;
    void runTimer(Timer& timer, double dt);
    void compact();

    std::vector<std::unique_ptr<Update>> updates_;
    std::vector<std::unique_ptr<Update>> pendingUpdates_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Timer>> pendingTimers_;
    PointerMap<Ref, bool> paused_;  // the paused targets (flat: pausing allocates nothing)
    bool updating_ = false;
    bool needsCompact_ = false;
    float timeScale_ = 1;
};

}  // namespace engine
