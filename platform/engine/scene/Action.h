// The base of everything a node can run over time: Action, FiniteTimeAction and Speed.
//
// Timing, the same for every action:
//  - An action's elapsed time is the sum of the dt of every step since it was started (runAction), so the
//    first step after runAction already counts. An action of duration d reaches its end state on the first
//    step where elapsed >= d (with a tolerance of kTimeEpsilon, so 60 steps of 1/60 s finish a 1 s action
//    on the 60th step), and the action manager removes it in that same step.
//  - update(t) sets the state at progress t in [0, 1]; the last update of a finished action is exactly 1.
//  - The time an action has run past its end (elapsed - duration) is its leftover; composites hand it to
//    the next action within the same step (see Sequence, Repeat).
//  - Instant actions (duration 0) do their work on their first step.
//
// clone() gives a fresh, unstarted copy (the same parameters); reverse() gives the action that undoes this
// one when that means something (MoveBy, ScaleBy, RotateBy, Show/Hide, sequences of reversible actions...),
// and null otherwise. An action runs on one node at a time: running one that is already running is refused.
// Actions hold their target without owning it; the action manager keeps the target alive while it steps.
//
// Actions are allocated from the block pool (BlockPool.h): the ones a frame steps sit together in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/scene/BlockPool.h"

namespace engine {

class Node;
struct ActionStepper;

constexpr float kTimeEpsilon = 1e-5f;

class Action : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    static void* operator new(std::size_t size) { return block_pool::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { block_pool::release(block, size); }

    virtual Ptr<Action> clone() const = 0;
    virtual Ptr<Action> reverse() const { return nullptr; }

    virtual bool isDone() const { return true; }
    // Called by the action manager before the first step. Resets the action's time.
    virtual void startWithTarget(Node* target);
    // Called when the action finishes or is removed; the action forgets its target.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Sets the state at progress t (0 = start, 1 = end).
    virtual void update(float t) {}

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Action() = default;
    friend struct ActionStepper;

    // While the action manager steps a running action as a flat record (ActionManager.h), the action's
    // clocks are brought up to date here before a getter reads them.
    void settleRecord() const;

    // The tag first: it fills the gap after the reference count, so the fields a step reads share a line.
    int tag_ = kInvalidTag;
    // Where the action manager last found the action's target (its entry): a hint that it checks before
    // use, so that a restart (a hit flash's) finds the entry without a look-up. In the padding before
    // target_: no action grows for it.
    std::uint32_t managerEntry_ = 0;
    friend class ActionManager;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
};

// An action with a duration (0 for instant actions).
class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    // Negative and NaN durations are taken as 0 (a NaN one would never finish and would step NaN values).
    void setDuration(float duration) { duration_ = duration > 0 ? duration : 0; }
    // Seconds stepped since start.
    float getElapsed() const {
        settleRecord();
        return elapsed_;
    }
    // Seconds stepped past the end (0 while running).
    float getLeftover() const {
        settleRecord();
        return elapsed_ > duration_ ? elapsed_ - duration_ : 0;
    }

    // clone() / reverse() typed for composites.
    Ptr<FiniteTimeAction> cloneFinite() const;
    Ptr<FiniteTimeAction> reverseFinite() const;

  protected:
    friend struct ActionStepper;
    float duration_ = 0;
    float elapsed_ = 0;
};

class ActionInterval;

// Runs an interval action faster or slower (speed 2 = twice as fast). Never done while the inner one runs.
class Speed : public Action {
  public:
    static Ptr<Speed> create(Ptr<ActionInterval> action, float speed);
    bool init(Ptr<ActionInterval> action, float speed);

    float getSpeed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    ActionInterval* getInnerAction() const { return inner_.get(); }

    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

  private:
    Ptr<ActionInterval> inner_;
    float speed_ = 1;
};

}  // namespace engine
