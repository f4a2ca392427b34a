// GameScene: the battle screen, a layer alone in its scene. It builds the battle's layers, keeps the battle
// state and tallies, runs the waves (one stage record each, the stages in a cycle), applies enemies that
// reach the home to the hero, turns touches into shots, routes the panel's, the item icons' and the pause
// menu's commands, and at the end builds the result and shows the result layer.
//
// Layers, by depth: background 0, enemies 1, shots 2, effects 3 (hits, kills, the cooldown cue), panel 4
// (the item icons are a menu inside it), pause menu 6, result 6 (when the battle ends), tutorial 7 (first
// battle of a run only). The enemies stand still (paused) under the result.
//
// Order of a battle: building (Init) → entering: the tutorial, or at once the first wave → onReady (Ready:
// the banner) → onStart (Running: one generation tick every generateRate seconds of the frame update) →
// the wave ends at the first tick after its last enemy is gone → checkNext → 1.5 s later the next wave …
// until the hero's hit points reach 0 (Over, the result 1.5 s later) or the stages run out (the "game end"
// banner, then the result).
//
// The generation timer GameScene::testF is process-wide and never reset: what remains of it at the end of
// a wave or a battle carries over to the next.
//
// Input: touches fire shots only while Running, one shot per touch event, and only inside the visible
// battlefield; a touch while the skill cools down shows the cooldown cue where it landed. The back key pauses
// while Running and resumes while Paused, and does nothing otherwise.
// The player's pause holds everything timed in the scene (the wave rest, the banners, the result's delay)
// and outlasts a super skill's animation: only the player's resume ends it.
// Observers and the back key are registered on entering and removed on leaving. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "data/GameRecords.h"
#include "engine/nodes/Menu.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

class MXCharacter;
class MXEnemy;
class MXBoss;
class MXEnemyLayer;
class MXPanelLayer;
class MXBackgroundLayer;
class MXBattleEffects;
class MXPauseMenuLayer;
class MXResult;

enum class BattleState : int { Init = 0, Ready = 1, Paused = 3, Over = 4, Running = 8 };

class GameScene : public engine::Layer {
  public:
    // The shortest generation interval a stage may give; smaller, zero or negative rates are raised to it.
    static constexpr float kMinGenerateRate = 0.1f;

    // The process-wide generation timer (seconds), shared by every battle and never reset.
    static float testF;

    // A new scene holding a new battle layer.
    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<GameScene> create();
    bool init() override;
    ~GameScene() override;

    void setWave(int wave);
    void addItem(ItemData* item);
    void onReady();
    void onStart();
    void checkNext();
    // Shows the wave banner for about 1.08 s, then runs done.
    void slideShow(const std::string& text, std::function<void()> done);
    void updatePanel();
    void didAttacked(MXEnemy* enemy);
    void enemyDidDistoried(MXEnemy* enemy);
    void bossDidAppear(MXBoss* boss);
    void bossHpDidChanged(MXBoss* boss);
    void onPanel(engine::Ref* item);
    void onSuperSkillCompleted(engine::Ref* object);
    void onPauseMenu(engine::Ref* item);
    void onPause();
    void onResume();
    void onItemClick(engine::Ref* icon);
    void onResult();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void touchesBegan(const std::vector<engine::Touch*>& touches) override;
    void keyBackClicked() override;

    // ---- read by tests, the demo and the checks ----
    BattleState getState() const { return state; }
    int getWave() const { return wave; }
    int getScore() const { return score; }
    int getExp() const { return exp; }
    bool getIsGameEnd() const { return isGameEnd; }
    int getEnemiesToGenerate() const { return enemiesToGenerate; }
    StageData* getStageData() const { return stageData; }
    MXCharacter* getCharacter() const { return character.get(); }
    MXEnemyLayer* getEnemyLayer() const { return enemyLayer.get(); }
    MXPanelLayer* getPanelLayer() const { return panelLayer.get(); }
    MXPauseMenuLayer* getPauseMenuLayer() const { return pauseMenuLayer.get(); }
    engine::Layer* getShotLayer() const { return shotLayer.get(); }
    MXBattleEffects* getEffectsLayer() const { return effectsLayer.get(); }
    engine::Menu* getItemMenu() const { return itemMenu.get(); }
    const std::vector<engine::Ptr<ItemData>>& getItems() const { return items; }
    bool isResultShown() const { return resultShown; }

  private:
    float generateRate() const;
    void endAtOnce(const char* why);

    BattleState state = BattleState::Init;
    int wave = 0;
    StageData* stageData = nullptr;  // not owned: GameData keeps every stage for the process
    int enemiesToGenerate = 0;
    int score = 0;
    int exp = 0;
    bool isGameEnd = false;
    bool resultShown = false;
    bool pauseMenuOpen = false;  // paused by the player (pause button, back key), not by the super skill
    bool entered = false;
    engine::Ptr<MXCharacter> character;
    std::vector<engine::Ptr<ItemData>> items;
    engine::Ptr<MXBackgroundLayer> backgroundLayer;
    engine::Ptr<MXEnemyLayer> enemyLayer;
    engine::Ptr<engine::Layer> shotLayer;
    engine::Ptr<MXBattleEffects> effectsLayer;
    engine::Ptr<MXPanelLayer> panelLayer;
    engine::Ptr<MXPauseMenuLayer> pauseMenuLayer;
    engine::Ptr<engine::Menu> itemMenu;
};
