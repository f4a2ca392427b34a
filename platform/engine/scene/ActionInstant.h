// Actions of duration 0 that do their one thing on their first step: calls, show / hide, place, remove.
//
// In a Sequence they run in the step in which the action before them finishes (Action.h has the timing).
#pragma once

#include <functional>

#include "engine/core/Geometry.h"
#include "engine/scene/Action.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
  public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    // The first step calls update(1) once; later steps only count time.
    void step(float dt) override;

  private:
    bool done_ = false;
};

class Show : public ActionInstant {
  public:
    static Ptr<Show> create();
    bool init() { return true; }
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
  public:
    static Ptr<Hide> create();
    bool init() { return true; }
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
  public:
    static Ptr<ToggleVisibility> create();
    bool init() { return true; }
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    void update(float t) override;
};

class Place : public ActionInstant {
  public:
    static Ptr<Place> create(const Vec2& position);
    bool init(const Vec2& position) {
        position_ = position;
        return true;
    }
    Ptr<Action> clone() const override;
    void update(float t) override;

  private:
    Vec2 position_;
};

// Removes the target from its parent (with cleanup by default, which also stops the target's actions).
class RemoveSelf : public ActionInstant {
  public:
    static Ptr<RemoveSelf> create(bool cleanup = true);
    bool init(bool cleanup) {
        cleanup_ = cleanup;
        return true;
    }
    Ptr<Action> clone() const override;
    void update(float t) override;

  private:
    bool cleanup_ = true;
};

// Calls a function. Null when the function is empty.
class CallFunc : public ActionInstant {
  public:
    static Ptr<CallFunc> create(std::function<void()> function);
    bool init(std::function<void()> function);
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;  // the same call
    void update(float t) override;

  private:
    std::function<void()> function_;
};

// Calls a function with the target node. Null when the function is empty.
class CallFuncN : public ActionInstant {
  public:
    static Ptr<CallFuncN> create(std::function<void(Node*)> function);
    bool init(std::function<void(Node*)> function);
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    void update(float t) override;

  private:
    std::function<void(Node*)> function_;
};

}  // namespace engine
