// MXBattleExits: where the battle leaves to when the player is done with it: the result's next button and
// the pause menu's confirmed home button both open the prepare scene. The battle layers do not know how that
// scene is built; the screen registry installs the factory at start-up (until the prepare scene exists, it
// opens a new battle instead).
// Main thread only.
#pragma once

#include <functional>

#include "engine/scene/Scene.h"

class MXBattleExits {
  public:
    using SceneFactory = std::function<engine::Ptr<engine::Scene>()>;

    static void setPrepareScene(SceneFactory factory);
    // Replaces the running scene with a new prepare scene; logs "no prepare scene to open" and stays when
    // no factory is installed or it builds nothing.
    static void openPrepareScene();
    // How often openPrepareScene has been asked (for the checks).
    static int openCount();
};
