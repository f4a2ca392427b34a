/*
 * Connects screen names to the code that builds them: registerAll hands SceneFlow one small
 * function per screen, and a scene is made only when its function is called. The battle's way back
 * to the prepare scene goes through SceneFlow::make, so it uses the same factory as the menus.
 */
#include "scenes/GameScenes.h"

#include "app/SceneFlow.h"
#include "battle/MXBattleExits.h"
#include "scenes/CollectionScene.h"
#include "scenes/HelpScene.h"
#include "scenes/InfoScene.h"
#include "scenes/LeaderboardScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/PrepareScene.h"
#include "scenes/SettingScene.h"
#include "scenes/ShopScene.h"

void GameScenes::registerAll() {
    SceneFlow::setFactory(SceneFlow::kMenu, [] { return MainMenuScene::scene(); });
    SceneFlow::setFactory(SceneFlow::kPrepare, [] { return PrepareScene::scene(); });
    SceneFlow::setFactory(SceneFlow::kSettings, [] { return SettingScene::scene(); });
    SceneFlow::setFactory(SceneFlow::kInfo, [] { return InfoScene::scene(); });
    SceneFlow::setFactory(SceneFlow::kCollection, [] { return CollectionScene::scene(); });
    SceneFlow::setFactory(SceneFlow::kShop, [] { return ShopScene::scene(); });
    SceneFlow::setFactory(SceneFlow::kLeaderboard, [] { return LeaderboardScene::scene(); });
    SceneFlow::setFactory(SceneFlow::kHelp, [] { return HelpScene::scene(); });
    // Each screen adds its line here as it lands.
    MXBattleExits::setPrepareScene([] { return SceneFlow::make(SceneFlow::kPrepare); });
}

std::vector<std::string> GameScenes::picturesShownFirst(const std::string& screen) {
    // The menu is the one screen that lists pictures here; another name, known or not, gives an
    // empty list.
    if (screen == SceneFlow::kMenu) return MainMenuScene::picturesShownFirst();
    return {};
}
