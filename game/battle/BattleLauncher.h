// BattleLauncher: how a battle is started and left while the game has no prepare scene yet.
//
// startBattle does what the prepare scene's start button will do with the items: every item record ("01"
// the health pack, "02" the super-skill item) that is in stock is selected and one of each is spent, the
// selection is handed to GameManager, and a new battle scene is built in the same call (the hand-over lasts
// one frame). It does not spend stamina. Until the prepare scene exists, the battle's exits (MXBattleExits:
// the result's next button, the pause menu's home button) open a new battle through it.
#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"

namespace BattleLauncher {

engine::Ptr<engine::Scene> startBattle();

}  // namespace BattleLauncher
