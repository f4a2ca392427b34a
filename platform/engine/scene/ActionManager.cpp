#include "engine/scene/ActionManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/ActionStepper.h"
#include "engine/scene/Node.h"

namespace engine {

// ---- managers and their flat records ----

std::size_t ActionManager::liveRecords_ = 0;

namespace {
// Every manager alive, so that an action handle can have its record settled wherever it runs.
std::vector<ActionManager*>& allManagers() {
    static std::vector<ActionManager*> managers;
    return managers;
}
}  // namespace

ActionManager::ActionManager() {
    allManagers().push_back(this);
}

ActionManager::~ActionManager() {
    for (std::size_t i = 0; i < entries_.size(); ++i) settle(i);
    auto& managers = allManagers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

void ActionManager::settleTarget(const Node* target) {
    if (const std::size_t* at = index_.find(const_cast<Node*>(target))) settle(*at);
}

void ActionManager::settleEverywhere(const Node* target) {
    for (ActionManager* manager : allManagers()) manager->settleTarget(target);
}

void ActionManager::settleSlot(std::size_t i, std::size_t j) {
    FlatActionRecord& record = recordOf(i, j);
    if (!record.live()) return;
    EntryObjects& objects = objects_[i];
    // The only action's sequence and running child are at hand: no walk down to them.
    if (j == 0 && objects.sequence)
        ActionStepper::settleSequenceRecord(record, objects.sequence, objects.leaf);
    else
        ActionStepper::settleRecord(record, objects.actions.get(j));
    --liveRecords_;
}

inline void ActionManager::settleFirst(std::size_t i) {
    EntryObjects& objects = objects_[i];
    if (!objects.sequence) return settleSlot(i, 0);
    ActionStepper::settleSequenceRecord(entries_[i].record, objects.sequence, objects.leaf);
    --liveRecords_;
}

void ActionManager::settle(std::size_t i) {
    settleSlot(i, 0);
    settleSlot(i, 1);
}

bool ActionManager::finishInRecord(std::size_t i, std::size_t j, Sequence* sequence, float dt) {
    FlatActionRecord& record = recordOf(i, j);
    EntryObjects& objects = objects_[i];
    const bool atHand = j == 0 && objects.sequence;
    if (const FlatChild* flat = atHand ? objects.flat : ActionStepper::flatChildren(sequence)) {
        // Moved on from the table: the objects are written, not read.
        auto* repeat = record.repeated ? static_cast<RepeatForever*>(objects.actions.get(j)) : nullptr;
        const bool done = ActionStepper::finishFlat(record, flat, sequence, repeat, entries_[i].target, dt);
        if (!record.live()) {
            --liveRecords_;
            if (atHand) objects.leaf = nullptr;  // found again by the objects' next step
        } else if (atHand) {
            objects.leaf = flat[record.child].object;
            entries_[i].leafKind = flat[record.child].stepKind;
        }
        return done;
    }
    Action* top = objects.actions.get(j);
    RepeatForever* repeat =
        objects.actions.kind(j) == kStepRepeatForever ? static_cast<RepeatForever*>(top) : nullptr;
    const bool done = ActionStepper::finishInRecord(record, sequence, repeat, entries_[i].target, dt);
    if (!record.live()) --liveRecords_;
    // The child at hand follows the sequence (settleFirst writes the record back into it).
    if (j == 0 && objects.sequence)
        objects.leaf = ActionStepper::runningChild(sequence, entries_[i].leafKind);
    return done;
}

bool ActionManager::leaveQuietStretch(std::size_t i, std::size_t j, float dt) {
    FlatActionRecord& record = recordOf(i, j);
    auto* action = static_cast<FiniteTimeAction*>(objects_[i].actions.get(j));
    if (!ActionStepper::leaveQuietStretch(record, action, entries_[i].target, dt)) return false;
    if (!record.live()) --liveRecords_;
    return true;
}

void ActionManager::loadFlat(std::size_t i) {
    Entry& entry = entries_[i];
    const EntryObjects& objects = objects_[i];
    if (ActionStepper::loadRecord(entry.record, objects.sequence, objects.leaf, entry.leafKind,
                                  entry.fastKind == kStepRepeatForever))
        ++liveRecords_;
}

void ActionManager::loadSlot(std::size_t i, std::size_t j, Action* action, std::uint8_t kind) {
    if (j >= kRecordSlots) return;
    FlatActionRecord& record = recordOf(i, j);
    bool loaded = false;
    if (kind == kStepPlain) {
        loaded = ActionStepper::loadQuietRecord(record, static_cast<FiniteTimeAction*>(action));
    } else if (Sequence* sequence = ActionStepper::topSequence(kind, action)) {
        loaded = ActionStepper::loadRunningRecord(record, sequence, kind == kStepRepeatForever);
    }
    if (loaded) ++liveRecords_;
}

// ---- Slots ----

namespace {
std::uint8_t sealedKindOf(const Action* action) {
    return action ? ActionStepper::topSealedKind(*action) : ActionStepper::kNotSealed;
}
}  // namespace

void ActionManager::Slots::slotsChanged() {
    bool all = size_ > 1;
    for (std::size_t i = 0; all && i < size_; ++i) all = kind(i) != kNotSealed;
    allSealed_ = all;
}

void ActionManager::Slots::push(Ptr<Action> action) {
    const std::uint8_t kind = sealedKindOf(action.get());
    if (size_ == 0) {
        first_ = std::move(action);
        firstKind_ = kind;
    } else if (size_ == 1) {
        second_ = std::move(action);
        secondKind_ = kind;
    } else {
        if (!rest_) rest_ = std::make_unique<Rest>();
        rest_->actions.push_back(std::move(action));
        rest_->kinds.push_back(kind);
    }
    ++size_;
    slotsChanged();
}

void ActionManager::Slots::refreshKind(std::size_t i) {
    kindAt(i) = sealedKindOf(get(i));
    slotsChanged();
}

void ActionManager::Slots::removeNulls() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size_; ++i) {
        if (!get(i)) continue;
        if (kept != i) {
            const std::uint8_t moved = kind(i);
            at(kept) = std::move(at(i));
            kindAt(kept) = moved;
        }
        ++kept;
    }
    size_ = std::uint32_t(kept);
    if (kept < 1) firstKind_ = kNotSealed;
    if (kept < 2) secondKind_ = kNotSealed;
    if (rest_) {
        rest_->actions.resize(kept > 2 ? kept - 2 : 0);
        rest_->kinds.resize(kept > 2 ? kept - 2 : 0);
    }
    slotsChanged();
}

std::size_t ActionManager::Slots::countRunning() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < size_; ++i)
        if (get(i)) ++n;
    return n;
}

// ---- entries ----

ActionManager::Entry* ActionManager::find(Node* target) {
    const std::size_t* at = index_.find(target);
    return at ? &entries_[*at] : nullptr;
}

const ActionManager::Entry* ActionManager::find(Node* target) const {
    const std::size_t* at = index_.find(target);
    return at ? &entries_[*at] : nullptr;
}

std::size_t ActionManager::findOrCreate(Node* target, bool paused) {
    if (const std::size_t* at = index_.find(target)) return *at;
    std::size_t index = entries_.size();
    entries_.emplace_back();
    objects_.emplace_back();
    entries_.back().target = target;
    entries_.back().paused = paused;
    index_.set(target, index);
    return index;
}

void ActionManager::queueSweep(std::size_t entryIndex) {
    Entry& entry = entries_[entryIndex];
    if (entry.queued) return;
    entry.queued = true;
    sweepQueue_.push_back(entryIndex);
}

void ActionManager::dropEntry(std::size_t entryIndex) {
    Entry& entry = entries_[entryIndex];
    index_.erase(entry.target);
    entry.target = nullptr;
    entry.paused = false;
    refreshFastPath(entryIndex);
    ++droppedEntries_;
}

void ActionManager::removeSlot(std::size_t entryIndex, std::size_t slot) {
    settle(entryIndex);  // while every slot still holds its action
    Ptr<Action> hold = std::move(objects_[entryIndex].actions.at(slot));
    refreshFastPath(entryIndex);
    queueSweep(entryIndex);
    // stop() may run code that adds actions (and so moves the entries): nothing is referenced across it.
    hold->stop();
    // Outside an update the action may go at once; inside one, it may be the one stepping right now.
    if (updating_) retired_.push_back(std::move(hold));
}

// ---- calls that name a target ----

bool ActionManager::addAction(Ptr<Action> action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: %s is null", action ? "the target" : "the action");
        return false;
    }
    if (action->getTarget()) {
        log("ActionManager::addAction: the action already runs on a node");
        return false;
    }
    settleTarget(target);
    std::size_t index = findOrCreate(target, paused);
    action->startWithTarget(target);
    action->managerEntry_ = std::uint32_t(index);
    objects_[index].actions.push(std::move(action));
    refreshFastPath(index);
    return true;
}

bool ActionManager::restartAction(Ptr<Action> action, Node* target, bool paused) {
    if (!action || !target || action->getOriginalTarget() != target || !action->getTarget())
        return addAction(std::move(action), target, paused);
    auto slotOf = [this, target](Action* wanted, std::size_t* index, std::size_t* slot) {
        // The target's entry where the action last saw it, else (the entries moved at a sweep) looked up.
        std::size_t at = wanted->managerEntry_;
        if (!(at < entries_.size() && entries_[at].target == target)) {
            const std::size_t* found = index_.find(target);
            if (!found) return false;
            at = *found;
            wanted->managerEntry_ = std::uint32_t(at);
        }
        const Slots& slots = objects_[at].actions;
        for (std::size_t j = 0; j < slots.size(); ++j) {
            if (slots.get(j) == wanted) {
                *index = at;
                *slot = j;
                return true;
            }
        }
        return false;
    };
    std::size_t index = 0, slot = 0;
    if (!slotOf(action.get(), &index, &slot)) return addAction(std::move(action), target, paused);
    // The same action on the same target: its step kind stays what it was (type tests cost more than the
    // restart itself).
    const std::uint8_t kind = objects_[index].actions.kind(slot);
    if (kind != Slots::kNotSealed && kind != kStepPlain) {
        // Sealed: stopping and starting it run only this module's code, so nothing else in the entry
        // changes and the other actions' records stay; only its own is brought up to date first.
        if (slot < kRecordSlots) {
            FlatActionRecord& record = recordOf(index, slot);
            // A hit flash, restarted on every hit: written straight into its objects, and its next step
            // taken from the record (the child at hand stays the one the record settles into).
            if (record.live() && kind == kStepSequence &&
                ActionStepper::restartSequenceInRecord(record, static_cast<Sequence*>(action.get()), target))
                return true;
            settleSlot(index, slot);
        }
        action->stop();
        action->startWithTarget(target);
        if (slot == 0) objects_[index].leaf = nullptr;  // found again by the next step
        return true;
    }
    settleTarget(target);
    // stop() may run code that moves the entries or removes the action: look again after it.
    action->stop();
    if (!slotOf(action.get(), &index, &slot)) return addAction(std::move(action), target, paused);
    action->startWithTarget(target);
    refreshFastPath(index);
    return true;
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    const std::size_t* at = index_.find(action->getOriginalTarget());
    if (!at) return;
    settle(*at);
    const std::size_t index = *at;
    const Slots& slots = objects_[index].actions;
    for (std::size_t j = 0; j < slots.size(); ++j) {
        if (slots.get(j) == action) {
            removeSlot(index, j);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    const std::size_t* at = index_.find(target);
    if (!at) return;
    settle(*at);
    const std::size_t index = *at;
    const Slots& slots = objects_[index].actions;
    for (std::size_t j = 0; j < slots.size(); ++j) {
        Action* action = slots.get(j);
        if (action && action->getTag() == tag) {
            removeSlot(index, j);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    const std::size_t* at = index_.find(target);
    if (!at) return;
    const std::size_t index = *at;
    settle(index);
    // The entry goes first (pause state included), so that stop() handlers see the target without actions.
    std::vector<Ptr<Action>> removed;
    Slots& slots = objects_[index].actions;
    for (std::size_t j = 0; j < slots.size(); ++j)
        if (slots.get(j)) removed.push_back(std::move(slots.at(j)));
    dropEntry(index);
    for (auto& action : removed) action->stop();
    if (updating_)
        for (auto& action : removed) retired_.push_back(std::move(action));
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (const Entry& e : entries_)
        if (e.target) targets.push_back(e.target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    // The handle goes to game code: bring it up to date (a record is a cache of the handles' clocks).
    if (const std::size_t* at = index_.find(target)) const_cast<ActionManager*>(this)->settle(*at);
    if (const std::size_t* at = index_.find(target)) {
        const Slots& slots = objects_[*at].actions;
        for (std::size_t j = 0; j < slots.size(); ++j) {
            Action* action = slots.get(j);
            if (action && action->getTag() == tag) return action;
        }
    }
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    const std::size_t* at = index_.find(target);
    return at ? objects_[*at].actions.countRunning() : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (!target) return;
    const std::size_t index = findOrCreate(target, true);
    settle(index);
    entries_[index].paused = true;
    refreshFastPath(index);
}

void ActionManager::resumeTarget(Node* target) {
    const std::size_t* at = index_.find(target);
    if (!at) return;
    settle(*at);
    entries_[*at].paused = false;
    refreshFastPath(*at);
    // A pause state was all it held: it goes with the next sweep.
    if (objects_[*at].actions.countRunning() == 0) queueSweep(*at);
}

bool ActionManager::isTargetPaused(Node* target) const {
    const Entry* entry = find(target);
    return entry && entry->paused;
}

// ---- the frame ----

void ActionManager::refreshFastPath(std::size_t i) {
    Entry& entry = entries_[i];
    EntryObjects& objects = objects_[i];
    const Slots& actions = objects.actions;
    const bool live = entry.target && !entry.paused;
    entry.fastKind = live && actions.get(0) ? actions.soleSealedKind() : Slots::kNotSealed;
    entry.allSealed = live && actions.allSealed();
    objects.sequence = entry.fastKind != Slots::kNotSealed
                           ? ActionStepper::topSequence(entry.fastKind, actions.get(0))
                           : nullptr;
    objects.flat = objects.sequence ? ActionStepper::flatChildren(objects.sequence) : nullptr;
    if (entry.fastKind == Slots::kNotSealed && live && actions.size() == 1) {
        // A travel and then its callback: sealed until the step that reaches the callback.
        objects.sequence = ActionStepper::sealedPrefixSequence(actions.get(0));
        if (objects.sequence) entry.fastKind = Slots::kSealedUntilLast;
        objects.flat = nullptr;  // its last action is not of a flat kind
    }
    objects.leaf = nullptr;  // found by the first step
}

// Every entry but the sealed ones that the frame steps inline: out of line, so that the loop over the
// entries stays small.
void ActionManager::stepEntry(std::size_t i, float dt) {
    Node* target = entries_[i].target;
    if (!target || entries_[i].paused) return;
    settle(i);  // the objects take every step here
    const std::size_t actionCount = objects_[i].actions.size();
    if (actionCount == 0) return;
    // Keep the node alive while its actions step; a node that nobody owns is left alone.
    const bool owned = target->referenceCount() > 0;
    if (owned) target->retain();
    for (std::size_t j = 0; j < actionCount; ++j) {
        // No reference is taken on the action: one removed while it steps waits in retired_.
        Action* action = objects_[i].actions.get(j);
        if (!action) continue;
        const std::uint8_t kind = objects_[i].actions.kind(j);
        if (kind != Slots::kNotSealed) {
            // Runs no game code: nothing to check afterwards.
            if (ActionStepper::stepSealed(kind, action, dt)) removeSlot(i, j);
            continue;
        }
        action->step(dt);
        // The node may have been cleaned up or paused by the step.
        if (entries_[i].target != target) break;
        if (action->isDone() && objects_[i].actions.get(j) == action) removeSlot(i, j);
        if (entries_[i].target != target || entries_[i].paused) break;
    }
    if (owned) target->release();
}

// Slot j of entry i, whose actions are all sealed: from its record when it has one, else through its object.
inline void ActionManager::stepSealedSlot(std::size_t i, std::size_t j, float dt) {
    if (j < kRecordSlots) {
        FlatActionRecord& record = recordOf(i, j);
        if (record.live()) {
            // A picture's records: its animation's quiet stretches, and its flash, mostly holding.
            if (ActionStepper::stepRecord<false, true>(record, entries_[i].target, dt)) return;
            if (record.kind != kRecordQuiet) {
                // The running child finishes: the sequence moves on inside the record.
                Sequence* sequence =
                    ActionStepper::topSequence(objects_[i].actions.kind(j), objects_[i].actions.get(j));
                if (finishInRecord(i, j, sequence, dt)) removeSlot(i, j);
                return;
            }
            if (leaveQuietStretch(i, j, dt)) return;
            settleSlot(i, j);
        }
    }
    Action* action = objects_[i].actions.get(j);
    if (!action) return;
    const std::uint8_t kind = objects_[i].actions.kind(j);
    if (ActionStepper::stepSealed(kind, action, dt))
        removeSlot(i, j);
    else
        loadSlot(i, j, action, kind);
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Entries added during the update (new targets) wait for the next one. The array may grow while an
    // action steps, so every access after a step goes through the index again.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t fastKind = entries_[i].fastKind;
        if (fastKind < Slots::kSealedUntilLast) {
            // Nothing in a sealed step can touch the node, its entry or the action manager.
            Entry& entry = entries_[i];
            if (entry.record.live()) {
                if (ActionStepper::stepRecord<false>(entry.record, entry.target, dt)) continue;
                if (entry.record.kind != kRecordQuiet && objects_[i].sequence) {
                    // The running child finishes: the sequence moves on inside the record.
                    if (finishInRecord(i, 0, objects_[i].sequence, dt)) removeSlot(i, 0);
                    continue;
                }
                if (entry.record.kind == kRecordQuiet && leaveQuietStretch(i, 0, dt)) continue;
                settleFirst(i);  // the objects take the step that the record cannot
            }
            EntryObjects& objects = objects_[i];
            Action* action = objects.actions.get(0);
            const bool done = objects.sequence
                                  ? ActionStepper::stepThroughLeaf(fastKind, action, objects.sequence,
                                                                   objects.leaf, entry.leafKind, dt)
                                  : ActionStepper::stepSealed(fastKind, action, dt);
            if (done)
                removeSlot(i, 0);
            else if (objects.sequence)
                loadFlat(i);
            else
                loadSlot(i, 0, action, fastKind);
            continue;
        }
        if (fastKind == Slots::kSealedUntilLast) {
            Entry& entry = entries_[i];
            if (entry.record.live()) {
                if (ActionStepper::stepRecord<true>(entry.record, entry.target, dt)) continue;
                settleFirst(i);
            }
            EntryObjects& objects = objects_[i];
            if (ActionStepper::staysBeforeLast(objects.sequence, dt)) {
                ActionStepper::stepThroughLeaf(kStepSequence, objects.sequence, objects.sequence,
                                               objects.leaf, entry.leafKind, dt);
                loadFlat(i);
                continue;
            }
            // The step that reaches the last action runs it: the checked path below.
        }
        if (entries_[i].allSealed) {
            // As the frame steps a sole sealed action, for each action, from its record when it has one;
            // a finished one leaves a null slot until the sweep. Two actions (a picture's animation and its
            // flash) are the common case: stepped without the loop.
            const std::size_t actionCount = objects_[i].actions.size();
            if (actionCount == 2) {
                stepSealedSlot(i, 0, dt);
                stepSealedSlot(i, 1, dt);
                continue;
            }
            for (std::size_t j = 0; j < actionCount; ++j) stepSealedSlot(i, j, dt);
            continue;
        }
        if (entries_[i].target) stepEntry(i, dt);  // dropped entries wait for the sweep
    }
    updating_ = false;
    // Releasing may destroy nodes, which unregister here: release from a list nobody else touches (kept
    // between updates, so that its buffer is reused).
    if (!retired_.empty()) {
        releasing_.swap(retired_);
        releasing_.clear();
    }
    sweep();
}

void ActionManager::sweep() {
    for (std::size_t k = 0; k < sweepQueue_.size(); ++k) {
        const std::size_t index = sweepQueue_[k];
        Entry& entry = entries_[index];
        entry.queued = false;
        if (!entry.target) continue;
        settle(index);  // the records follow the slots they were loaded from
        objects_[index].actions.removeNulls();
        refreshFastPath(index);
        if (objects_[index].actions.size() == 0 && !entry.paused) dropEntry(index);
    }
    sweepQueue_.clear();
    // Dropped entries cost the frame a skipped slot each; close the gaps once they are a quarter of the
    // array, so a sweep costs a constant amount per dropped target however many there are.
    if (droppedEntries_ == 0 || droppedEntries_ * 4 < entries_.size()) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].target) continue;
        if (kept != i) {
            entries_[kept] = std::move(entries_[i]);
            objects_[kept] = std::move(objects_[i]);
            index_.set(entries_[kept].target, kept);
        }
        ++kept;
    }
    entries_.resize(kept);
    objects_.resize(kept);
    droppedEntries_ = 0;
}

}  // namespace engine
