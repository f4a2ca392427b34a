// Steps the actions of every node, owned by the director and updated once a frame after the scheduler.
//
// Order: targets in the order they first got an action, and each target's actions in the order they were
// run. An action added during an update gets its first step in the next update; one removed during an
// update is not stepped any more. A finished action is stopped and removed in the step that finished it.
// A target is kept alive while its actions step (so RemoveSelf or a callback that removes the node is safe).
//
// Removed actions are released at the end of the update in which they were removed (at once outside an
// update). Their slots, and the entries of targets left without actions, are swept at the end of an update
// and only where something was removed (never one by one, and never a walk over every target: destroying
// a thousand nodes must not cost a thousand sweeps).
//
// Pausing is per target and lasts until resumeTarget or removeAllActionsFromTarget, whether or not the
// target has actions. It does not own targets: a node removes its actions in cleanup and in its destructor.
//
// Storage: two contiguous arrays indexed alike: per-target entries of one cache line (the target, the
// fast path's kind, slot 0's flat record), and beside them the target's actions (the first inline), the
// sequence at hand and slot 1's record. A frame walks memory in order and does no look-up per action, and
// over targets whose step a record takes it reads one line per target; the target-to-entry map serves
// only the calls that name a target (add, remove, pause, queries).
//
// Sealed actions (built-in actions that run no game code, ActionStepper.h) are known per action, when they
// start: each is stepped without virtual calls and without the checks after the step, since nothing that
// could remove the node or its actions runs during it, and a target whose actions are all sealed is
// stepped without a reference on the node. When a target's only action is a sequence, or repeats one
// forever, the entry also remembers the sequence's running child and steps it directly.
//
// Flat records: an entry's first two actions each have a plain record kept in the manager's arrays (slot
// 0's in the entry, slot 1's in the parallel array), used while the entry is on a sealed path (its only
// action sealed, a travel followed by a callback, or several actions all sealed). A slot's record holds
// one of two shapes:
//  - the running child of the slot's sequence (alone, repeated forever, or followed by a callback) when
//    that child is a move, jump, scale, rotation, fade (FadeTo, FadeIn, FadeOut) or delay: its kind and
//    parameters and the three clocks that a step advances (the sequence's elapsed and handed-on time, the
//    child's elapsed), stepped while the step neither finishes the child nor comes near the sequence's
//    end; the step that finishes the child (in a sealed sequence, not in a travel followed by its
//    callback) moves the sequence on inside the record: the child's final update and the next children's
//    first ones are made from the record, their starts and stops and every clock are the objects' own
//    (so a handle reads true state), and the record goes on with the child left running, or a
//    RepeatForever's first again, when that is of a flat kind (measured: some 4 % off the scene bench's
//    frame of 1,000 sprites in RepeatForever(Sequence), nothing measurable on the battle's flashes, whose
//    cost is their objects' cold lines). When every child of the sequence is of a flat kind, the sequence
//    keeps them as a flat table (Sequence::flat_, ActionStepper::finishFlat) and that move reads only the
//    record, the table and the node: the children's starts and stops, the sequence's running child and
//    the RepeatForever's loops are still written into the objects at once, so every handle reads as
//    before, but nothing is read from them (measured: the scene bench's frame from 2.07 to 1.65 times its
//    plain loop);
//  - an interval with a plain update at the top of the slot (Animate on a Sprite that takes frame
//    looks) within the stretch its update leaves unchanged (ActionInterval::quietSpan: an animation
//    between frame changes): its elapsed time and that stretch; when the interval also gives its frame
//    track (FrameTrack: Animate's table of frame starts and how to show a frame), the frame shown, and
//    the step that leaves the stretch before the interval's end is then made in the record too (the new
//    frame found and shown, the next stretch taken), without reading the interval (measured: the battle
//    bench's frame some 2 % lighter); without a track that step is the interval's own (update and
//    quietSpan in one call).
// The frame then reads and writes only the entry (and slot 1's record) and the node. A record is
// authoritative while it runs; the action objects stay the public handles and are brought up to date
// lazily: before any call that names the target or the action (add, restart, remove, pause, queries),
// before a step the record cannot take (the objects take it, exactly as before), before the sweep moves
// slots, and when game code reads an action's time (FiniteTimeAction::getElapsed / getLeftover,
// ActionInterval::progress) or an animation's frame (Animate::currentFrameIndex). isDone needs no
// bringing up to date: a record never holds a finished action.
//
// restartAction starts a running action again in its place (the order of the target's actions kept)
// instead of stopping it and running it again: what a hit flash does at every hit. A sealed action's
// restart runs only this module's code, so it brings only its own record up to date (the animation beside
// the flash keeps its record). It finds the target's entry from the action (the entry it was last found
// in, Action::managerEntry_), checked against the entry's target before use, and through the map only
// when the entries have moved since (a sweep closed gaps): a hit costs no look-up.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/PointerMap.h"
#include "engine/scene/Action.h"

namespace engine {

class Node;
class Sequence;
class FiniteTimeAction;
struct FrameTrack;
struct FlatChild;

// One action of an entry, flattened (see the top of ActionManager): a sequence's running child, or an
// interval with a plain update in its quiet stretch. Stepped by ActionStepper::stepRecord, filled and
// written back by ActionStepper::loadRecord / loadQuietRecord / settleRecord.
struct FlatActionRecord {
    union {
        struct {
            float sequenceElapsed, sequenceReached;  // a sequence child's
        };
        // A quiet interval's frames (QuietSpan::track), or null: the record makes its frame changes too.
        const FrameTrack* frames = nullptr;
    };
    float sequenceDuration = 0;
    float leafElapsed = 0, leafDuration = 0;  // the child's clocks, or the quiet interval's
    // Position or scale; a rotation or an opacity in the x's; a quiet interval's scale, from and until.
    float startX = 0, startY = 0, deltaX = 0, deltaY = 0;
    float height = 0, jumps = 0;  // a jump's
    std::uint8_t kind = 0;        // a RecordKind (ActionStepper.h); kRecordNone when not live
    bool repeated = false;        // the slot's action is a RepeatForever of the sequence
    std::uint8_t child = 0;       // the running child's index, for a sequence with flat children
    std::uint8_t frame = 0;       // the frame shown, with frames
    bool live() const { return kind != 0; }
};

class ActionManager {
  public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target. paused applies when the target has no pause state yet.
    // Refused (with a log line) when the action is null, the target is null or the action already runs.
    bool addAction(Ptr<Action> action, Node* target, bool paused);
    // Starts the action again from its beginning when it runs on the target (stop, then start on the same
    // target, in its place among the target's actions); otherwise runs it as addAction does.
    bool restartAction(Ptr<Action> action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, Node* target) const;
    std::size_t numberOfRunningActionsInTarget(Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;

    void update(float dt);

    // Brings the action objects of the target's flat record up to date (see the top); a no-op without one.
    void settleTarget(const Node* target);
    // Whether some manager has a flat record running (read by the action handles' time getters).
    static bool anyFlatRecord() { return liveRecords_ != 0; }
    // settleTarget in every manager.
    static void settleEverywhere(const Node* target);

  private:
    // A target's actions in run order; the first lives inline (most nodes run one action at a time).
    // Null slots are removed actions awaiting the sweep.
    class Slots {
      public:
        std::size_t size() const { return size_; }
        Action* get(std::size_t i) const {
            return i == 0 ? first_.get() : i == 1 ? second_.get() : rest_->actions[i - 2].get();
        }
        Ptr<Action>& at(std::size_t i) { return i == 0 ? first_ : i == 1 ? second_ : rest_->actions[i - 2]; }
        // The step kind of slot i's action when it is sealed there, else kNotSealed (ActionStepper.h).
        std::uint8_t kind(std::size_t i) const {
            return i == 0 ? firstKind_ : i == 1 ? secondKind_ : rest_->kinds[i - 2];
        }
        void push(Ptr<Action> action);
        // Drops the null slots, keeping the order of the others.
        void removeNulls();
        // Looks at slot i's action again (it was started again).
        void refreshKind(std::size_t i);
        std::size_t countRunning() const;
        // The step kind of the only action when there is one and it is sealed, else kNotSealed.
        // A removed action leaves its slot null until the sweep.
        std::uint8_t soleSealedKind() const { return size_ == 1 ? firstKind_ : kNotSealed; }
        // Whether there is more than one action and every one is sealed.
        bool allSealed() const { return allSealed_; }
        static constexpr std::uint8_t kNotSealed = 0xff;
        // Entry::fastKind of a sole sequence whose children are sealed but for the last.
        static constexpr std::uint8_t kSealedUntilLast = 0xfe;

      private:
        void slotsChanged();

        struct Rest {
            std::vector<Ptr<Action>> actions;
            std::vector<std::uint8_t> kinds;
        };
        std::uint8_t& kindAt(std::size_t i) {
            return i == 0 ? firstKind_ : i == 1 ? secondKind_ : rest_->kinds[i - 2];
        }

        // The first two inline (a node's animation and its hit flash), the others out of line.
        Ptr<Action> first_, second_;
        std::unique_ptr<Rest> rest_;  // made on the first third action
        std::uint32_t size_ = 0;
        std::uint8_t firstKind_ = kNotSealed, secondKind_ = kNotSealed;
        bool allSealed_ = false;
    };

    // Slots 0 and 1 have a record each: an entry holds one or two actions nearly always (a node's
    // animation beside its hit flash), and a third steps through the objects.
    static constexpr std::size_t kRecordSlots = 2;

    // What a frame reads of a target: the target, the fast path's kind and slot 0's record, in one cache
    // line. The rest (EntryObjects) is in a parallel array at the same index: the frame reads it only for a
    // step through the objects and for slot 1's record, so that a frame over targets with one action
    // walks one line per target.
    struct alignas(64) Entry {
        Node* target = nullptr;   // null once the entry is dropped (it waits for the sweep)
        FlatActionRecord record;  // slot 0's
        // The step kind when the frame may step the only action straight away (the entry is live and
        // not paused, and the action is sealed and in place), else Slots::kNotSealed. Kept by
        // refreshFastPath after every change to the entry.
        std::uint8_t fastKind = Slots::kNotSealed;
        // The entry is live and not paused, and holds several actions, all sealed.
        bool allSealed = false;
        // The step kind of EntryObjects::leaf.
        std::uint8_t leafKind = 0;
        bool paused = false;
        bool queued = false;  // listed in sweepQueue_
    };
    static_assert(sizeof(Entry) == 64, "an entry is one cache line");
    struct EntryObjects {
        Slots actions;
        // With a fast path whose action steps a sequence (alone or repeated forever): that sequence and
        // the child last seen running in it, so a frame steps the child without walking down to it.
        Sequence* sequence = nullptr;
        FiniteTimeAction* leaf = nullptr;
        const FlatChild* flat = nullptr;  // that sequence's flat children, or null
        FlatActionRecord second;          // slot 1's record
    };
    // After every change to entry i, its records settled (settle).
    void refreshFastPath(std::size_t i);

    // Slot j's record of entry i (j < kRecordSlots).
    FlatActionRecord& recordOf(std::size_t i, std::size_t j) {
        return j == 0 ? entries_[i].record : objects_[i].second;
    }
    // Writes entry i's records back into the objects and ends them.
    void settle(std::size_t i);
    // Ends slot j's record of entry i when it runs, having written it back.
    void settleSlot(std::size_t i, std::size_t j);
    // settleSlot(i, 0) of a live record, inline for the frame's sequences.
    void settleFirst(std::size_t i);
    // The step that slot j's live sequence record refused (its child finishes), taken inside the record
    // (ActionStepper::finishInRecord); returns whether the slot's action is done.
    [[gnu::noinline]] bool finishInRecord(std::size_t i, std::size_t j, Sequence* sequence, float dt);
    // The step that slot j's live quiet record refused, taken from the record when it does not end the
    // interval (ActionStepper::leaveQuietStretch: an animation's frame change); returns whether it did.
    [[gnu::noinline]] bool leaveQuietStretch(std::size_t i, std::size_t j, float dt);
    static_assert(sizeof(FlatActionRecord) == 48, "a record and an entry's target fill most of a line");
    // Starts a record for entry i's only action's running child when it is one of the flat kinds.
    void loadFlat(std::size_t i);
    // Starts a record for slot j of entry i, a sealed action of step kind kind, when its shape allows.
    void loadSlot(std::size_t i, std::size_t j, Action* action, std::uint8_t kind);

    Entry* find(Node* target);
    const Entry* find(Node* target) const;
    std::size_t findOrCreate(Node* target, bool paused);
    // Takes the action out of its slot and stops it; it is released now or at the end of the update.
    void removeSlot(std::size_t entryIndex, std::size_t slot);
    // Forgets the target: the entry is dropped and waits for the sweep.
    void dropEntry(std::size_t entryIndex);
    void queueSweep(std::size_t entryIndex);
    // Steps slot j of entry i, whose actions are all sealed (the frame's loop).
    [[gnu::always_inline]] inline void stepSealedSlot(std::size_t i, std::size_t j, float dt);
    // Steps entry i's actions when some are not sealed (ActionManager.cpp).
    [[gnu::noinline]] void stepEntry(std::size_t i, float dt);
    void sweep();

    std::vector<Entry> entries_;
    std::vector<EntryObjects> objects_;    // the rest of each entry, at the same index
    PointerMap<Node, std::size_t> index_;  // live targets only (flat: adding a target allocates nothing)
    std::vector<std::size_t> sweepQueue_;  // entries with null slots or without actions
    std::size_t droppedEntries_ = 0;       // dropped entries still in entries_
    std::vector<Ptr<Action>> retired_;     // removed during the current update; released after it
    std::vector<Ptr<Action>> releasing_;   // retired_ while it is released
    bool updating_ = false;
    static std::size_t liveRecords_;  // flat records running, in every manager
};

}  // namespace engine
