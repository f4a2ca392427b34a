// The engine's sample scene (`--start sample`): one of everything the renderer draws, so a screenshot
// shows at a glance whether drawing works: sprites from an atlas (one stored rotated), a rotating and
// tinted sprite, a clipped bar, labels in Thai and Vietnamese (one with a shadow), a menu whose button
// changes a label, an armature, an edit box and a gradient background.
//
// The atlas is painted in code and registered in the sprite frame cache under "sample_*.png" names, so the
// sample needs no resource build; fonts are the game's, with the system copies as a fall-back.
#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engine {
class Label;
}

namespace desktop {

class SampleLayer : public engine::Layer {
  public:
    static engine::Ptr<engine::Scene> scene();
    bool init() override;

    engine::Label* tapsLabel() const { return taps_; }
    int taps() const { return tapCount_; }

  private:
    engine::Label* taps_ = nullptr;
    int tapCount_ = 0;
};

// Paints the sample atlas and registers its frames (again only when they are missing).
void loadSampleAtlas();

}  // namespace desktop
