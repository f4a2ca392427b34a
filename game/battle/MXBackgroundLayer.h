// MXBackgroundLayer: the battlefield picture and the home at the left edge (battle depth 0). When an enemy
// reaches the home, the home flashes red twice and the battlefield shakes.
//
// The picture is scaled to 1.1 times the window on each axis about the centre, so a shake (at most 5
// points each way) never shows an edge. A missing picture file logs one line and the layer shows without it.
// Main thread only.
#pragma once

#include "engine/nodes/Sprite.h"
#include "engine/scene/Action.h"
#include "engine/scene/Layer.h"

class MXBackgroundLayer : public engine::Layer {
  public:
    static engine::Ptr<MXBackgroundLayer> create();
    bool init() override;

    // Shows "background_%02d.jpg" (n) and the home "takt_V2.png" in front of it, replacing earlier ones.
    void setBackground(int n);
    // Runs a copy of the shake (eight 0.02 s moves, four times: 0.64 s) on the picture; a shake still
    // running is joined by the new one; each ends with the picture back at its place.
    void shake();
    // The home flashes red, white, red, white (0.4 s), and the picture shakes.
    void homeDidAttacked();

    engine::Sprite* getBackground() const { return background.get(); }
    engine::Sprite* getHome() const { return home.get(); }

  private:
    engine::Ptr<engine::Action> shakeAction;
    engine::Ptr<engine::Sprite> background;
    engine::Ptr<engine::Sprite> home;
    engine::Vec2 restPosition;
};
