// BattleLauncher: a battle started without the prepare scene (`--start battle`, for development and checks).
//
// startBattle does what the prepare scene's start button does with the items, with every item chosen:
// each item record ("01" the health pack, "02" the super-skill item) that is in stock is selected and one
// of each is spent, the selection is handed to GameManager, and a new battle scene is built in the same
// call (the hand-over lasts one frame). It does not spend stamina. The battle's exits lead to the prepare
// scene as always.
#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"

namespace BattleLauncher {

engine::Ptr<engine::Scene> startBattle();

}  // namespace BattleLauncher
