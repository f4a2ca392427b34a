/*
 * Holds one installed scene factory and a count of requests, and replaces the running scene with
 * whatever the factory builds.
 */
#include "battle/MXBattleExits.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"

namespace {

// A local static is built on first use, so the factory can be installed even during static
// initialisation.
MXBattleExits::SceneFactory& factory() {
    static MXBattleExits::SceneFactory installed;
    return installed;
}

int opened = 0;

}  // namespace

void MXBattleExits::setPrepareScene(SceneFactory made) {
    factory() = std::move(made);
}

void MXBattleExits::openPrepareScene() {
    // Counted before the scene is built, so failed requests count too.
    ++opened;
    engine::Ptr<engine::Scene> scene = factory() ? factory()() : nullptr;
    if (!scene) {
        engine::log("no prepare scene to open");
        return;
    }
    engine::Director::shared().replaceScene(scene);
}

int MXBattleExits::openCount() {
    return opened;
}
