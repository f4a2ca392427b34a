// The first scene: the studio's logo, then the publisher's, each fading in and out; kEndNotification is
// posted at 4 seconds, when the second has faded out.
#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace Nubrix {

class SplashMenu : public engine::Layer {
  public:
    static constexpr const char* kEndNotification = "SplashMenu_end";

    // A new scene holding a new splash layer (z-order 0, tag 8).
    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<SplashMenu> create();
    bool init() override;

    // Posts kEndNotification; the last step of the second logo's actions.
    void change();
};

}  // namespace Nubrix
