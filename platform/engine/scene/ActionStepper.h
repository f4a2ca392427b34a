// The per-frame stepping of the built-in actions, shared by the composites and the action manager.
// Internal to the scene module: nothing outside it includes this header.
//
// Kinds: a composite (and the action manager, for a node's first action) looks at an action's exact
// type once, when it takes the action, and keeps a step kind. Every frame then steps the action through
// that type's own functions, with the small updates inlined, instead of a chain of virtual calls. Only
// exact types are matched, so a subclass (which may override anything) is always kStepVirtual. Types are
// told apart by the address of their type_info, which costs no string compare; a type whose type_info
// came from another copy (another shared library) is not matched, so it is stepped through virtual calls,
// which is always right.
//
// Sealed: an action is sealed when stepping it, starting it and stopping it run only this module's code,
// and that code only reads and sets the target's position, scale, rotation, opacity and colour (Node's
// non-virtual setters) and the action's own fields. Such a step cannot call back into game code, so it cannot
// remove the node, remove or add actions, or pause the target. A sealed tree is stepped by stepSealed without
// the checks that callbacks make necessary (was the node cleaned up, was the action stopped mid-step)
// and without holding a reference on the node. Sealed: MoveTo, MoveBy, JumpBy, JumpTo, ScaleTo, ScaleBy,
// RotateTo, RotateBy, DelayTime, FadeIn, FadeOut, FadeTo, TintTo, TintBy, and Sequence, Spawn, Repeat,
// RepeatForever, EaseIn and EaseOut whose children are all sealed. Not sealed: instant actions (callbacks,
// visibility, removal) and anything else.
//
// Contract: stepSealed and friends must be given a started action (its target set) that is sealed; the
// result is exactly what the virtual step would have done.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "engine/scene/ActionInterval.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Node.h"

namespace engine {

// What a flat record (ActionManager.h) steps: a sequence's running child (move to fade-out), or an
// interval with a plain update in its quiet stretch.
enum RecordKind : std::uint8_t {
    kRecordNone = 0,  // not live
    kRecordMove,
    kRecordScale,
    kRecordRotate,
    kRecordDelay,
    kRecordJump,
    kRecordFade,     // FadeTo and FadeIn: start + delta x t
    kRecordFadeOut,  // 255 x (1 - t)
    kRecordQuiet,
};

// How a flat child (FlatChild) starts: which node state it reads and what it keeps of it.
enum FlatShape : std::uint8_t {
    kFlatMoveBy,
    kFlatMoveTo,
    kFlatJumpBy,
    kFlatJumpTo,
    kFlatScaleTo,
    kFlatScaleBy,
    kFlatRotateTo,
    kFlatRotateBy,
    kFlatDelay,
    kFlatFadeTo,
    kFlatFadeIn,
    kFlatFadeOut,
};

// One child of a sequence as flat data (Sequence::flat_): what its start reads and what its record needs,
// so that a record moves to the next child (ActionStepper::finishFlat) from this table and the node
// without reading the children's objects, which it still writes (their start and stop) so that they stay
// the true handles.
struct FlatChild {
    FiniteTimeAction* object = nullptr;  // owned by the sequence
    float duration = 0;
    // A move's, jump's or rotation's delta (By) or end (To), a scale's end or factors (By), a fade's end.
    float a = 0, b = 0;
    float height = 0, jumps = 0;  // a jump's
    std::uint8_t shape = kFlatDelay;
    std::uint8_t stepKind = 0;  // the child's StepKind, as the sequence keeps it for its running child
    bool last = false;          // the sequence's last child
};

enum StepKind : std::uint8_t {
    kStepVirtual = 0,  // through the virtual step / isDone
    kStepInterval,     // ActionInterval's own step / isDone, with the virtual update
    kStepMoveTo,       // the intervals below: ActionInterval's step with the update inlined
    kStepMoveBy,
    kStepScaleTo,  // ScaleTo and ScaleBy (same update)
    kStepRotateTo,
    kStepRotateBy,
    kStepDelay,
    kStepSequence,
    kStepSpawn,
    kStepRepeat,
    kStepRepeatForever,  // only at the top (it is not a finite action)
    kStepPlain,          // only at the top: an interval with a plain update (ActionInterval::hasPlainUpdate)
};

struct ActionStepper {
    // The step kind of the action's exact type.
    static std::uint8_t kindOf(const Action& action);
    // See the top of this file.
    static bool isSealed(const Action& action);
    // The step kind of a started action at the top of a node's actions when it is sealed there (isSealed,
    // or an interval with a plain update), else kNotSealed.
    static constexpr std::uint8_t kNotSealed = 0xff;
    static std::uint8_t topSealedKind(const Action& action);

    // Four bits per child for the first 16 children; later ones are stepped through virtual calls.
    static constexpr std::size_t kPackedKinds = 16;
    static std::uint64_t packKinds(const std::vector<Ptr<FiniteTimeAction>>& actions);
    static std::uint8_t unpackKind(std::uint64_t kinds, std::size_t i) {
        return i < kPackedKinds ? std::uint8_t((kinds >> (4 * i)) & 15) : std::uint8_t(kStepVirtual);
    }

    // ---- with checks: for trees that may run game code ----

    // Steps the child by dt (what its step does); its target may be gone afterwards.
    static void stepChecked(std::uint8_t kind, FiniteTimeAction* child, float dt) {
        switch (kind) {
            case kStepVirtual:
                child->step(dt);
                break;
            case kStepInterval:
                static_cast<ActionInterval*>(child)->ActionInterval::step(dt);
                break;
            case kStepSequence:
                static_cast<Sequence*>(child)->Sequence::step(dt);
                break;
            case kStepSpawn:
                static_cast<Spawn*>(child)->Spawn::step(dt);
                break;
            case kStepRepeat:
                static_cast<Repeat*>(child)->Repeat::step(dt);
                break;
            default:
                stepInterval(kind, static_cast<ActionInterval*>(child), dt);
        }
    }

    static bool doneChecked(std::uint8_t kind, const FiniteTimeAction* child) {
        switch (kind) {
            case kStepVirtual:
                return child->isDone();
            case kStepSequence:
                return static_cast<const Sequence*>(child)->Sequence::isDone();
            case kStepSpawn:
                return static_cast<const Spawn*>(child)->Spawn::isDone();
            case kStepRepeat:
                return static_cast<const Repeat*>(child)->Repeat::isDone();
            default:
                return intervalDone(child);
        }
    }

    // ---- sealed: no checks (see the contract above) ----

    // Steps a sealed action of the given kind by dt; returns whether it is done.
    static bool stepSealed(std::uint8_t kind, Action* action, float dt) {
        if (kind == kStepRepeatForever) {
            repeatForeverSealed(static_cast<RepeatForever*>(action), dt);
            return false;
        }
        return stepSealedFinite(kind, static_cast<FiniteTimeAction*>(action), dt);
    }

    // Most frames step the inner action without finishing it: that path stays inline and short.
    static void repeatForeverSealed(RepeatForever* repeat, float dt) {
        if (stepSealedFinite(repeat->innerKind_, repeat->inner_.get(), dt)) repeatForeverWrapped(repeat);
    }

    // Most frames step the running action without finishing it: that path stays inline and short.
    static bool sequenceSealed(Sequence* sequence, float dt) {
        sequence->elapsed_ += dt;
        sequence->reached_ += dt;
        // Started implies current_ < count_.
        if (sequence->started_) {
            if (!stepSealedShallow(sequence->runningKind_, sequence->running_, dt)) return false;
            dt = finishRunning(sequence);
        }
        return sequenceMovedOn(sequence, dt);
    }

    // The sequence that a sealed top action steps every frame: the action itself when it is a Sequence,
    // or a RepeatForever's inner Sequence; null for any other shape.
    static Sequence* topSequence(std::uint8_t kind, Action* action) {
        if (kind == kStepSequence) return static_cast<Sequence*>(action);
        if (kind == kStepRepeatForever) {
            auto* repeat = static_cast<RepeatForever*>(action);
            if (repeat->innerKind_ == kStepSequence) return static_cast<Sequence*>(repeat->inner_.get());
        }
        return nullptr;
    }

    // Steps a sealed top action whose sequence (topSequence) the caller keeps, going straight to the
    // child that the caller saw running (leaf, leafKind): on most frames that is the only action that
    // changes, so the top and the sequence are not walked. When the sequence has moved on since (or
    // was stepped from elsewhere) the whole tree is stepped as stepSealed does. Either way leaf and
    // leafKind are left naming the child running now. Returns whether the top action is done; the
    // result is exactly stepSealed's.
    static bool stepThroughLeaf(std::uint8_t kind, Action* top, Sequence* sequence, FiniteTimeAction*& leaf,
                                std::uint8_t& leafKind, float dt) {
        if (sequence->started_ && sequence->running_ == leaf) {
            sequence->elapsed_ += dt;
            sequence->reached_ += dt;
            if (!stepSealedShallow(leafKind, leaf, dt)) return false;
            return leafFinished(kind, top, sequence, leaf, leafKind);
        }
        return stepAndFindLeaf(kind, top, sequence, leaf, leafKind, dt);
    }

    // Whether stepping a sequence sealed until its last action (Sequence::sealedUntilLast_; the last takes
    // no time, so it starts at the end) by dt stays clearly before that end, so that the step runs only
    // sealed code and stepThroughLeaf may take it. The margin keeps rounding in the children's own clocks
    // from finishing the last sealed child early.
    static bool staysBeforeLast(const Sequence* sequence, float dt) {
        return sequence->elapsed_ + dt + 4 * kTimeEpsilon < sequence->duration_;
    }
    // The action as such a sequence, or null.
    static Sequence* sealedPrefixSequence(Action* action) {
        if (!action || &typeid(*action) != &typeid(Sequence)) return nullptr;
        auto* sequence = static_cast<Sequence*>(action);
        return sequence->sealedUntilLast_ ? sequence : nullptr;
    }

    // ---- flat records (ActionManager.h) ----

    // x - trunc(x), which is what fmod(x, 1) gives, exactly, for any finite x, without the call.
    static float fraction(float x) {
        // Floats of 2^23 and more are whole; below that the int conversion truncates exactly.
        if (!(std::fabs(x) < 8388608.0f)) return std::isfinite(x) ? std::copysign(0.0f, x) : x - x;
        return x - float(int(x));
    }

    // Fills the record from the sequence's running child when the shape allows (started, running leaf,
    // one of the flat kinds); returns whether it did. repeated: the slot's action is a RepeatForever of
    // the sequence (settleRecord finds the sequence through it).
    static bool loadRecord(FlatActionRecord& record, const Sequence* sequence, const FiniteTimeAction* leaf,
                           std::uint8_t leafKind, bool repeated) {
        record.kind = kRecordNone;
        if (!leaf || !sequence->started_ || sequence->running_ != leaf) return false;
        const std::uint8_t kind = loadLeaf(record, leaf, leafKind);
        if (kind == kRecordNone) return false;
        record.sequenceElapsed = sequence->elapsed_;
        record.sequenceReached = sequence->reached_;
        record.sequenceDuration = sequence->duration_;
        record.leafElapsed = leaf->elapsed_;
        record.leafDuration = leaf->duration_;
        record.repeated = repeated;
        record.child = std::uint8_t(sequence->current_);  // read only with flat children (at most 16)
        record.kind = kind;
        return true;
    }
    // The started child's parameters (start, delta, a jump's height and count) into the record; returns
    // its record kind, or kRecordNone when it is not one of the flat kinds.
    static std::uint8_t loadLeaf(FlatActionRecord& record, const FiniteTimeAction* leaf,
                                 std::uint8_t leafKind) {
        switch (leafKind) {
            case kStepMoveTo: {
                auto* move = static_cast<const MoveTo*>(leaf);
                record.startX = move->start_.x, record.startY = move->start_.y;
                record.deltaX = move->delta_.x, record.deltaY = move->delta_.y;
                return kRecordMove;
            }
            case kStepMoveBy: {
                auto* move = static_cast<const MoveBy*>(leaf);
                record.startX = move->start_.x, record.startY = move->start_.y;
                record.deltaX = move->delta_.x, record.deltaY = move->delta_.y;
                return kRecordMove;
            }
            case kStepScaleTo: {
                auto* scale = static_cast<const ScaleTo*>(leaf);
                record.startX = scale->startX_, record.startY = scale->startY_;
                record.deltaX = scale->deltaX_, record.deltaY = scale->deltaY_;
                return kRecordScale;
            }
            case kStepRotateTo: {
                auto* rotate = static_cast<const RotateTo*>(leaf);
                record.startX = rotate->start_, record.deltaX = rotate->delta_;
                return kRecordRotate;
            }
            case kStepRotateBy: {
                auto* rotate = static_cast<const RotateBy*>(leaf);
                record.startX = rotate->start_, record.deltaX = rotate->delta_;
                return kRecordRotate;
            }
            case kStepDelay:
                return kRecordDelay;
            case kStepInterval:
                return loadIntervalRecord(record, leaf);
            default:
                return kRecordNone;
        }
    }
    // loadRecord for the child running in the sequence now.
    static bool loadRunningRecord(FlatActionRecord& record, const Sequence* sequence, bool repeated) {
        return loadRecord(record, sequence, sequence->running_, sequence->runningKind_, repeated);
    }
    // The intervals with a virtual update that take a record: the jumps (a travel's hops) and the fades
    // (a hit flash's). Returns the record kind, or kRecordNone.
    static std::uint8_t loadIntervalRecord(FlatActionRecord& record, const FiniteTimeAction* leaf);

    // Fills the record for a started interval with a plain update (kStepPlain) at the top of a slot when it
    // tells over which stretch its update changes nothing (ActionInterval::quietSpan); returns whether it
    // did.
    static bool loadQuietRecord(FlatActionRecord& record, const FiniteTimeAction* action) {
        record.kind = kRecordNone;
        ActionInterval::QuietSpan span;
        if (!static_cast<const ActionInterval*>(action)->quietSpan(span)) return false;
        record.leafElapsed = action->elapsed_;
        record.leafDuration = action->duration_;
        fillQuietRecord(record, span);
        return true;
    }
    // The quiet stretch (and the frame track, when there is one the record can hold) into a record.
    static void fillQuietRecord(FlatActionRecord& record, const ActionInterval::QuietSpan& span) {
        record.startX = span.scale, record.startY = span.from, record.deltaX = span.until;
        const bool tracked = span.track && span.track->count <= 256 && span.frame >= 0 &&
                             std::uint32_t(span.frame) < span.track->count;
        record.frames = tracked ? span.track : nullptr;
        record.frame = tracked ? std::uint8_t(span.frame) : 0;
        record.kind = kRecordQuiet;
    }

    // Writes the record's clocks back into the objects of the slot's action (top) and ends it.
    static void settleRecord(FlatActionRecord& record, Action* top) {
        if (record.kind == kRecordQuiet) {
            auto* interval = static_cast<ActionInterval*>(top);
            interval->elapsed_ = record.leafElapsed;
            if (record.frames) {
                ActionInterval::QuietSpan span;
                span.scale = record.startX, span.from = record.startY, span.until = record.deltaX;
                span.track = record.frames;
                span.frame = record.frame;
                interval->settleFrame(span);
            }
        } else {
            Sequence* sequence = record.repeated
                                     ? static_cast<Sequence*>(static_cast<RepeatForever*>(top)->inner_.get())
                                     : static_cast<Sequence*>(top);
            settleSequenceRecord(record, sequence, sequence->running_);
        }
        record.kind = kRecordNone;
    }
    // settleRecord for a sequence's child record whose sequence and running child the caller knows.
    static void settleSequenceRecord(FlatActionRecord& record, Sequence* sequence, FiniteTimeAction* leaf) {
        sequence->elapsed_ = record.sequenceElapsed;
        sequence->reached_ = record.sequenceReached;
        leaf->elapsed_ = record.leafElapsed;
        record.kind = kRecordNone;
    }

    // Steps a live record by dt when that step changes no more than the record holds: for a sequence's
    // child, a step that neither finishes the child nor comes near the sequence's end (the margin of
    // staysBeforeLast); for a quiet interval, one that stays in its quiet stretch. Does exactly what
    // stepping the objects would; returns false, having changed nothing, when the objects must take the
    // step.
    // kBeforeLast: the sequence is sealed only until its last action (a travel, then its callback), so the
    // step must also stay clearly before the sequence's end; a sealed sequence's step never looks at it.
    // Forced inline: it is the body of the frame's loop (one compiler called it once per target).
    // kDelaysFirst: delays are common among the records (hit flashes hold most of their time), so they skip
    // the progress before the kinds are told apart.
    template <bool kBeforeLast, bool kDelaysFirst = false>
    [[gnu::always_inline]] static inline bool stepRecord(FlatActionRecord& record, Node* target, float dt) {
        if (!kBeforeLast && record.kind == kRecordQuiet) return stepQuietRecord(record, dt);
        const float leafElapsed = record.leafElapsed + dt;
        if (leafElapsed + kTimeEpsilon >= record.leafDuration) return false;
        if (kBeforeLast && !(record.sequenceElapsed + dt + 4 * kTimeEpsilon < record.sequenceDuration))
            return false;
        record.sequenceElapsed += dt;
        record.sequenceReached += dt;
        record.leafElapsed = leafElapsed;
        if (kDelaysFirst && record.kind == kRecordDelay) return true;  // it changes nothing
        float t = leafElapsed / record.leafDuration;
        applyRecord(record, target, t < 0 ? 0 : t);
        return true;
    }

    // The update(t) of the record's child on the target (t in [0, 1]).
    [[gnu::always_inline]] static inline void applyRecord(const FlatActionRecord& record, Node* target,
                                                          float t) {
        // The two commonest kinds first, as plain branches (the switch is an indirect jump).
        if (record.kind == kRecordMove) {
            target->setPosition(Vec2(record.startX, record.startY) + Vec2(record.deltaX, record.deltaY) * t);
            return;
        }
        if (record.kind == kRecordScale) {
            target->setScaleX(record.startX + record.deltaX * t);
            target->setScaleY(record.startY + record.deltaY * t);
            return;
        }
        switch (record.kind) {
            case kRecordRotate:
                target->setRotation(record.startX + record.deltaX * t);
                break;
            case kRecordJump: {
                // JumpBy::update: at t = 1, frac is 0 as it sets it (jumps is whole).
                const float frac = fraction(t * record.jumps);
                const float y = record.height * 4 * frac * (1 - frac) + record.deltaY * t;
                target->setPosition(Vec2(record.startX, record.startY) + Vec2(record.deltaX * t, y));
                break;
            }
            case kRecordFade:
                // FadeTo::update (start + (end - start) t) and FadeIn::update (0 + 255 t).
                target->setOpacity(opacityByte(record.startX + record.deltaX * t));
                break;
            case kRecordFadeOut:
                target->setOpacity(opacityByte(255 * (1 - t)));
                break;
            default:
                break;
        }
    }

    // The step that stepRecord refused for a sequence's child because it finishes the child, taken inside
    // the record: the objects' own sealed step from there (sequenceSealed, then repeatForeverWrapped when
    // repeat is the sequence's RepeatForever, else null), with each child of a flat kind updated from the
    // record (the finishing child's update(1), the first update of the one that goes on running) instead
    // of through its object, and the record left holding the child that goes on running when it is of a
    // flat kind (not live otherwise). Children of other kinds step through their objects. Every clock,
    // start and stop is the objects' own, so the result is exactly stepSealed's. Returns whether the
    // sequence is done (never with repeat).
    static bool finishInRecord(FlatActionRecord& record, Sequence* sequence, RepeatForever* repeat,
                               Node* target, float dt);
    // finishInRecord for a sequence with flat children (Sequence::flat_), the same result: the clocks,
    // the child index and the children's parameters are read from the record and the table, and the
    // objects (the children's starts and stops, the sequence's running child, the RepeatForever's loops)
    // are only written. record.child names the running child, or is kRestartedChild: the sequence was
    // restarted in its record and the step starts its first child (sequenceSealed's first step).
    static bool finishFlat(FlatActionRecord& record, const FlatChild* children, Sequence* sequence,
                           RepeatForever* repeat, Node* target, float dt);
    // The child's startWithTarget on the target, and its parameters into the record (its kind included).
    // Inline in finishFlat, its one caller (ActionInterval.cpp): a flash's restart starts two children.
    [[gnu::always_inline]] static inline void startFlat(const FlatChild& child, FlatActionRecord& record,
                                                        Node* target);
    // The sequence's flat children, or null (see Sequence::flat_).
    static const FlatChild* flatChildren(const Sequence* sequence) { return sequence->flat_; }
    // Builds the table of flat children when every child is of a flat kind (exact types only) and there
    // are at most kPackedKinds, else returns null; releaseFlatChildren gives it back.
    static FlatChild* makeFlatChildren(const std::vector<Ptr<FiniteTimeAction>>& actions);
    static void releaseFlatChildren(FlatChild* children, std::size_t count);
    // finishInRecord's rest, once the running child has finished with remaining left.
    static bool moveOnInRecord(FlatActionRecord& record, Sequence* sequence, RepeatForever* repeat,
                               Node* target, float remaining);
    // sequenceMovedOn, through the record.
    static bool moveOnInSequence(FlatActionRecord& record, Sequence* sequence, Node* target, float remaining);
    // The started sequence's running child, and its step kind in kind.
    static FiniteTimeAction* runningChild(const Sequence* sequence, std::uint8_t& kind) {
        kind = sequence->runningKind_;
        return sequence->running_;
    }

    // restartAction of a sealed sequence (kind kStepSequence, not repeated) whose live record holds its
    // running child: the record written back, the sequence's stop and its startWithTarget on the target,
    // in one pass with no virtual calls (a flat child stops as Action::stop does). The record stays live,
    // marked restarted (child kRestartedChild, a step it always refuses), and holds the restarted clocks,
    // so settling it writes what the objects already say; finishFlat takes its next step. Returns false,
    // having changed nothing, for any other sequence.
    static constexpr std::uint8_t kRestartedChild = 0xff;
    static bool restartSequenceInRecord(FlatActionRecord& record, Sequence* sequence, Node* target) {
        if (!sequence->flat_ || record.kind == kRecordQuiet || record.repeated || !sequence->started_ ||
            sequence->current_ >= sequence->count_)
            return false;
        FiniteTimeAction* running = sequence->running_;
        running->elapsed_ = record.leafElapsed;  // settleSequenceRecord; the sequence's clocks restart
        running->target_ = nullptr;              // the running child's stop
        sequence->started_ = false;
        sequence->target_ = target;
        sequence->originalTarget_ = target;
        sequence->elapsed_ = 0;
        sequence->current_ = 0;
        sequence->reached_ = 0;
        record.sequenceElapsed = 0, record.sequenceReached = 0;
        record.leafDuration = -1;  // below any step: stepRecord refuses it
        record.kind = kRecordDelay;
        record.child = kRestartedChild;
        return true;
    }
    // The step that stepQuietRecord refused because it leaves the quiet stretch, when it does not end the
    // interval: the interval's own step (ActionInterval::step, its elapsed time from the record) with its
    // update and its next quiet stretch asked in one call; the record goes on with that stretch, or is
    // ended when there is none (the objects then hold the state). Returns false, having changed nothing,
    // for the step that ends the interval: the objects take it.
    // With a frame track the record makes the change itself (the interval's frameAt and update on the
    // record's copy of its frame state, FrameTrack::find): the interval's object is not read.
    static bool leaveQuietStretch(FlatActionRecord& record, FiniteTimeAction* action, Node* target,
                                  float dt) {
        const float elapsed = record.leafElapsed + dt;
        if (elapsed + kTimeEpsilon >= record.leafDuration) return false;
        float t = elapsed / record.leafDuration;
        if (t < 0) t = 0;
        if (record.frames) {
            if (!(t < 1)) return false;  // rounded up to the end: the objects take it
            float from, until;
            const int frame = record.frames->find(t * record.startX, record.frame, from, until);
            record.startY = from, record.deltaX = until;
            record.leafElapsed = elapsed;
            if (frame != record.frame) {
                record.frame = std::uint8_t(frame);
                record.frames->show(*record.frames, target, std::uint32_t(frame));
            }
            return true;
        }
        auto* interval = static_cast<ActionInterval*>(action);
        interval->elapsed_ = elapsed;
        ActionInterval::QuietSpan span;
        if (!interval->updateThenQuietSpan(t, span)) {
            record.kind = kRecordNone;
            return true;
        }
        record.leafElapsed = elapsed;
        fillQuietRecord(record, span);
        return true;
    }

    // ActionInterval::step of a quiet interval up to its update, which would change nothing.
    static bool stepQuietRecord(FlatActionRecord& record, float dt) {
        const float elapsed = record.leafElapsed + dt;
        if (elapsed + kTimeEpsilon >= record.leafDuration) return false;
        float t = elapsed / record.leafDuration;
        if (t < 0) t = 0;
        const float scaled = t * record.startX;
        if (!(t < 1 && scaled >= record.startY && scaled < record.deltaX)) return false;
        record.leafElapsed = elapsed;
        return true;
    }

    // The fades' and tints' rounding of a channel to a byte: clamped to 0..255 (NaN to 0), to the nearest.
    // lround's halves away from zero without its library call: c + 0.5 is exact in double for c in 0..255.
    static std::uint8_t opacityByte(float v) {
        const float c = std::min(255.0f, std::max(0.0f, v));
        return std::uint8_t(int(double(c) + 0.5));
    }

    // A very long frame may wrap a RepeatForever several times; the bound only guards against
    // pathological durations.
    static constexpr int kMaxWraps = 10000;

    // ---- the parts ----

    // Sets a built-in interval's state at progress t: its update(t), inlined for the simple ones. With
    // kTargetSet the caller guarantees a target (a started sealed action) and the null check goes.
    template <bool kTargetSet = false>
    static void update(std::uint8_t kind, ActionInterval* action, float t) {
        Node* target = action->target_;
        if (!kTargetSet && !target && kind >= kStepMoveTo && kind <= kStepRotateBy) return;
        switch (kind) {
            case kStepMoveTo: {
                auto* move = static_cast<MoveTo*>(action);
                target->setPosition(move->start_ + move->delta_ * t);
                break;
            }
            case kStepMoveBy: {
                auto* move = static_cast<MoveBy*>(action);
                target->setPosition(move->start_ + move->delta_ * t);
                break;
            }
            case kStepScaleTo: {
                auto* scale = static_cast<ScaleTo*>(action);
                target->setScaleX(scale->startX_ + scale->deltaX_ * t);
                target->setScaleY(scale->startY_ + scale->deltaY_ * t);
                break;
            }
            case kStepRotateTo: {
                auto* rotate = static_cast<RotateTo*>(action);
                target->setRotation(rotate->start_ + rotate->delta_ * t);
                break;
            }
            case kStepRotateBy: {
                auto* rotate = static_cast<RotateBy*>(action);
                target->setRotation(rotate->start_ + rotate->delta_ * t);
                break;
            }
            case kStepDelay:
                break;
            default:
                action->update(t);
        }
    }

    static bool intervalDone(const FiniteTimeAction* action) {
        return action->elapsed_ + kTimeEpsilon >= action->duration_;
    }

    // ActionInterval::step for a built-in interval of the given kind.
    static void stepInterval(std::uint8_t kind, ActionInterval* action, float dt) {
        action->elapsed_ += dt;
        float t = intervalDone(action) ? 1.0f : action->elapsed_ / action->duration_;
        update(kind, action, t < 0 ? 0 : t);
    }

    static bool stepSealedFinite(std::uint8_t kind, FiniteTimeAction* action, float dt) {
        if (kind == kStepSequence) return sequenceSealed(static_cast<Sequence*>(action), dt);
        return stepSealedShallow(kind, action, dt);
    }

    // As stepSealedFinite, with a nested Sequence stepped out of line (so that the inlining stops).
    // One dispatch: each simple interval kind gets its own copy of the step with its update inlined.
    static bool stepSealedShallow(std::uint8_t kind, FiniteTimeAction* action, float dt) {
        switch (kind) {
            case kStepMoveTo:
                return stepSealedLeaf<kStepMoveTo>(action, dt);
            case kStepMoveBy:
                return stepSealedLeaf<kStepMoveBy>(action, dt);
            case kStepScaleTo:
                return stepSealedLeaf<kStepScaleTo>(action, dt);
            case kStepRotateTo:
                return stepSealedLeaf<kStepRotateTo>(action, dt);
            case kStepRotateBy:
                return stepSealedLeaf<kStepRotateBy>(action, dt);
            case kStepDelay:
                return stepSealedLeaf<kStepDelay>(action, dt);
            default:
                // Out of line, so that the simple cases above need no stack frame.
                return stepSealedOther(kind, action, dt);
        }
    }

    // A simple interval's update leaves its time alone, so done is known before the update.
    template <std::uint8_t kKind>
    static bool stepSealedLeaf(FiniteTimeAction* action, float dt) {
        auto* interval = static_cast<ActionInterval*>(action);
        interval->elapsed_ += dt;
        const bool done = intervalDone(interval);
        float t = done ? 1.0f : interval->elapsed_ / interval->duration_;
        update<true>(kKind, interval, t < 0 ? 0 : t);
        return done;
    }

    // The kinds that stepSealedShallow does not inline: intervals with a virtual update and composites.
    static bool stepSealedOther(std::uint8_t kind, FiniteTimeAction* action, float dt);

    // stepThroughLeaf's two rare paths: the remembered child has just finished; the sequence had moved on.
    static bool leafFinished(std::uint8_t kind, Action* top, Sequence* sequence, FiniteTimeAction*& leaf,
                             std::uint8_t& leafKind);
    static bool stepAndFindLeaf(std::uint8_t kind, Action* top, Sequence* sequence, FiniteTimeAction*& leaf,
                                std::uint8_t& leafKind, float dt);
    // Out of line: they run once per child, not once per frame.
    // The inner action has just finished a run: restarts it and goes on stepping with the leftover.
    static void repeatForeverWrapped(RepeatForever* repeat);
    // Starts the next actions with the time left (each one finishing hands its leftover on); returns
    // whether the sequence is done.
    static bool sequenceMovedOn(Sequence* sequence, float remaining);
    // Starts sequence->actions_[current_] and makes it the running one.
    static void startRunning(Sequence* sequence);
    // Stops the running action and moves on; returns the running action's leftover.
    static float finishRunning(Sequence* sequence);
    // Restarts the inner action after a run; remaining becomes its leftover. False when the step must end
    // (an instant inner action runs once per step).
    static bool wrap(RepeatForever* repeat, float& remaining);
};

}  // namespace engine
