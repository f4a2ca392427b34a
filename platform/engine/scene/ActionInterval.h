// Actions that take time: moves, jumps, scales, rotations, fades, tints, delays, and the composites
// Sequence, Spawn, Repeat and RepeatForever, plus EaseIn / EaseOut.
//
// Timing is defined in Action.h. The composites step their children with the real dt, not with a progress
// value, so leftovers carry over exactly:
//  - Sequence steps its current action; when that finishes, the next one starts in the same step and gets
//    the leftover (instant actions run at once). A Sequence of MoveBy(1) and CallFunc calls the function on
//    the step that completes the move.
//  - Spawn steps all its actions together; it is done when the longest is.
//  - Repeat(action, n) runs the action n times (restarting it each time, so a MoveBy moves n times as far).
//  - RepeatForever restarts its action forever; an action of duration 0 runs once per step.
// The composites step a child whose exact type is one of the built-in actions through that type's own
// functions, without a virtual call per child per frame; any other child (a subclass included) is stepped
// through its virtual step and isDone. A tree made only of built-in actions that set the node's transform
// is sealed: stepping it runs no code from outside this module, so it is stepped without the re-entrancy
// checks that callbacks need (ActionStepper.h).
// "By" actions are relative to the state when they start; "To" actions go to an absolute state.
// Rotation is in degrees, clockwise positive. Jumps are parabolic arcs of the given height.
// FadeIn sets opacity 255 * t and FadeOut 255 * (1 - t) (they start from fully out / fully in).
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/scene/Action.h"

namespace engine {

struct FlatChild;

// Frames shown one at a time along an interval's loops (Animate's): when each frame starts, as a fraction
// of one loop (ascending, the first at 0), and how to show frame i on the target. For the action manager,
// which steps such an interval's frame changes from its record without the interval (QuietSpan::track).
// It belongs to the interval's data and outlives every record of it. find is the interval's own choice
// of frame, so both make the same one.
struct FrameTrack {
    const float* starts = nullptr;
    std::uint32_t count = 0;
    void (*show)(const FrameTrack& track, Node* target, std::uint32_t frame) = nullptr;

    // The frame shown at loop time scaled (t x loops, t in [0, 1)) by a player that showed current (-1 for
    // none); from and until are the loop time the frame covers, taken a little inside its ends, so that
    // rounding never keeps a frame past the moment these comparisons would leave it.
    int find(float scaled, int current, float& from, float& until) const {
        const int frameCount = int(count);
        // std::floor, exactly, without the library call for the loop times a step gives (0 up to 2^23).
        const float loop = scaled >= 0 && scaled < 8388608.0f ? float(int(scaled)) : std::floor(scaled);
        const float within = scaled - loop;
        // Most steps stay on the frame shown or move to the next: look from there.
        int index = current > 0 && current < frameCount && starts[current] <= within ? current : 0;
        while (index + 1 < frameCount && starts[index + 1] <= within) ++index;
        const float start = loop + starts[index];
        const float end = index + 1 < frameCount ? loop + starts[index + 1] : loop + 1;
        const float margin = 1e-5f * (1 + loop);
        from = start + margin;
        until = end - margin;
        return index;
    }
};

class ActionInterval : public FiniteTimeAction {
    friend struct ActionStepper;

  public:
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    // elapsed += dt, then update(progress).
    void step(float dt) override;
    // Progress of the elapsed time, in [0, 1] (1 once done).
    float progress() const;

  protected:
    bool initWithDuration(float duration);

  public:
    // True, once started, for a built-in interval of another module whose update on that target only sets
    // the target's plain state and runs no game code (Animate on a Sprite that takes frame looks): the
    // action manager then steps it sealed at the top of a node's actions (ActionStepper.h), its update the
    // only virtual call.
    // Asked when the action starts, never per frame; composites never ask. (A virtual, not a field, so
    // that no interval grows.)
    virtual bool hasPlainUpdate() const { return false; }
    // For an interval with a plain update: the stretch over which update(t) changes nothing, as long as
    // t < 1 and from <= t x scale < until. Returns false when there is none to tell (then, or once the
    // update has changed something, the action manager asks again after the next step).
    // track (optional): the interval shows one of a table of frames at a time and tells which (frame), so
    // that the action manager may also make the frame changes itself (FrameTrack).
    struct QuietSpan {
        float scale = 1, from = 0, until = 0;
        const FrameTrack* track = nullptr;
        int frame = -1;
    };
    // The record's frame state written back (see FrameTrack): its elapsed time is written apart. Only
    // for intervals whose quietSpan gives a track.
    virtual void settleFrame(const QuietSpan& span) { (void)span; }
    virtual bool quietSpan(QuietSpan& span) const {
        (void)span;
        return false;
    }
    // update(t), then quietSpan(span), in one call (an override may share their work): what the action
    // manager asks of such an interval when a step leaves its quiet stretch before its end. Returns what
    // quietSpan does.
    virtual bool updateThenQuietSpan(float t, QuietSpan& span) {
        update(t);
        return quietSpan(span);
    }
};

class MoveTo : public ActionInterval {
    friend struct ActionStepper;

  public:
    static Ptr<MoveTo> create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 end_, start_, delta_;
};

class MoveBy : public ActionInterval {
    friend struct ActionStepper;

  public:
    static Ptr<MoveBy> create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Vec2 delta_, start_;
};

class JumpBy : public ActionInterval {
    friend struct ActionStepper;

  public:
    static Ptr<JumpBy> create(float duration, const Vec2& delta, float height, int jumps);
    bool init(float duration, const Vec2& delta, float height, int jumps);
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 delta_, start_;
    float height_ = 0;
    int jumps_ = 1;
};

class JumpTo : public JumpBy {
    friend struct ActionStepper;

  public:
    static Ptr<JumpTo> create(float duration, const Vec2& position, float height, int jumps);
    bool init(float duration, const Vec2& position, float height, int jumps);
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

  private:
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
    friend struct ActionStepper;

  public:
    static Ptr<ScaleTo> create(float duration, float scale);
    static Ptr<ScaleTo> create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float endX_ = 1, endY_ = 1, startX_ = 1, startY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

// Multiplies the scale at start by the factor.
class ScaleBy : public ScaleTo {
  public:
    static Ptr<ScaleBy> create(float duration, float scale);
    static Ptr<ScaleBy> create(float duration, float scaleX, float scaleY);
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;  // null when a factor is 0
    void startWithTarget(Node* target) override;
};

// Turns the shorter way to the angle.
class RotateTo : public ActionInterval {
    friend struct ActionStepper;

  public:
    static Ptr<RotateTo> create(float duration, float degrees);
    bool init(float duration, float degrees);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float end_ = 0, start_ = 0, delta_ = 0;
};

class RotateBy : public ActionInterval {
    friend struct ActionStepper;

  public:
    static Ptr<RotateBy> create(float duration, float degrees);
    bool init(float duration, float degrees);
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float delta_ = 0, start_ = 0;
};

class FadeIn : public ActionInterval {
  public:
    static Ptr<FadeIn> create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    void update(float t) override;
};

class FadeOut : public ActionInterval {
  public:
    static Ptr<FadeOut> create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    void update(float t) override;
};

// From the opacity at start to the given one.
class FadeTo : public ActionInterval {
    friend struct ActionStepper;

  public:
    static Ptr<FadeTo> create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    uint8_t end_ = 255, start_ = 255;
};

class TintTo : public ActionInterval {
  public:
    static Ptr<TintTo> create(float duration, uint8_t r, uint8_t g, uint8_t b);
    bool init(float duration, uint8_t r, uint8_t g, uint8_t b);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Color3B end_, start_;
};

// Adds the deltas to the colour at start (each channel clamped to 0..255).
class TintBy : public ActionInterval {
  public:
    static Ptr<TintBy> create(float duration, int16_t dr, int16_t dg, int16_t db);
    bool init(float duration, int16_t dr, int16_t dg, int16_t db);
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    Color3B start_;
};

class DelayTime : public ActionInterval {
  public:
    static Ptr<DelayTime> create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
};

class Sequence : public ActionInterval {
    friend struct ActionStepper;

  public:
    // Null when the list is empty or holds a null action.
    static Ptr<Sequence> create(std::initializer_list<Ptr<FiniteTimeAction>> actions);
    static Ptr<Sequence> create(const std::vector<Ptr<FiniteTimeAction>>& actions);
    static Ptr<Sequence> create(Ptr<FiniteTimeAction> first, Ptr<FiniteTimeAction> second);
    bool init(const std::vector<Ptr<FiniteTimeAction>>& actions);
    ~Sequence() override;

    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;  // null when any part cannot be reversed
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    // Advances to progress t (forward only), so that easing can drive a sequence.
    void update(float t) override;

    const std::vector<Ptr<FiniteTimeAction>>& getActions() const { return actions_; }

  private:
    void advance(float dt);

    // What a frame reads comes first (one cache line with the base's fields); the list is read only when
    // the sequence moves on to its next action.
    FiniteTimeAction* running_ = nullptr;  // actions_[current_] once started
    std::uint32_t current_ = 0;
    std::uint32_t count_ = 0;  // actions_.size()
    std::uint8_t runningKind_ = 0;
    bool started_ = false;  // actions_[current_] has been started
    bool sealed_ = false;   // every child is sealed (ActionStepper.h)
    // Not sealed, but every child before the last is, and the last takes no time (a travel, then its
    // callback): a step that ends clearly before the end runs only sealed code (ActionStepper::
    // staysBeforeLast).
    bool sealedUntilLast_ = false;
    float reached_ = 0;  // time handed to the children so far
    std::vector<Ptr<FiniteTimeAction>> actions_;
    std::uint64_t childKinds_ = 0;  // how each child is stepped (four bits each, ActionStepper.h)
    // The children as flat data when every one is a plain move, jump, scale, rotation, delay or fade
    // (ActionStepper::makeFlatChildren), else null: the action manager moves to the next child from it.
    // A child's parameters and duration are taken when the sequence is made, as its duration is.
    FlatChild* flat_ = nullptr;
};

class Spawn : public ActionInterval {
    friend struct ActionStepper;

  public:
    static Ptr<Spawn> create(std::initializer_list<Ptr<FiniteTimeAction>> actions);
    static Ptr<Spawn> create(const std::vector<Ptr<FiniteTimeAction>>& actions);
    bool init(const std::vector<Ptr<FiniteTimeAction>>& actions);

    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;

  private:
    void advance(float dt);

    std::vector<Ptr<FiniteTimeAction>> actions_;
    std::vector<bool> finished_;
    std::uint64_t childKinds_ = 0;  // how each child is stepped (four bits each, ActionStepper.h)
    float reached_ = 0;
    bool sealed_ = false;  // every child is sealed (ActionStepper.h)
};

class Repeat : public ActionInterval {
    friend struct ActionStepper;

  public:
    // Null when the action is null or times is 0.
    static Ptr<Repeat> create(Ptr<FiniteTimeAction> action, unsigned times);
    bool init(Ptr<FiniteTimeAction> action, unsigned times);

    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;

    unsigned getTimes() const { return times_; }
    unsigned getTimesDone() const { return done_; }
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

  private:
    void advance(float dt);

    Ptr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned done_ = 0;
    float reached_ = 0;
    std::uint8_t innerKind_ = 0;  // how the inner action is stepped (ActionStepper.h)
    bool sealed_ = false;         // the inner action is sealed
};

class RepeatForever : public Action {
    friend struct ActionStepper;

  public:
    static Ptr<RepeatForever> create(Ptr<FiniteTimeAction> action);
    bool init(Ptr<FiniteTimeAction> action);

    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

    FiniteTimeAction* getInnerAction() const { return inner_.get(); }
    // Completed runs of the inner action.
    unsigned long getLoops() const { return loops_; }

  private:
    Ptr<FiniteTimeAction> inner_;
    unsigned long loops_ = 0;
    std::uint8_t innerKind_ = 0;  // how the inner action is stepped (ActionStepper.h)
    bool sealed_ = false;         // the inner action is sealed
};

// Eases an interval action: progress t becomes t^rate (EaseIn) or t^(1/rate) (EaseOut).
class EaseIn : public ActionInterval {
    friend struct ActionStepper;

  public:
    static Ptr<EaseIn> create(Ptr<ActionInterval> action, float rate);
    bool init(Ptr<ActionInterval> action, float rate);
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  protected:
    Ptr<ActionInterval> inner_;
    float rate_ = 2;
    bool sealed_ = false;  // the inner action is sealed
};

class EaseOut : public EaseIn {
  public:
    static Ptr<EaseOut> create(Ptr<ActionInterval> action, float rate);
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    void update(float t) override;
};

}  // namespace engine
