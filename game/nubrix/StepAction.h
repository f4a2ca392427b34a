// An interval action that plays a wrapped interval action in N discrete jumps: each time the elapsed time
// passes another D/N (D the inner duration), the inner action advances by D/N at once. At most one jump per
// frame. Its own duration stays 0; it is done when the inner action is done.
#pragma once

#include "engine/scene/ActionInterval.h"

namespace Nubrix {

class StepAction : public engine::ActionInterval {
  public:
    static engine::Ptr<StepAction> create(engine::Ptr<engine::ActionInterval> inner, int steps);
    bool init(engine::Ptr<engine::ActionInterval> inner, int steps);

    engine::Ptr<engine::Action> clone() const override;
    bool isDone() const override;
    void startWithTarget(engine::Node* target) override;
    void step(float dt) override;
    engine::Ptr<engine::Action> reverse() const override;

    engine::ActionInterval* getInner() const { return inner_.get(); }

  private:
    engine::Ptr<engine::ActionInterval> inner_;
    int steps_ = 1;
    int next_ = 1;
    float innerDuration_ = 0;
    float elapsedTime_ = 0;
};

}  // namespace Nubrix
