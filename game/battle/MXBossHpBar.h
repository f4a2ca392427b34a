// MXBossHpBar: the boss's hit-point bar at the bottom of the battle panel: a strip, the BOSS caption, a
// frame and a fill that shrinks towards its right end as the boss loses hit points.
//
// The bar hides while current is below 1 and shows otherwise. A max of 0 or less shows a full fill (the
// boss is there, its share is unknown) instead of dividing by zero. Does not read the boss: the panel sets
// the numbers.
#pragma once

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Sprite.h"

class MXBossHpBar : public engine::Sprite {
  public:
    static engine::Ptr<MXBossHpBar> create();
    bool init() override;

    void setCurrent(int current);
    void setMax(int max);
    int getCurrent() const { return current; }
    int getMax() const { return max; }
    void updateUI();

    engine::Sprite* getStencil() const { return stencil.get(); }

  private:
    engine::Ptr<engine::ClippingNode> clipper;
    engine::Ptr<engine::Sprite> stencil;
    int current = 0;
    int max = 0;
};
