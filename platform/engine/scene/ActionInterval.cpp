/*
 * Moves, scales, rotates, fades and tints nodes over time: an action turns its clock into a
 * fraction t from 0 to 1 and writes start plus change to its target, while containers pass the
 * time on to their children. An action is started, then stepped until done, then stopped, and
 * leftover time goes to what runs next. Trees built from the exact built-in types are "sealed":
 * ActionStepper runs them by kind code instead of virtual calls. For flat children it also keeps
 * the running child's clock and parameters in a FlatActionRecord, so the objects lag behind until
 * the clocks are written back. That fast path repeats the arithmetic of the virtual methods, so a
 * change to a type's startWithTarget or update has to be made in both places.
 */
#include "engine/scene/ActionInterval.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/scene/ActionStepper.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
// Goes through ActionStepper's conversion, so that the fades and tints here share one rule for
// turning a float into a byte.
uint8_t clampByte(float v) {
    return ActionStepper::opacityByte(v);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
}  // namespace

// ---- step kinds (ActionStepper.h) ----

std::uint8_t ActionStepper::kindOf(const Action& action) {
    // The test is on the exact dynamic type. A class derived from MoveTo matches nothing below and
    // gets kStepVirtual, so its own step and update still run.
    const std::type_info* type = &typeid(action);
    if (type == &typeid(MoveBy)) return kStepMoveBy;
    // ScaleBy can share the kind of ScaleTo because the two differ in startWithTarget, which works
    // out the deltas; the update that follows is the same.
    if (type == &typeid(ScaleTo) || type == &typeid(ScaleBy)) return kStepScaleTo;
    if (type == &typeid(Sequence)) return kStepSequence;
    if (type == &typeid(MoveTo)) return kStepMoveTo;
    if (type == &typeid(RotateTo)) return kStepRotateTo;
    if (type == &typeid(RotateBy)) return kStepRotateBy;
    if (type == &typeid(DelayTime)) return kStepDelay;
    if (type == &typeid(RepeatForever)) return kStepRepeatForever;
    if (type == &typeid(Spawn)) return kStepSpawn;
    if (type == &typeid(Repeat)) return kStepRepeat;
    // The other built-in intervals keep ActionInterval's step and isDone; only their update is virtual.
    static const std::type_info* const intervals[] = {&typeid(JumpBy),  &typeid(JumpTo), &typeid(FadeIn),
                                                      &typeid(FadeOut), &typeid(FadeTo), &typeid(TintTo),
                                                      &typeid(TintBy),  &typeid(EaseIn), &typeid(EaseOut)};
    for (const std::type_info* interval : intervals)
        if (type == interval) return kStepInterval;
    return kStepVirtual;
}

// True when the action, with whatever it contains, is made of the exact types known here. The
// sealed loops leave out the check that Sequence::advance makes after a child's step for having
// been stopped from inside it, so a type may be listed only if its update cannot stop the action.
// A CallFunc, for one, makes its container unsealed.
bool ActionStepper::isSealed(const Action& action) {
    const std::type_info* type = &typeid(action);
    static const std::type_info* const leaves[] = {
        &typeid(MoveTo),  &typeid(MoveBy),   &typeid(JumpBy),   &typeid(JumpTo),    &typeid(ScaleTo),
        &typeid(ScaleBy), &typeid(RotateTo), &typeid(RotateBy), &typeid(DelayTime), &typeid(FadeIn),
        &typeid(FadeOut), &typeid(FadeTo),   &typeid(TintTo),   &typeid(TintBy)};
    for (const std::type_info* leaf : leaves)
        if (type == leaf) return true;
    // Containers worked out their flag in init from their children, so this reads one field
    // instead of walking the tree again.
    if (type == &typeid(Sequence)) return static_cast<const Sequence&>(action).sealed_;
    if (type == &typeid(Spawn)) return static_cast<const Spawn&>(action).sealed_;
    if (type == &typeid(Repeat)) return static_cast<const Repeat&>(action).sealed_;
    if (type == &typeid(RepeatForever)) return static_cast<const RepeatForever&>(action).sealed_;
    // EaseOut is built on EaseIn and shares its sealed_ field, so one cast serves both.
    if (type == &typeid(EaseIn) || type == &typeid(EaseOut))
        return static_cast<const EaseIn&>(action).sealed_;
    return false;
}

// Picks how a top-level action is to be stepped: by its own kind when sealed, as kStepPlain when
// it is a started interval with a plain update, otherwise kNotSealed. The target test matters
// because an interval without a target does not count as plain.
std::uint8_t ActionStepper::topSealedKind(const Action& action) {
    if (isSealed(action)) return kindOf(action);
    auto* interval = dynamic_cast<const ActionInterval*>(&action);
    return interval && interval->target_ && interval->hasPlainUpdate() ? std::uint8_t(kStepPlain)
                                                                       : kNotSealed;
}

// Packs four bits per child, the first child lowest: kinds 3 and 5 give 0x53, and the third child
// would take bits 8 to 11. A kind must therefore stay below 16, and children past kPackedKinds are
// left out of the word.
std::uint64_t ActionStepper::packKinds(const std::vector<Ptr<FiniteTimeAction>>& actions) {
    std::uint64_t kinds = 0;
    for (std::size_t i = 0; i < actions.size() && i < kPackedKinds; ++i)
        kinds |= std::uint64_t(kindOf(*actions[i])) << (4 * i);
    return kinds;
}

namespace {
// An empty list counts as sealed. The callers here never pass one, since init refuses an empty
// list and the prefix in Sequence::init has at least one child.
bool allSealed(const std::vector<Ptr<FiniteTimeAction>>& actions) {
    for (const auto& action : actions)
        if (!ActionStepper::isSealed(*action)) return false;
    return true;
}
}  // namespace

// Handles the kinds that need more than stepChecked, and returns whether the action is done after
// this step.
bool ActionStepper::stepSealedOther(std::uint8_t kind, FiniteTimeAction* action, float dt) {
    if (kind == kStepPlain) {
        // ActionInterval::step with the update called straight.
        auto* interval = static_cast<ActionInterval*>(action);
        interval->elapsed_ += dt;
        // Both done and t are taken from the clock before update runs, so nothing that update does
        // to the clock changes what is returned.
        const bool done = intervalDone(interval);
        const float t = done ? 1.0f : interval->elapsed_ / interval->duration_;
        interval->update(t < 0 ? 0 : t);
        return done;
    }
    if (kind == kStepInterval) {
        // The update is virtual here: done is read after it, as ActionInterval's step does.
        stepInterval(kind, static_cast<ActionInterval*>(action), dt);
        return intervalDone(action);
    }
    stepChecked(kind, action, dt);
    return doneChecked(kind, action);
}

// Copies a leaf's parameters into the record and returns the record kind. The leaf must have been
// started already, because start_ and the delta of a JumpTo are set in startWithTarget. A type not
// handled here, such as TintTo, gives kRecordNone and leaves the record's fields alone.
std::uint8_t ActionStepper::loadIntervalRecord(FlatActionRecord& record, const FiniteTimeAction* leaf) {
    const std::type_info* type = &typeid(*leaf);
    if (type == &typeid(JumpBy) || type == &typeid(JumpTo)) {
        auto* jump = static_cast<const JumpBy*>(leaf);
        record.startX = jump->start_.x, record.startY = jump->start_.y;
        record.deltaX = jump->delta_.x, record.deltaY = jump->delta_.y;
        record.height = jump->height_;
        record.jumps = float(jump->jumps_);
        return kRecordJump;
    }
    if (type == &typeid(FadeTo)) {
        auto* fade = static_cast<const FadeTo*>(leaf);
        record.startX = float(fade->start_);
        // A change rather than an end value, so one formula serves the fades that carry
        // parameters: from opacity 200 to 50 this is -150.
        record.deltaX = float(fade->end_) - float(fade->start_);
        return kRecordFade;
    }
    if (type == &typeid(FadeIn)) {
        // FadeIn ignores the node's present opacity and runs from 0 to 255, the same as its
        // update.
        record.startX = 0;
        record.deltaX = 255;
        return kRecordFade;
    }
    if (type == &typeid(FadeOut)) return kRecordFadeOut;
    return kRecordNone;
}

bool ActionStepper::finishInRecord(FlatActionRecord& record, Sequence* sequence, RepeatForever* repeat,
                                   Node* target, float dt) {
    // The step that finishes the running child: the objects take the clocks back (stepRecord refused only
    // because the child finishes), and the child ends with its update(1) from the record.
    // The next child's object is fetched while the running one ends (they are separate misses).
    const std::uint32_t next = sequence->current_ + 1;
    // A hint to the processor that changes no state. After the last child it aims at child 0, the
    // one a repeated sequence starts next.
    __builtin_prefetch(sequence->actions_[next < sequence->count_ ? next : 0].get());
    sequence->elapsed_ = record.sequenceElapsed + dt;
    sequence->reached_ = record.sequenceReached + dt;
    // The child's clock has to be back in the object before finishRunning, which works out the
    // leftover from it.
    sequence->running_->elapsed_ = record.leafElapsed + dt;
    // Must come before moveOnInRecord, which overwrites the record with the next child's
    // parameters.
    applyRecord(record, target, 1.0f);
    return moveOnInRecord(record, sequence, repeat, target, finishRunning(sequence));
}

// Builds a table with the fixed parameters of the children, so that finishFlat can start and
// finish them without reading their objects for those. Returns null when the list is empty or too
// long, or when a child is not one of the flat leaf types, for example a nested Sequence or a
// tint.
FlatChild* ActionStepper::makeFlatChildren(const std::vector<Ptr<FiniteTimeAction>>& actions) {
    if (actions.empty() || actions.size() > kPackedKinds) return nullptr;
    // Filled on the stack first, so that finding an unsuitable child halfway leaves no pool block
    // to give back.
    FlatChild table[kPackedKinds];
    for (std::size_t i = 0; i < actions.size(); ++i) {
        FiniteTimeAction* action = actions[i].get();
        FlatChild& child = table[i];
        const std::type_info* type = &typeid(*action);
        if (type == &typeid(MoveBy)) {
            auto* move = static_cast<MoveBy*>(action);
            child.shape = kFlatMoveBy, child.a = move->delta_.x, child.b = move->delta_.y;
        } else if (type == &typeid(MoveTo)) {
            auto* move = static_cast<MoveTo*>(action);
            child.shape = kFlatMoveTo, child.a = move->end_.x, child.b = move->end_.y;
        } else if (type == &typeid(JumpBy) || type == &typeid(JumpTo)) {
            auto* jump = static_cast<JumpBy*>(action);
            const bool to = type == &typeid(JumpTo);
            // JumpTo offers its end point because its delta_ is not known until it starts;
            // startFlat subtracts the node's position then.
            const Vec2 aim = to ? static_cast<JumpTo*>(action)->end_ : jump->delta_;
            child.shape = to ? kFlatJumpTo : kFlatJumpBy, child.a = aim.x, child.b = aim.y;
            child.height = jump->height_, child.jumps = float(jump->jumps_);
        } else if (type == &typeid(ScaleTo) || type == &typeid(ScaleBy)) {
            auto* scale = static_cast<ScaleTo*>(action);
            child.shape = type == &typeid(ScaleBy) ? kFlatScaleBy : kFlatScaleTo;
            // For ScaleBy these are factors, for ScaleTo final scales. The shape tells startFlat
            // which of the two it has.
            child.a = scale->endX_, child.b = scale->endY_;
        } else if (type == &typeid(RotateTo)) {
            child.shape = kFlatRotateTo, child.a = static_cast<RotateTo*>(action)->end_;
        } else if (type == &typeid(RotateBy)) {
            child.shape = kFlatRotateBy, child.a = static_cast<RotateBy*>(action)->delta_;
        } else if (type == &typeid(DelayTime)) {
            child.shape = kFlatDelay;
        } else if (type == &typeid(FadeTo)) {
            child.shape = kFlatFadeTo, child.a = float(static_cast<FadeTo*>(action)->end_);
        } else if (type == &typeid(FadeIn)) {
            child.shape = kFlatFadeIn;
        } else if (type == &typeid(FadeOut)) {
            child.shape = kFlatFadeOut;
        } else {
            return nullptr;
        }
        // A plain pointer that owns nothing. The table may be used only as long as the sequence's
        // actions_ keeps the children alive.
        child.object = action;
        child.duration = action->duration_;
        child.stepKind = kindOf(*action);
        // Marks the end of the table, which lets finishFlat walk it without being given a count.
        child.last = i + 1 == actions.size();
    }
    // From the block pool: a line-aligned table, near the actions made with it.
    auto* children = static_cast<FlatChild*>(block_pool::allocate(sizeof(FlatChild) * actions.size()));
    // The pool hands out raw memory, so the entries are constructed in place.
    for (std::size_t i = 0; i < actions.size(); ++i) new (&children[i]) FlatChild(table[i]);
    return children;
}

// The count must be the one the table was made with, since the block size is computed from it. The
// entries are not destroyed one by one, so FlatChild must not hold anything that needs a
// destructor. Null is accepted.
void ActionStepper::releaseFlatChildren(FlatChild* children, std::size_t count) {
    if (children) block_pool::release(children, sizeof(FlatChild) * count);
}

// Starts a child from its table entry and fills the record for it. The object gets the same start
// and delta as the record, so an update through the object would write the same values.
void ActionStepper::startFlat(const FlatChild& child, FlatActionRecord& record, Node* target) {
    // Each case is its type's startWithTarget (ActionInterval's: the target and a zero clock, then what the
    // type reads of the node), with the record's parameters as loadLeaf would take them.
    FiniteTimeAction* object = child.object;
    object->target_ = target;
    object->originalTarget_ = target;
    object->elapsed_ = 0;
    switch (child.shape) {
        case kFlatMoveBy:
        case kFlatMoveTo:
        case kFlatJumpBy:
        case kFlatJumpTo: {
            const Vec2 start = target->getPosition();
            const bool to = child.shape == kFlatMoveTo || child.shape == kFlatJumpTo;
            // A "to" shape becomes a change from where the node is now: at (10, 0) with an aim of
            // (30, 0), delta is (20, 0). A "by" shape already holds the change.
            const Vec2 delta = to ? Vec2(child.a, child.b) - start : Vec2(child.a, child.b);
            const bool jump = child.shape == kFlatJumpBy || child.shape == kFlatJumpTo;
            if (jump) {
                auto* move = static_cast<JumpBy*>(object);
                move->start_ = start;
                // A JumpBy keeps the delta_ given to init, whereas a JumpTo needs a new one at
                // each start.
                if (to) move->delta_ = delta;
                record.height = child.height, record.jumps = child.jumps;
            } else if (to) {
                auto* move = static_cast<MoveTo*>(object);
                move->start_ = start, move->delta_ = delta;
            } else {
                static_cast<MoveBy*>(object)->start_ = start;
            }
            record.startX = start.x, record.startY = start.y;
            record.deltaX = delta.x, record.deltaY = delta.y;
            record.kind = jump ? kRecordJump : kRecordMove;
            return;
        }
        case kFlatScaleTo:
        case kFlatScaleBy: {
            auto* scale = static_cast<ScaleTo*>(object);
            const float startX = target->getScaleX(), startY = target->getScaleY();
            const bool by = child.shape == kFlatScaleBy;
            // With a start scale of 2 and a factor of 1.5 the change is 2 * 1.5 - 2 = 1, so the
            // node ends at 3. The same 1.5 given to a ScaleTo is the end value, and the change is
            // -0.5.
            const float deltaX = by ? startX * child.a - startX : child.a - startX;
            const float deltaY = by ? startY * child.b - startY : child.b - startY;
            scale->startX_ = startX, scale->startY_ = startY;
            scale->deltaX_ = deltaX, scale->deltaY_ = deltaY;
            record.startX = startX, record.startY = startY;
            record.deltaX = deltaX, record.deltaY = deltaY;
            record.kind = kRecordScale;
            return;
        }
        case kFlatRotateTo: {
            auto* rotate = static_cast<RotateTo*>(object);
            // The same steps, in the same order, as RotateTo::startWithTarget, so that both paths
            // turn the same way by the same angle.
            const float start = std::fmod(target->getRotation(), 360.0f);
            float delta = std::fmod(child.a - start, 360.0f);
            if (delta > 180) delta -= 360;
            if (delta < -180) delta += 360;
            rotate->start_ = start, rotate->delta_ = delta;
            record.startX = start, record.deltaX = delta;
            record.kind = kRecordRotate;
            return;
        }
        case kFlatRotateBy: {
            const float start = target->getRotation();
            // The object needs just its start angle here, as its delta_ is fixed from init.
            static_cast<RotateBy*>(object)->start_ = start;
            record.startX = start, record.deltaX = child.a;
            record.kind = kRecordRotate;
            return;
        }
        case kFlatFadeTo: {
            const std::uint8_t start = target->getOpacity();
            static_cast<FadeTo*>(object)->start_ = start;
            record.startX = float(start), record.deltaX = child.a - float(start);
            record.kind = kRecordFade;
            return;
        }
        case kFlatFadeIn:
            record.startX = 0, record.deltaX = 255;
            record.kind = kRecordFade;
            return;
        case kFlatFadeOut:
            record.kind = kRecordFadeOut;
            return;
        // Of the shapes that makeFlatChildren produces, only kFlatDelay comes here: it has no
        // parameters, and time alone moves it on.
        default:
            record.kind = kRecordDelay;
            return;
    }
}

// Finishes the running child, then runs through as many further children, and rounds of a
// RepeatForever, as the leftover time covers. Returns true only when the sequence has ended and
// has no RepeatForever. On false, the record either holds the child now running or has kind
// kRecordNone, with the sequence set back to its first child.
bool ActionStepper::finishFlat(FlatActionRecord& record, const FlatChild* children, Sequence* sequence,
                               RepeatForever* repeat, Node* target, float dt) {
    // finishInRecord and moveOnInRecord step for step, each clock computed as there; only the reads differ.
    float sequenceElapsed = record.sequenceElapsed + dt;
    float sequenceReached = record.sequenceReached + dt;
    std::uint32_t index = 0;
    const FlatChild* child = children;
    float elapsed = 0, remaining = dt;
    bool last = false;
    // Restarted in its record (restartSequenceInRecord): no child runs, and the first starts with the
    // whole step, as sequenceSealed's first step would start it.
    if (record.child != kRestartedChild) {
        index = record.child;
        child = &children[index];
        elapsed = record.leafElapsed + dt;
        child->object->elapsed_ = elapsed;
        // The ended child writes its exact final value before startFlat reads the node, so the
        // next child starts from there. With a clock of 0.9, a dt of 0.2 and a duration of 1,
        // elapsed is 1.1 and 0.1 is left for the next child.
        applyRecord(record, target, 1.0f);
        // finishRunning: the leftover, then stop().
        remaining = elapsed > child->duration ? elapsed - child->duration : 0;
        child->object->target_ = nullptr;
        last = child->last;
        ++index;
    }
    int wraps = 0;
    for (;;) {
        // moveOnInSequence, when a child is left.
        while (!last) {
            child = &children[index];
            startFlat(*child, record, target);
            elapsed = remaining;  // the fresh clock (0) plus the leftover
            // The child stays running if it is not yet done. This is the test of
            // ActionInterval::isDone turned round, so a child of duration 0 always falls through
            // and the division below never sees a zero duration.
            if (!(elapsed + kTimeEpsilon >= child->duration)) {
                record.leafElapsed = elapsed;
                record.leafDuration = child->duration;
                // A leftover of 0.1 against a duration of 0.5 puts the new child at t = 0.2 in the
                // step that started it.
                const float t = elapsed / child->duration;
                applyRecord(record, target, t < 0 ? 0 : t);
                // The sequence's own fields are brought up to date for the child that stays
                // running, not for the children passed through on the way.
                sequence->running_ = child->object;
                sequence->runningKind_ = child->stepKind;
                sequence->current_ = index;
                sequence->started_ = true;
                // The index fits a byte because makeFlatChildren refuses lists longer than
                // kPackedKinds.
                record.child = std::uint8_t(index);
                record.sequenceElapsed = sequenceElapsed;
                record.sequenceReached = sequenceReached;
                return false;
            }
            // This child started and ended within the same step, so its clock goes to the object
            // and its final value to the node before the loop moves on.
            child->object->elapsed_ = elapsed;
            applyRecord(record, target, 1.0f);
            remaining = elapsed > child->duration ? elapsed - child->duration : 0;
            child->object->target_ = nullptr;
            last = child->last;
            ++index;
        }
        // Every child has run: the sequence is done, or its RepeatForever wraps it (as many times in one
        // step as moveOnInRecord would).
        sequence->current_ = index;
        sequence->started_ = false;
        sequence->running_ = child->object;
        sequence->runningKind_ = child->stepKind;
        // No child is running at this point, and an emptied record says so on both ways out below.
        record.kind = kRecordNone;
        if (!repeat) {
            sequence->elapsed_ = sequenceElapsed;
            sequence->reached_ = sequenceReached;
            return true;
        }
        // wrap(): the leftover, the sequence's stop (its children have stopped: ActionInterval's) and its
        // startWithTarget on the RepeatForever's target, which is the manager's.
        const float duration = record.sequenceDuration;
        // Time beyond the end of the round opens the next one: a clock of 2.3 on a sequence of 2
        // seconds leaves 0.3.
        remaining = sequenceElapsed > duration ? sequenceElapsed - duration : 0;
        ++repeat->loops_;
        sequence->target_ = target;
        sequence->originalTarget_ = target;
        sequence->elapsed_ = 0;
        sequence->reached_ = 0;
        sequence->current_ = 0;
        // Ends the step after kMaxWraps rounds, or after one round when the sequence has
        // practically no length, since such a loop would not end by itself. The sequence is
        // already reset, so the next step starts its first child; the leftover is dropped.
        if (++wraps == kMaxWraps || !(duration > kTimeEpsilon)) return false;
        sequenceElapsed = 0 + remaining;
        sequenceReached = 0 + remaining;
        index = 0;
        last = false;
    }
}

// Continues after a child has ended, with remaining as the time it left over. It works through the
// objects, so the sequence's clocks must have been written back before the call.
bool ActionStepper::moveOnInRecord(FlatActionRecord& record, Sequence* sequence, RepeatForever* repeat,
                                   Node* target, float remaining) {
    bool done = moveOnInSequence(record, sequence, target, remaining);
    if (done && repeat) {
        // repeatForeverWrapped, with moveOnInSequence for sequenceMovedOn.
        done = false;
        // Counting starts at 1 because the pass that just ended the sequence was the first. If
        // kMaxWraps were 4, this loop would wrap three times and the call after it once, which
        // matches four passes in RepeatForever::step.
        int wraps = 1;
        for (; wraps < kMaxWraps; ++wraps) {
            if (!wrap(repeat, remaining)) break;
            // wrap has restarted the sequence with its clocks at zero, so adding the leftover puts
            // both at the right time in the new round.
            sequence->elapsed_ += remaining;
            sequence->reached_ += remaining;
            if (!moveOnInSequence(record, sequence, target, remaining)) break;
        }
        // At the limit the sequence has just finished once more, and this restart keeps it from
        // being left in a finished state.
        if (wraps == kMaxWraps) wrap(repeat, remaining);
    }
    // Nothing to keep in the record: the sequence ended, was just restarted, or now runs a child
    // that has to be stepped through its object. The clocks then stay in the objects.
    if (done || record.kind == kRecordNone) {
        record.kind = kRecordNone;
        return done;
    }
    // The record holds the running child's time; the sequence's clocks go back into it.
    record.sequenceElapsed = sequence->elapsed_;
    record.sequenceReached = sequence->reached_;
    record.sequenceDuration = sequence->duration_;
    record.repeated = repeat != nullptr;
    return false;
}

// Starts and steps the remaining children until one is still running (false) or none is left
// (true). On false, record.kind tells whether the record holds that child or it must go on through
// its object.
bool ActionStepper::moveOnInSequence(FlatActionRecord& record, Sequence* sequence, Node* target,
                                     float remaining) {
    record.kind = kRecordNone;
    while (sequence->current_ < sequence->count_) {
        startRunning(sequence);
        FiniteTimeAction* child = sequence->running_;
        // Must follow startRunning, because the record takes the start values that startWithTarget
        // has just read from the node.
        const std::uint8_t kind = loadLeaf(record, child, sequence->runningKind_);
        if (kind == kRecordNone) {
            // Not a flat kind: its step goes through the object, and the record stays empty.
            if (!stepSealedShallow(sequence->runningKind_, child, remaining)) return false;
        } else {
            // stepSealedShallow with the update from the record: the time, then update(t).
            record.kind = kind;
            const float elapsed = child->elapsed_ + remaining;
            if (!(elapsed + kTimeEpsilon >= child->duration_)) {
                record.leafElapsed = elapsed;
                record.leafDuration = child->duration_;
                const float t = elapsed / child->duration_;
                applyRecord(record, target, t < 0 ? 0 : t);
                return false;
            }
            // finishRunning works out the leftover from the object's clock, so the finished time
            // is stored there first.
            child->elapsed_ = elapsed;
            applyRecord(record, target, 1.0f);
            record.kind = kRecordNone;
        }
        remaining = finishRunning(sequence);
    }
    return true;
}

// Called when the running leaf has reached its end with its clock already advanced. It moves the
// sequence on, wraps it if a RepeatForever holds it, and reports through leaf and leafKind what
// runs now. A RepeatForever never counts as done.
bool ActionStepper::leafFinished(std::uint8_t kind, Action* top, Sequence* sequence, FiniteTimeAction*& leaf,
                                 std::uint8_t& leafKind) {
    // The rest of sequenceSealed, then of repeatForeverSealed when the sequence is a RepeatForever's.
    bool done = sequenceMovedOn(sequence, finishRunning(sequence));
    if (done && kind == kStepRepeatForever) {
        repeatForeverWrapped(static_cast<RepeatForever*>(top));
        done = false;
    }
    // Null means that no child is running, which is so after the sequence has ended or was
    // restarted without stepping. The caller has to test for it.
    leaf = sequence->started_ ? sequence->running_ : nullptr;
    leafKind = sequence->runningKind_;
    return done;
}

// The general route when the leaf cannot be stepped on its own: steps the whole tree, then looks
// up which leaf is running afterwards, with null for none.
bool ActionStepper::stepAndFindLeaf(std::uint8_t kind, Action* top, Sequence* sequence,
                                    FiniteTimeAction*& leaf, std::uint8_t& leafKind, float dt) {
    const bool done = stepSealed(kind, top, dt);
    leaf = sequence->started_ ? sequence->running_ : nullptr;
    leafKind = sequence->runningKind_;
    return done;
}

// Starts the child at current_, which must be below count_. Children start one at a time, when
// their turn comes, so each reads the node as its predecessor left it.
void ActionStepper::startRunning(Sequence* sequence) {
    sequence->running_ = sequence->actions_[sequence->current_].get();
    sequence->runningKind_ = unpackKind(sequence->childKinds_, sequence->current_);
    sequence->running_->startWithTarget(sequence->target_);
    sequence->started_ = true;
}

// Ends the running child and returns the time it did not need: a clock of 1.25 on a duration of 1
// gives 0.25. The leftover is read before stop(), and current_ then points to the child that
// startRunning takes next.
float ActionStepper::finishRunning(Sequence* sequence) {
    FiniteTimeAction* action = sequence->running_;
    const float leftover = action->elapsed_ > action->duration_ ? action->elapsed_ - action->duration_ : 0;
    action->stop();
    sequence->started_ = false;
    ++sequence->current_;
    return leftover;
}

// Goes on after the inner action has ended once, restarting it and spending the leftover until it
// stays running or the limit is reached.
void ActionStepper::repeatForeverWrapped(RepeatForever* repeat) {
    FiniteTimeAction* inner = repeat->inner_.get();
    const std::uint8_t kind = repeat->innerKind_;
    float remaining = 0;
    // As many steps and wraps as the checked loop in RepeatForever::step: the step that finished the
    // inner action was its first.
    for (int wraps = 1; wraps < kMaxWraps; ++wraps) {
        if (!wrap(repeat, remaining)) return;
        if (!stepSealedFinite(kind, inner, remaining)) return;
    }
    // The last permitted pass also finished the inner action, so it is restarted once more and is
    // ready for the next step.
    wrap(repeat, remaining);
}

// The plain-object counterpart of moveOnInSequence: runs further children on the leftover time and
// returns true once none is left.
bool ActionStepper::sequenceMovedOn(Sequence* sequence, float remaining) {
    while (sequence->current_ < sequence->count_) {
        startRunning(sequence);
        if (!stepSealedShallow(sequence->runningKind_, sequence->running_, remaining)) return false;
        remaining = finishRunning(sequence);
    }
    return true;
}

// Starts a new round of the inner action and puts the time left from the old one in remaining.
// False means that the inner action has practically no length; it has been restarted, but the
// caller must not step it again in this step.
bool ActionStepper::wrap(RepeatForever* repeat, float& remaining) {
    FiniteTimeAction* inner = repeat->inner_.get();
    // Has to come before stop() and startWithTarget, since starting sets the clock back to zero.
    remaining = inner->elapsed_ > inner->duration_ ? inner->elapsed_ - inner->duration_ : 0;
    inner->stop();
    ++repeat->loops_;
    inner->startWithTarget(repeat->target_);
    return inner->getDuration() > kTimeEpsilon;
}

// ---- ActionInterval ----

bool ActionInterval::initWithDuration(float duration) {
    setDuration(duration);
    return true;
}

// The tolerance lets an action end when rounding has left the sum of its steps a hair short of the
// duration, instead of taking one more step.
bool ActionInterval::isDone() const {
    return elapsed_ + kTimeEpsilon >= duration_;
}

// Resets the clock, so one action can be run again and again. Types that override this call it
// first and then read the node's state.
void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    // progress() without the virtual isDone: this is the hot path of every running action.
    float t = elapsed_ + kTimeEpsilon >= duration_ ? 1.0f : elapsed_ / duration_;
    // A step with negative time could bring t below zero, which is held at the start value. The
    // upper end needs no clamp because a finished clock already gives exactly 1.
    update(t < 0 ? 0 : t);
}

// While a record steps this action, elapsed_ is out of date, so settleRecord comes before the
// clock is read. A duration of zero counts as complete and is never divided by.
float ActionInterval::progress() const {
    settleRecord();
    if (duration_ <= 0 || isDone()) return 1;
    return std::min(1.0f, std::max(0.0f, elapsed_ / duration_));
}

// ---- moves ----

Ptr<MoveTo> MoveTo::create(float duration, const Vec2& position) {
    return makeRef<MoveTo>(duration, position);
}
bool MoveTo::init(float duration, const Vec2& position) {
    end_ = position;
    return initWithDuration(duration);
}
// Copies the parameters, not the progress: the clone has yet to be started and will read its own
// start position.
Ptr<Action> MoveTo::clone() const {
    return MoveTo::create(duration_, end_);
}
// The delta depends on where the node is at this moment, so one MoveTo gives different paths when
// it is started from different places.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    delta_ = end_ - start_;
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

Ptr<MoveBy> MoveBy::create(float duration, const Vec2& delta) {
    return makeRef<MoveBy>(duration, delta);
}
bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}
Ptr<Action> MoveBy::clone() const {
    return MoveBy::create(duration_, delta_);
}
Ptr<Action> MoveBy::reverse() const {
    return MoveBy::create(duration_, Vec2(-delta_.x, -delta_.y));
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
// Writes an absolute position from the stored start instead of adding to the current one. Rounding
// does not pile up over the steps, but a position set by something else during the move is
// overwritten at the next step.
void MoveBy::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

// ---- jumps ----

Ptr<JumpBy> JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return makeRef<JumpBy>(duration, delta, height, jumps);
}
bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    delta_ = delta;
    height_ = height;
    // Zero or negative counts become one jump.
    jumps_ = std::max(1, jumps);
    return initWithDuration(duration);
}
Ptr<Action> JumpBy::clone() const {
    return JumpBy::create(duration_, delta_, height_, jumps_);
}
Ptr<Action> JumpBy::reverse() const {
    return JumpBy::create(duration_, Vec2(-delta_.x, -delta_.y), height_, jumps_);
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
// The height follows a parabola within each jump: with two jumps, t = 0.25 gives frac 0.5 and 4 *
// 0.5 * 0.5 = 1, the full height. At t = 1 frac is forced to 0, so the node lands exactly on start
// plus delta.
void JumpBy::update(float t) {
    if (!target_) return;
    float frac = t >= 1 ? 0 : ActionStepper::fraction(t * float(jumps_));
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    target_->setPosition(start_ + Vec2(delta_.x * t, y));
}

Ptr<JumpTo> JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return makeRef<JumpTo>(duration, position, height, jumps);
}
bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    end_ = position;
    // The delta is left at zero here, since it cannot be known before the node's position is read
    // in startWithTarget.
    return JumpBy::init(duration, Vec2(), height, jumps);
}
Ptr<Action> JumpTo::clone() const {
    return JumpTo::create(duration_, end_, height_, jumps_);
}
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - start_;
}

// ---- scales ----

Ptr<ScaleTo> ScaleTo::create(float duration, float scale) {
    return makeRef<ScaleTo>(duration, scale, scale);
}
Ptr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
    return makeRef<ScaleTo>(duration, scaleX, scaleY);
}
bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    endX_ = scaleX;
    endY_ = scaleY;
    return initWithDuration(duration);
}
Ptr<Action> ScaleTo::clone() const {
    return ScaleTo::create(duration_, endX_, endY_);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + deltaX_ * t);
    target_->setScaleY(startY_ + deltaY_ * t);
}

Ptr<ScaleBy> ScaleBy::create(float duration, float scale) {
    return makeRef<ScaleBy>(duration, scale, scale);
}
Ptr<ScaleBy> ScaleBy::create(float duration, float scaleX, float scaleY) {
    return makeRef<ScaleBy>(duration, scaleX, scaleY);
}
Ptr<Action> ScaleBy::clone() const {
    return ScaleBy::create(duration_, endX_, endY_);
}
Ptr<Action> ScaleBy::reverse() const {
    // A factor of zero has no inverse, so there is no reverse; a Sequence or Spawn that holds this
    // action then has none either.
    if (endX_ == 0 || endY_ == 0) return nullptr;
    return ScaleBy::create(duration_, 1 / endX_, 1 / endY_);
}
void ScaleBy::startWithTarget(Node* target) {
    // Called for the start scales it stores. The deltas it also sets treat endX_ and endY_ as
    // final scales, so they are replaced below.
    ScaleTo::startWithTarget(target);
    // endX_ / endY_ are factors here.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

// ---- rotations ----

Ptr<RotateTo> RotateTo::create(float duration, float degrees) {
    return makeRef<RotateTo>(duration, degrees);
}
bool RotateTo::init(float duration, float degrees) {
    end_ = degrees;
    return initWithDuration(duration);
}
Ptr<Action> RotateTo::clone() const {
    return RotateTo::create(duration_, end_);
}
// Turns the shorter way. From 350 to 10 the difference is -340, which becomes 20, so the node ends
// at 370, the same heading as 10. Whole turns in the node's angle are taken off first, so 725
// starts as 5.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.0f);
    delta_ = end_ - start_;
    delta_ = std::fmod(delta_, 360.0f);
    if (delta_ > 180) delta_ -= 360;
    if (delta_ < -180) delta_ += 360;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

Ptr<RotateBy> RotateBy::create(float duration, float degrees) {
    return makeRef<RotateBy>(duration, degrees);
}
bool RotateBy::init(float duration, float degrees) {
    delta_ = degrees;
    return initWithDuration(duration);
}
Ptr<Action> RotateBy::clone() const {
    return RotateBy::create(duration_, delta_);
}
Ptr<Action> RotateBy::reverse() const {
    return RotateBy::create(duration_, -delta_);
}
// Unlike RotateTo, neither the start nor the delta is reduced, so 720 degrees really makes two
// full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

// ---- fades and tints ----

Ptr<FadeIn> FadeIn::create(float duration) {
    return makeRef<FadeIn>(duration);
}
Ptr<Action> FadeIn::clone() const {
    return FadeIn::create(duration_);
}
Ptr<Action> FadeIn::reverse() const {
    return FadeOut::create(duration_);
}
// Does not look at the node's opacity when it starts: a half-visible node drops to near 0 on the
// first short step and rises from there. FadeTo is the one that starts from the current value.
void FadeIn::update(float t) {
    if (target_) target_->setOpacity(clampByte(255 * t));
}

Ptr<FadeOut> FadeOut::create(float duration) {
    return makeRef<FadeOut>(duration);
}
Ptr<Action> FadeOut::clone() const {
    return FadeOut::create(duration_);
}
Ptr<Action> FadeOut::reverse() const {
    return FadeIn::create(duration_);
}
void FadeOut::update(float t) {
    if (target_) target_->setOpacity(clampByte(255 * (1 - t)));
}

Ptr<FadeTo> FadeTo::create(float duration, uint8_t opacity) {
    return makeRef<FadeTo>(duration, opacity);
}
bool FadeTo::init(float duration, uint8_t opacity) {
    end_ = opacity;
    return initWithDuration(duration);
}
Ptr<Action> FadeTo::clone() const {
    return FadeTo::create(duration_, end_);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}
// The interpolation is done in float and converted at the end, so fading down works the same as
// fading up.
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(clampByte(lerp(start_, end_, t)));
}

Ptr<TintTo> TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return makeRef<TintTo>(duration, r, g, b);
}
bool TintTo::init(float duration, uint8_t r, uint8_t g, uint8_t b) {
    end_ = Color3B(r, g, b);
    return initWithDuration(duration);
}
Ptr<Action> TintTo::clone() const {
    return TintTo::create(duration_, end_.r, end_.g, end_.b);
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}
void TintTo::update(float t) {
    if (target_)
        target_->setColor(Color3B(clampByte(lerp(start_.r, end_.r, t)), clampByte(lerp(start_.g, end_.g, t)),
                                  clampByte(lerp(start_.b, end_.b, t))));
}

Ptr<TintBy> TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return makeRef<TintBy>(duration, dr, dg, db);
}
// The changes are signed 16-bit values, so a channel can be lowered as well as raised.
bool TintBy::init(float duration, int16_t dr, int16_t dg, int16_t db) {
    dr_ = dr;
    dg_ = dg;
    db_ = db;
    return initWithDuration(duration);
}
Ptr<Action> TintBy::clone() const {
    return TintBy::create(duration_, dr_, dg_, db_);
}
Ptr<Action> TintBy::reverse() const {
    return TintBy::create(duration_, int16_t(-dr_), int16_t(-dg_), int16_t(-db_));
}
void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}
// The sum is formed in float and can leave the byte range, as with 200 + 100 = 300, which is why
// it goes through clampByte.
void TintBy::update(float t) {
    if (target_)
        target_->setColor(Color3B(clampByte(start_.r + dr_ * t), clampByte(start_.g + dg_ * t),
                                  clampByte(start_.b + db_ * t)));
}

Ptr<DelayTime> DelayTime::create(float duration) {
    return makeRef<DelayTime>(duration);
}
Ptr<Action> DelayTime::clone() const {
    return DelayTime::create(duration_);
}
// A delay has no direction, so its reverse is another delay of the same length.
Ptr<Action> DelayTime::reverse() const {
    return DelayTime::create(duration_);
}

// ---- Sequence ----

Ptr<Sequence> Sequence::create(std::initializer_list<Ptr<FiniteTimeAction>> actions) {
    return makeRef<Sequence>(std::vector<Ptr<FiniteTimeAction>>(actions));
}
Ptr<Sequence> Sequence::create(const std::vector<Ptr<FiniteTimeAction>>& actions) {
    return makeRef<Sequence>(actions);
}
Ptr<Sequence> Sequence::create(Ptr<FiniteTimeAction> first, Ptr<FiniteTimeAction> second) {
    return makeRef<Sequence>(std::vector<Ptr<FiniteTimeAction>>{std::move(first), std::move(second)});
}

// The whole list is checked before a member is touched, so a refused list leaves the sequence as
// it was. The duration is the sum of the children's durations at this moment.
bool Sequence::init(const std::vector<Ptr<FiniteTimeAction>>& actions) {
    if (actions.empty()) {
        log("Sequence: no actions");
        return false;
    }
    float total = 0;
    for (auto& a : actions) {
        if (!a) {
            log("Sequence: a null action");
            return false;
        }
        total += a->getDuration();
    }
    // The old table is released with the old count_, so this must stay above the line that changes
    // count_.
    ActionStepper::releaseFlatChildren(flat_, count_);
    flat_ = nullptr;
    actions_ = actions;
    count_ = std::uint32_t(actions_.size());
    childKinds_ = ActionStepper::packKinds(actions_);
    sealed_ = allSealed(actions_);
    // Null when a child is not a flat leaf; sealed_ may still be true then, as with a Spawn made
    // of moves.
    flat_ = ActionStepper::makeFlatChildren(actions_);
    sealedUntilLast_ = false;
    // Marks the common form in which just the last child is unsealed and takes no time, such as a
    // move followed by a CallFunc. The children before it can then be treated as sealed.
    if (!sealed_ && actions_.size() >= 2 && actions_.size() <= ActionStepper::kPackedKinds &&
        actions_.back()->getDuration() == 0) {
        const std::vector<Ptr<FiniteTimeAction>> prefix(actions_.begin(), actions_.end() - 1);
        sealedUntilLast_ = allSealed(prefix);
    }
    return initWithDuration(total);
}

Sequence::~Sequence() {
    ActionStepper::releaseFlatChildren(flat_, count_);
}

// The children are cloned as well because they carry their own clocks and targets; two sequences
// sharing a child would disturb each other.
Ptr<Action> Sequence::clone() const {
    std::vector<Ptr<FiniteTimeAction>> copies;
    for (auto& a : actions_) copies.push_back(a->cloneFinite());
    return Sequence::create(copies);
}

// Reverses both the order and each child. One child without a reverse makes the whole result null,
// so no partly reversed sequence comes out.
Ptr<Action> Sequence::reverse() const {
    std::vector<Ptr<FiniteTimeAction>> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        auto r = (*it)->reverseFinite();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return Sequence::create(reversed);
}

// Counts children instead of comparing the clock, so an instant action at the end has run before
// the sequence is reported done.
bool Sequence::isDone() const {
    return current_ >= count_;
}

// No child is started here. The first one starts in the first step and reads the node as it is
// then.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    started_ = false;
    reached_ = 0;
}

void Sequence::stop() {
    // Only the running child needs stopping: those before it were stopped when they ended, and
    // those after it have not been started.
    if (current_ < count_ && started_) running_->stop();
    started_ = false;
    ActionInterval::stop();
}

void Sequence::step(float dt) {
    // Without a target the sealed path is skipped, because its child starts and updates need the
    // node.
    if (sealed_ && target_) {
        ActionStepper::sequenceSealed(this, dt);
        return;
    }
    elapsed_ += dt;
    advance(dt);
}

// Used when something else sets the pace, such as an easing. It turns t into the time still to be
// covered: with a duration of 2, reached_ at 0.6 and t = 0.5, the step is 0.4. Children cannot run
// backwards, so a smaller t than before does nothing. At t = 1 an unfinished sequence is advanced
// even by 0, so that instant children at the end still run.
void Sequence::update(float t) {
    float delta = t * duration_ - reached_;
    if (delta > 0 || (t >= 1 && !isDone())) advance(std::max(delta, 0.0f));
}

// The general loop, for sequences that may hold foreign code. Leftover time flows from child to
// child within one step, and a child of no length runs in the step in which the one before it
// ends, even when remaining is 0.
void Sequence::advance(float dt) {
    reached_ += dt;
    float remaining = dt;
    Node* target = target_;
    const std::uint32_t count = count_;
    while (current_ < count) {
        if (!started_) ActionStepper::startRunning(this);
        FiniteTimeAction* action = running_;
        const std::uint8_t kind = runningKind_;
        ActionStepper::stepChecked(kind, action, remaining);
        // Stopped from inside the step (the node was cleaned up): nothing more to do.
        if (target_ != target || !started_) return;
        if (!ActionStepper::doneChecked(kind, action)) return;
        remaining = action->getLeftover();
        action->stop();
        started_ = false;
        ++current_;
    }
}

// ---- Spawn ----

Ptr<Spawn> Spawn::create(std::initializer_list<Ptr<FiniteTimeAction>> actions) {
    return makeRef<Spawn>(std::vector<Ptr<FiniteTimeAction>>(actions));
}
Ptr<Spawn> Spawn::create(const std::vector<Ptr<FiniteTimeAction>>& actions) {
    return makeRef<Spawn>(actions);
}

// Children run side by side, so the duration is that of the longest. As in Sequence, the list is
// checked before the members change.
bool Spawn::init(const std::vector<Ptr<FiniteTimeAction>>& actions) {
    if (actions.empty()) {
        log("Spawn: no actions");
        return false;
    }
    float longest = 0;
    for (auto& a : actions) {
        if (!a) {
            log("Spawn: a null action");
            return false;
        }
        longest = std::max(longest, a->getDuration());
    }
    actions_ = actions;
    childKinds_ = ActionStepper::packKinds(actions_);
    sealed_ = allSealed(actions_);
    return initWithDuration(longest);
}

Ptr<Action> Spawn::clone() const {
    std::vector<Ptr<FiniteTimeAction>> copies;
    for (auto& a : actions_) copies.push_back(a->cloneFinite());
    return Spawn::create(copies);
}

Ptr<Action> Spawn::reverse() const {
    std::vector<Ptr<FiniteTimeAction>> reversed;
    for (auto& a : actions_) {
        auto r = a->reverseFinite();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return Spawn::create(reversed);
}

bool Spawn::isDone() const {
    return std::all_of(finished_.begin(), finished_.end(), [](bool f) { return f; });
}

// The children start together here, not in the first step, so they read the same state of the
// node.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    reached_ = 0;
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    // Skips children that advance has already stopped. The size test covers a stop before the
    // first start, when finished_ is still empty.
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
    // With the flags set, a second stop does not reach the children again, and isDone gives true.
    finished_.assign(actions_.size(), true);
    ActionInterval::stop();
}

void Spawn::step(float dt) {
    elapsed_ += dt;
    advance(dt);
}

void Spawn::update(float t) {
    float delta = t * duration_ - reached_;
    if (delta > 0 || (t >= 1 && !isDone())) advance(std::max(delta, 0.0f));
}

// Each unfinished child gets the full dt. What a shorter child leaves over is dropped, as nothing
// follows it inside the Spawn.
void Spawn::advance(float dt) {
    reached_ += dt;
    Node* target = target_;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        const std::uint8_t kind = ActionStepper::unpackKind(childKinds_, i);
        ActionStepper::stepChecked(kind, actions_[i].get(), dt);
        // A child's step stopped the Spawn, and stop() has dealt with the children, so the loop
        // must not go on to step or stop them again.
        if (target_ != target) return;
        if (ActionStepper::doneChecked(kind, actions_[i].get())) {
            actions_[i]->stop();
            finished_[i] = true;
        }
    }
}

// ---- Repeat ----

Ptr<Repeat> Repeat::create(Ptr<FiniteTimeAction> action, unsigned times) {
    return makeRef<Repeat>(std::move(action), times);
}

// A null action or a count of zero is refused. The total length is the inner one times the count:
// 0.5 seconds three times makes 1.5.
bool Repeat::init(Ptr<FiniteTimeAction> action, unsigned times) {
    if (!action || times == 0) {
        log("Repeat: %s", action ? "zero times" : "a null action");
        return false;
    }
    inner_ = std::move(action);
    innerKind_ = ActionStepper::kindOf(*inner_);
    sealed_ = ActionStepper::isSealed(*inner_);
    times_ = times;
    return initWithDuration(inner_->getDuration() * float(times));
}

Ptr<Action> Repeat::clone() const {
    return Repeat::create(inner_->cloneFinite(), times_);
}

Ptr<Action> Repeat::reverse() const {
    auto r = inner_->reverseFinite();
    return r ? Ptr<Action>(Repeat::create(r, times_)) : nullptr;
}

bool Repeat::isDone() const {
    return done_ >= times_;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    reached_ = 0;
    inner_->startWithTarget(target);
}

void Repeat::stop() {
    // After the last round advance has already stopped the inner action and not restarted it, so
    // it must not be stopped twice.
    if (done_ < times_) inner_->stop();
    ActionInterval::stop();
}

void Repeat::step(float dt) {
    elapsed_ += dt;
    advance(dt);
}

void Repeat::update(float t) {
    float delta = t * duration_ - reached_;
    if (delta > 0 || (t >= 1 && !isDone())) advance(std::max(delta, 0.0f));
}

// Spends dt over as many rounds as it covers. With an inner length of 0.5 and a dt of 1.2 from the
// start, two rounds end, leaving 0.7 and then 0.2, and the third stands at 0.2.
void Repeat::advance(float dt) {
    reached_ += dt;
    float remaining = dt;
    Node* target = target_;
    FiniteTimeAction* inner = inner_.get();
    while (done_ < times_) {
        ActionStepper::stepChecked(innerKind_, inner, remaining);
        if (target_ != target || !target) return;
        if (!ActionStepper::doneChecked(innerKind_, inner)) return;
        remaining = inner_->getLeftover();
        inner_->stop();
        ++done_;
        // Restarted only when a round remains. The new start reads the node again, so a repeated
        // MoveBy goes on from where it ended.
        if (done_ < times_) inner_->startWithTarget(target);
    }
}

// ---- RepeatForever ----

Ptr<RepeatForever> RepeatForever::create(Ptr<FiniteTimeAction> action) {
    return makeRef<RepeatForever>(std::move(action));
}

// Sets no duration, as this action has no end; its length in time is never asked for here.
bool RepeatForever::init(Ptr<FiniteTimeAction> action) {
    if (!action) {
        log("RepeatForever: a null action");
        return false;
    }
    inner_ = std::move(action);
    innerKind_ = ActionStepper::kindOf(*inner_);
    sealed_ = ActionStepper::isSealed(*inner_);
    return true;
}

Ptr<Action> RepeatForever::clone() const {
    return RepeatForever::create(inner_->cloneFinite());
}

Ptr<Action> RepeatForever::reverse() const {
    auto r = inner_->reverseFinite();
    return r ? Ptr<Action>(RepeatForever::create(r)) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    loops_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    // There is no need to ask whether a round is running, because step restarts the inner action
    // whenever one ends.
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (sealed_ && target_) {
        ActionStepper::repeatForeverSealed(this, dt);
        return;
    }
    float remaining = dt;
    Node* target = target_;
    FiniteTimeAction* inner = inner_.get();
    // Limits the rounds in one step, so a long frame with a very short inner action cannot hold up
    // the caller. Time left after the last permitted round is dropped.
    for (int wraps = 0; wraps < ActionStepper::kMaxWraps; ++wraps) {
        ActionStepper::stepChecked(innerKind_, inner, remaining);
        // Checked before the inner action is looked at again, since a callback in it may have
        // stopped this action, and a restart would bring it back to life.
        if (target_ != target || !target) return;
        if (!ActionStepper::doneChecked(innerKind_, inner)) return;
        remaining = inner->getLeftover();
        inner->stop();
        ++loops_;
        inner->startWithTarget(target);
        // An instant action runs once per step, not endlessly within one.
        if (inner->getDuration() <= kTimeEpsilon) return;
    }
}

// ---- easing ----

Ptr<EaseIn> EaseIn::create(Ptr<ActionInterval> action, float rate) {
    return makeRef<EaseIn>(std::move(action), rate);
}

bool EaseIn::init(Ptr<ActionInterval> action, float rate) {
    if (!action) {
        log("Ease: a null action");
        return false;
    }
    inner_ = std::move(action);
    sealed_ = ActionStepper::isSealed(*inner_);
    // Zero and negative rates fall back to 1, which is no easing; clone and reverse can then
    // divide by the rate or pass it on.
    rate_ = rate > 0 ? rate : 1;
    return initWithDuration(inner_->getDuration());
}

Ptr<Action> EaseIn::clone() const {
    return EaseIn::create(ptr_cast<ActionInterval>(inner_->clone()), rate_);
}

Ptr<Action> EaseIn::reverse() const {
    auto r = ptr_cast<ActionInterval>(inner_->reverse());
    return r ? Ptr<Action>(EaseIn::create(r, 1 / rate_)) : nullptr;
}

// The inner action is started so that it has a target and its start values, but it is never
// stepped from here: its own clock stays unused and update alone drives it.
void EaseIn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseIn::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// Bends the time, not the value: with rate 2, t = 0.5 becomes 0.25, so the motion starts slowly. 0
// and 1 stay as they are, so the start and end are kept. A Sequence inside is driven through its
// update, which turns the bent t back into steps.
void EaseIn::update(float t) {
    inner_->update(std::pow(t, rate_));
}

Ptr<EaseOut> EaseOut::create(Ptr<ActionInterval> action, float rate) {
    return makeRef<EaseOut>(std::move(action), rate);
}

Ptr<Action> EaseOut::clone() const {
    return EaseOut::create(ptr_cast<ActionInterval>(inner_->clone()), rate_);
}

Ptr<Action> EaseOut::reverse() const {
    auto r = ptr_cast<ActionInterval>(inner_->reverse());
    return r ? Ptr<Action>(EaseOut::create(r, 1 / rate_)) : nullptr;
}

// The inverse curve of EaseIn: with rate 2, t = 0.25 becomes 0.5, so most of the change comes
// early and the end is slow.
void EaseOut::update(float t) {
    inner_->update(std::pow(t, 1 / rate_));
}

}  // namespace engine
