/*
 * Keeps per-frame updates and timers in live and pending lists and steps them with a scaled dt.
 * While update walks the live lists, new entries go to the pending ones and removals only set a
 * dead flag, so indices and entry pointers stay valid under callbacks that schedule or unschedule.
 * compact then erases the dead and merges the pending. Lookups search both lists of a pair and
 * skip the dead, so a pending entry already counts as scheduled.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Time sums of float steps drift below round numbers (60 x 1/60 < 1): accept a hair less.
constexpr double kEpsilon = 1e-5;

// Keeps a target alive during its callback when somebody owns it (a count of 0 means nobody holds it
// through Ptr, e.g. a plain singleton, and taking a reference would delete it on release).
struct HoldTarget {
    Ptr<Ref> hold;
    explicit HoldTarget(Ref* target) {
        if (target && target->referenceCount() > 0) hold = Ptr<Ref>(target);
    }
};
}  // namespace

// A null target is compared like any other, so timers without a target are told apart by key
// alone.
Scheduler::Timer* Scheduler::findTimer(Ref* target, const std::string& key) const {
    for (auto* list : {&timers_, &pendingTimers_})
        for (auto& t : *list)
            if (!t->dead && t->target == target && t->key == key) return t.get();
    return nullptr;
}

Scheduler::Update* Scheduler::findUpdate(Ref* target) const {
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list)
            if (!u->dead && u->target == target) return u.get();
    return nullptr;
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay,
                         const std::string& key) {
    if (!callback) return;
    if (target) target->markRegistered(Ref::kScheduled);
    if (interval < 0) interval = 0;
    if (delay < 0) delay = 0;
    if (Timer* existing = findTimer(target, key)) {
        // Replacing a std::function while it runs would destroy the closure under its own call, so
        // the new one is parked and runTimer swaps it in after the call returns.
        if (existing->inCall) {
            existing->pendingCallback = std::move(callback);
            existing->hasPending = true;
        } else {
            existing->callback = std::move(callback);
        }
        // elapsed and timesRun stay as they are: a timer that has run 3 times and is rescheduled
        // between calls with repeat 4 has 2 runs left.
        existing->interval = interval;
        existing->repeat = repeat;
        existing->delay = delay;
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = interval;
    timer->repeat = repeat;
    timer->delay = delay;
    (updating_ ? pendingTimers_ : timers_).push_back(std::move(timer));
}

void Scheduler::scheduleOnce(Callback callback, Ref* target, float delay, const std::string& key) {
    schedule(std::move(callback), target, 0, 0, delay, key);
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    if (Timer* t = findTimer(target, key)) {
        // This may be the timer whose callback is running, and runTimer still reads it afterwards,
        // so it is marked here and erased later by compact.
        t->dead = true;
        needsCompact_ = true;
    }
}

bool Scheduler::isScheduled(const std::string& key, Ref* target) const {
    return findTimer(target, key) != nullptr;
}

void Scheduler::scheduleUpdate(Ref* target, int priority, Callback update) {
    if (!update) return;
    if (target) target->markRegistered(Ref::kScheduled);
    if (Update* existing = findUpdate(target)) {
        // With an unchanged priority the existing entry stays, callback included; the callback
        // passed in is dropped.
        if (existing->priority == priority) return;
        // A new priority: the entry moves, as if scheduled now.
        existing->dead = true;
        needsCompact_ = true;
    }
    auto entry = std::make_unique<Update>();
    entry->target = target;
    entry->priority = priority;
    entry->callback = std::move(update);
    if (updating_) {
        pendingUpdates_.push_back(std::move(entry));
    } else {
        compact();
        // upper_bound lands after equal priorities: with 0, 0, 5 in the list a new 0 goes to index
        // 2, which keeps scheduling order within a priority.
        auto it = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                   [](int p, const std::unique_ptr<Update>& u) { return p < u->priority; });
        updates_.insert(it, std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(Ref* target) {
    if (Update* u = findUpdate(target)) {
        u->dead = true;
        needsCompact_ = true;
    }
}

bool Scheduler::isUpdateScheduled(Ref* target) const {
    return findUpdate(target) != nullptr;
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    for (auto* list : {&timers_, &pendingTimers_})
        for (auto& t : *list)
            if (t->target == target && !t->dead) {
                t->dead = true;
                needsCompact_ = true;
            }
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list)
            if (u->target == target && !u->dead) {
                u->dead = true;
                needsCompact_ = true;
            }
    // Pauses are keyed by address, so one left behind would also pause a later object created at
    // the same address.
    paused_.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&timers_, &pendingTimers_})
        for (auto& t : *list) t->dead = true;
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list) u->dead = true;
    paused_.clear();
    needsCompact_ = true;
}

void Scheduler::pauseTarget(Ref* target) {
    if (target) paused_.set(target, true);
}

void Scheduler::resumeTarget(Ref* target) {
    paused_.erase(target);
}

bool Scheduler::isTargetPaused(Ref* target) const {
    return paused_.contains(target);
}

std::size_t Scheduler::timerCount() const {
    std::size_t n = 0;
    for (auto* list : {&timers_, &pendingTimers_})
        for (auto& t : *list)
            if (!t->dead) ++n;
    return n;
}

// Adds dt and calls the timer as often as elapsed covers its period. With interval 0.5, no delay,
// runs to spare and dt 1.2 from zero, it runs twice, each call gets 0.5, and 0.2 stays for the
// next update.
void Scheduler::runTimer(Timer& timer, double dt) {
    timer.elapsed += dt;
    for (;;) {
        // Tested on each pass, since the previous callback may have unscheduled the timer in the
        // middle of a catch-up.
        if (timer.dead) return;
        bool first = timer.timesRun == 0;
        double period = first && timer.delay > 0 ? timer.delay : timer.interval;
        double passed;
        if (period > 0) {
            if (timer.elapsed + kEpsilon < period) return;
            passed = period;
            // A run accepted up to kEpsilon early would leave a tiny negative rest, which is
            // raised to 0.
            timer.elapsed = std::max(0.0, timer.elapsed - period);
        } else {
            // Every frame: the time since the previous run.
            passed = timer.elapsed;
            timer.elapsed = 0;
        }
        timer.inCall = true;
        {
            // The hold ends with this block and may destroy the target there. The timer stays
            // readable after it, because unscheduling only marks it dead.
            HoldTarget hold(timer.target);
            timer.callback(float(passed));
        }
        timer.inCall = false;
        if (timer.hasPending) {
            timer.callback = std::move(timer.pendingCallback);
            timer.pendingCallback = nullptr;
            timer.hasPending = false;
        }
        ++timer.timesRun;
        // repeat counts the runs after the first: with repeat 2 the timer ends once timesRun is 3,
        // with repeat 0 after a single run.
        if (timer.repeat != kRepeatForever && timer.timesRun > timer.repeat) {
            timer.dead = true;
            needsCompact_ = true;
            return;
        }
        // Every-frame timers run once per update; interval timers catch up on a long frame.
        if (period <= 0 || timer.interval <= 0) return;
    }
}

void Scheduler::update(float rawDt) {
    double dt = double(rawDt) * timeScale_;
    updating_ = true;

    std::size_t count = updates_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Update* u = updates_[i].get();
        // dead and paused are read right before the call, so an earlier callback in the same
        // update can still stop a later one.
        if (u->dead || paused_.contains(u->target)) continue;
        HoldTarget hold(u->target);
        u->callback(float(dt));
    }

    count = timers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Timer* t = timers_[i].get();
        // A paused timer is skipped before dt is added to it, so its elapsed time stands still.
        if (t->dead || paused_.contains(t->target)) continue;
        runTimer(*t, dt);
    }

    updating_ = false;
    compact();
}

// Must run only while nothing walks the lists. The dead go first, from the pending lists too, so
// an entry scheduled and unscheduled within one update does not reach the live list.
void Scheduler::compact() {
    if (needsCompact_) {
        auto deadTimer = [](const std::unique_ptr<Timer>& t) { return t->dead; };
        auto deadUpdate = [](const std::unique_ptr<Update>& u) { return u->dead; };
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), deadTimer), timers_.end());
        pendingTimers_.erase(std::remove_if(pendingTimers_.begin(), pendingTimers_.end(), deadTimer),
                             pendingTimers_.end());
        updates_.erase(std::remove_if(updates_.begin(), updates_.end(), deadUpdate), updates_.end());
        pendingUpdates_.erase(std::remove_if(pendingUpdates_.begin(), pendingUpdates_.end(), deadUpdate),
                              pendingUpdates_.end());
        needsCompact_ = false;
    }
    for (auto& t : pendingTimers_) timers_.push_back(std::move(t));
    pendingTimers_.clear();
    // Pending updates are inserted one by one in scheduling order, each after its equals, so two
    // of the same priority keep their order.
    for (auto& u : pendingUpdates_) {
        int priority = u->priority;
        auto it = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                   [](int p, const std::unique_ptr<Update>& e) { return p < e->priority; });
        updates_.insert(it, std::move(u));
    }
    pendingUpdates_.clear();
}

}  // namespace engine
