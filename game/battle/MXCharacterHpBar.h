// MXCharacterHpBar: the hero's hit-point bar of the battle panel: a frame, a fill clipped to the share of
// hit points left, and the "current/max" text.
//
// The fill shows from the bar's left end to current / max of its width. A current below 0 shows as 0; a max
// of 0 or less shows an empty fill (never a division by zero). Does not read the hero: the panel sets the
// numbers.
#pragma once

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

class MXCharacterHpBar : public engine::Sprite {
  public:
    static engine::Ptr<MXCharacterHpBar> create();
    bool init() override;

    void setCurrent(int current);
    void setMax(int max);
    int getCurrent() const { return current; }
    int getMax() const { return max; }
    void updateUI();

    engine::Sprite* getStencil() const { return stencil.get(); }
    engine::Label* getLabel() const { return label.get(); }

  private:
    engine::Ptr<engine::ClippingNode> clipper;
    engine::Ptr<engine::Sprite> stencil;
    engine::Ptr<engine::Label> label;
    int current = 0;
    int max = 0;
};
