/*
 * Takes one of each stocked item out of the saved counts, hands the matching records to
 * GameManager and builds a battle scene that reads them.
 */
#include "battle/BattleLauncher.h"

#include "battle/GameScene.h"
#include "data/GameData.h"
#include "engine/core/Log.h"
#include "state/GameManager.h"
#include "state/MXGameConfig.h"

namespace BattleLauncher {

engine::Ptr<engine::Scene> startBattle() {
    GameManager::ItemList chosen;
    for (const char* id : {"01", "02"}) {
        ItemData* item = GameData::sharedGameData()->getItemDataWithKey(id);
        if (!item) {
            engine::log("battle: the data has no item \"%s\"", id);
            continue;
        }
        const int stock = MXGameConfig::getItemCount(id);
        if (stock <= 0) continue;
        MXGameConfig::setItemCount(id, stock - 1);
        chosen.push_back(item);
    }
    // This must come before GameScene::scene(), because GameScene::init reads the selection while
    // the scene is being built.
    GameManager::getInstance()->setItemsSelected(chosen);
    return GameScene::scene();
}

}  // namespace BattleLauncher
