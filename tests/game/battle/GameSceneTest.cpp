#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "battle/GameScene.h"
#include "battle/MXEnemy.h"
#include "battle/MXEnemyLayer.h"
#include "battle/MXPanelLayer.h"
#include "battle/MXPauseMenuLayer.h"
#include "battle/MXResultLayer.h"
#include "battle/MXTutorialLayer.h"
#include "engine/scene/Scene.h"
#include "state/GameManager.h"
#include "state/MXCharacter.h"
#include "state/MXShootAction.h"

namespace {

class Battle : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        GameManager::getInstance()->setTutorialShown(true);
        GameScene::testF = 0;
    }
    // A battle entered and stepped once (the first wave's banner is playing).
    GameScene* enter() {
        engine::Ptr<engine::Scene> scene = GameScene::scene();
        EXPECT_TRUE(scene);
        engine::Director::shared().runWithScene(scene);
        engine::Director::shared().step(1.0f / 60);
        return dynamic_cast<GameScene*>(scene->getChildren().front().get());
    }
    GameScene* running() {
        GameScene* battle = enter();
        step(1.2f);
        EXPECT_EQ(battle->getState(), BattleState::Running);
        return battle;
    }
    // An enemy of record "01" with the given score and damage, placed on the field at x.
    MXEnemy* enemyAt(GameScene* battle, float x, int score = 10, int damage = 1, int hp = 1) {
        engine::Ptr<EnemyData> data(new EnemyData());
        data->id = "test";
        data->img = "01";
        data->pathId = "01";
        data->hp = hp;
        data->score = score;
        data->damage = damage;
        engine::Ptr<MXEnemy> enemy = MXEnemy::create(data);
        EXPECT_TRUE(enemy);
        enemy->setPosition(x, 150);
        battle->getEnemyLayer()->addChild(enemy);
        records.push_back(data);
        return enemy.get();
    }
    static void touch(float x, float y, int fingers = 1) {
        std::vector<engine::TouchPoint> points;
        for (int i = 0; i < fingers; ++i) points.push_back({i + 1, engine::Vec2(x, y)});
        engine::Director::shared().getTouchDispatcher().touchesBegan(points);
        engine::Director::shared().getTouchDispatcher().touchesEnded(points);
    }
    std::vector<engine::Ptr<EnemyData>> records;
};

TEST_F(Battle, TouchesFireOnlyWhileRunningOneShotPerEventInsideTheField) {
    GameScene* battle = enter();
    ASSERT_EQ(battle->getState(), BattleState::Ready);
    touch(500, 300);
    EXPECT_EQ(battle->getShotLayer()->getChildrenCount(), 0u) << "no shot during the banner";
    EXPECT_TRUE(battle->getCharacter()->isSkillReady()) << "and no cooldown spent";

    step(1.2f);
    ASSERT_EQ(battle->getState(), BattleState::Running);
    touch(-20, 300);
    touch(500, 2000);
    EXPECT_EQ(battle->getShotLayer()->getChildrenCount(), 0u) << "touches outside the battlefield";
    touch(500, 300, 100);
    EXPECT_EQ(battle->getShotLayer()->getChildrenCount(), 1u) << "a hundred fingers in one event fire once";
    EXPECT_FALSE(battle->getCharacter()->isSkillReady());
    touch(520, 300);
    EXPECT_EQ(battle->getShotLayer()->getChildrenCount(), 1u) << "cooling down";

    battle->onPause();
    step(2);
    touch(500, 300);
    EXPECT_EQ(battle->getCharacter()->getShotCount(), 1) << "nothing while paused";
}

TEST_F(Battle, TheBackKeyPausesAndResumesOnlyWhileRunningOrPaused) {
    GameScene* battle = enter();
    EXPECT_TRUE(engine::Director::shared().dispatchKeyBack()) << "the battle takes the back key";
    EXPECT_EQ(battle->getState(), BattleState::Ready) << "the banner is not paused";
    step(1.2f);
    battle->keyBackClicked();
    EXPECT_EQ(battle->getState(), BattleState::Paused);
    EXPECT_TRUE(battle->getPauseMenuLayer()->isVisible());
    EXPECT_FALSE(battle->getPanelLayer()->isEnable());
    battle->keyBackClicked();
    EXPECT_EQ(battle->getState(), BattleState::Running);
    EXPECT_FALSE(battle->getPauseMenuLayer()->isVisible());
    EXPECT_TRUE(battle->getPanelLayer()->isEnable());

    battle->getCharacter()->setHpRemain(1);
    battle->didAttacked(enemyAt(battle, 90, 10, 5));
    ASSERT_EQ(battle->getState(), BattleState::Over);
    battle->keyBackClicked();
    EXPECT_EQ(battle->getState(), BattleState::Over) << "nothing after the hero fell";
}

TEST_F(Battle, KillsScoreAndHalfTheScoreAsTruncatedExperienceAndChargeTheSuperSkill) {
    GameScene* battle = running();
    struct Kill {
        int score, totalScore, totalExp;
    };
    const Kill kills[] = {{15, 15, 7}, {15, 30, 14}, {10, 40, 19}, {1, 41, 19}};
    int charged = 0;
    for (const Kill& k : kills) {
        battle->enemyDidDistoried(enemyAt(battle, 600, k.score));
        ++charged;
        EXPECT_EQ(battle->getScore(), k.totalScore);
        EXPECT_EQ(battle->getExp(), k.totalExp);
        EXPECT_EQ(battle->getPanelLayer()->getCharge(), charged);
    }
}

TEST_F(Battle, AnArrivalCostsItsDamageAndTheHeroFallingEndsInTheResult) {
    GameScene* battle = running();
    MXCharacter* hero = battle->getCharacter();
    const int max = hero->getHpMax();
    battle->didAttacked(enemyAt(battle, 90, 10, 3));
    EXPECT_EQ(hero->getHpRemain(), max - 3);
    EXPECT_EQ(battle->getState(), BattleState::Running);
    battle->didAttacked(enemyAt(battle, 90, 10, max - 3));
    EXPECT_EQ(hero->getHpRemain(), 0) << "exactly 0 ends the battle";
    EXPECT_EQ(battle->getState(), BattleState::Over);
    step(1.4f);
    EXPECT_FALSE(battle->isResultShown());
    step(0.2f);
    EXPECT_TRUE(battle->isResultShown());
    EXPECT_FALSE(battle->getPanelLayer()->isVisible());
}

TEST_F(Battle, TheHealthItemRestoresTheMaximumOnceAndTheSuperItemReleasesWithoutTheCharge) {
    ItemData* health = GameData::sharedGameData()->getItemDataWithKey("01");
    ItemData* super = GameData::sharedGameData()->getItemDataWithKey("02");
    ASSERT_TRUE(health && super);
    GameManager::getInstance()->setItemsSelected({health, super});
    GameScene* battle = running();
    ASSERT_EQ(battle->getItemMenu()->getChildrenCount(), 2u);
    auto* healthIcon = dynamic_cast<engine::MenuItem*>(battle->getItemMenu()->getChildren()[0].get());
    auto* superIcon = dynamic_cast<engine::MenuItem*>(battle->getItemMenu()->getChildren()[1].get());
    MXCharacter* hero = battle->getCharacter();
    hero->setHpRemain(1);
    battle->onItemClick(healthIcon);
    EXPECT_EQ(hero->getHpRemain(), hero->getHpMax());
    EXPECT_FALSE(healthIcon->isEnabled());
    EXPECT_FALSE(healthIcon->isVisible());

    battle->getPanelLayer()->chargeup(3);
    MXEnemy* weak = enemyAt(battle, 700);
    battle->onItemClick(superIcon);
    EXPECT_EQ(battle->getState(), BattleState::Paused) << "while the super skill plays";
    EXPECT_EQ(weak->getParent(), nullptr) << "the super skill struck";
    EXPECT_EQ(battle->getPanelLayer()->getCharge(), 4) << "the item leaves the charge alone (3 + the kill)";
    step(2.0f);
    EXPECT_EQ(battle->getState(), BattleState::Running) << "the animation's end resumes";
}

TEST_F(Battle, ASuperSkillAfterTheHeroFellDoesNotBringTheBattleBack) {
    GameScene* battle = running();
    battle->getCharacter()->setHpRemain(1);
    battle->didAttacked(enemyAt(battle, 90, 10, 1));
    ASSERT_EQ(battle->getState(), BattleState::Over);
    battle->getPanelLayer()->setEnable(true);
    battle->getPanelLayer()->onSuperSkill(nullptr);
    step(2.0f);
    EXPECT_EQ(battle->getState(), BattleState::Over);
    EXPECT_TRUE(battle->isResultShown());
    touch(500, 300);
    EXPECT_EQ(battle->getShotLayer()->getChildrenCount(), 0u);
}

TEST_F(Battle, WavesTakeTheStagesInACycle) {
    GameScene* battle = running();
    const int stages = GameData::sharedGameData()->getStagesCount();
    ASSERT_EQ(stages, 10);
    struct Case {
        int waveBefore;
        const char* stage;
    };
    const Case cases[] = {{1, "02"}, {4, "05"}, {9, "10"}, {10, "01"}, {14, "05"}, {20, "01"}};
    for (const Case& c : cases) {
        battle->setWave(c.waveBefore);
        battle->checkNext();
        EXPECT_EQ(battle->getWave(), c.waveBefore + 1);
        ASSERT_TRUE(battle->getStageData());
        EXPECT_EQ(battle->getStageData()->id, c.stage) << "after wave " << c.waveBefore;
        EXPECT_FALSE(battle->getIsGameEnd());
    }
}

TEST_F(Battle, AWaveStartsEveryGenerateRateAndTheTimerCarriesItsRemainder) {
    GameScene* battle = running();
    StageData* stage = battle->getStageData();
    ASSERT_EQ(stage->id, "01");
    const int total = stage->totalEnemies;
    EXPECT_EQ(battle->getEnemiesToGenerate(), total);
    GameScene::testF = 0;
    step(stage->generateRate + 0.05f);
    EXPECT_EQ(battle->getEnemiesToGenerate(), total - 1);
    EXPECT_EQ(battle->getEnemyLayer()->getEnemiesCount(), 1);
    EXPECT_NEAR(GameScene::testF, 0.05f, 0.02f) << "what is left of the tick stays in the timer";
}

TEST_F(Battle, TheStickerCountRisesByOneBelowTheWaveAndStopsAt18) {
    struct Case {
        int unlocked, wave, after;
    };
    const Case cases[] = {{0, 1, 1}, {3, 3, 3}, {3, 7, 4}, {17, 30, 18}, {18, 19, 18}};
    for (const Case& c : cases) {
        engine::SettingsStore::shared().setInt("MXCollectionItemUnlockedCount", c.unlocked);
        GameScene* battle = running();
        battle->setWave(c.wave);
        battle->onResult();
        EXPECT_EQ(MXGameConfig::getCollectionUnlocked(), c.after) << c.unlocked << " at wave " << c.wave;
    }
}

TEST_F(Battle, TheResultStoresABetterScoreAsTheRecordOnly) {
    engine::SettingsStore::shared().setInt("MXGameRecordKey", 40);
    GameScene* battle = running();
    battle->enemyDidDistoried(enemyAt(battle, 600, 40));
    battle->onResult();
    EXPECT_EQ(MXGameConfig::getRecord(), 40) << "equal is no new record";
    battle = running();
    battle->enemyDidDistoried(enemyAt(battle, 600, 41));
    battle->onResult();
    EXPECT_EQ(MXGameConfig::getRecord(), 41);
}

TEST_F(Battle, TheFirstBattleOfARunShowsTheTutorialAndTwoTapsStartTheFirstWave) {
    GameManager::getInstance()->setTutorialShown(false);
    GameScene* battle = enter();
    EXPECT_EQ(battle->getState(), BattleState::Init);
    MXTutorialLayer* tutorial = nullptr;
    for (const engine::Ptr<engine::Node>& child : battle->getChildren())
        if (auto* t = dynamic_cast<MXTutorialLayer*>(child.get())) tutorial = t;
    ASSERT_TRUE(tutorial);
    battle->keyBackClicked();
    EXPECT_EQ(battle->getState(), BattleState::Init) << "the back key does nothing during the tutorial";
    tutorial->next();
    EXPECT_EQ(battle->getState(), BattleState::Init);
    tutorial->next();
    EXPECT_EQ(battle->getState(), BattleState::Ready);
    EXPECT_TRUE(GameManager::getInstance()->isTutorialShown());
    GameScene* second = enter();
    EXPECT_EQ(second->getState(), BattleState::Ready) << "the second battle of the run starts at once";
}

}  // namespace

namespace {

TEST_F(Battle, ASuperSkillDuringTheBannerHoldsTheBattleUntilItsAnimationEnds) {
    GameScene* battle = enter();
    ASSERT_EQ(battle->getState(), BattleState::Ready);
    battle->getPanelLayer()->onSuperSkill(nullptr);
    EXPECT_EQ(battle->getState(), BattleState::Paused);
    step(1.2f);
    EXPECT_EQ(battle->getState(), BattleState::Paused) << "the banner ended while the super skill played";
    step(1.0f);
    EXPECT_EQ(battle->getState(), BattleState::Running);
    EXPECT_TRUE(battle->getPanelLayer()->isEnable());
}

TEST_F(Battle, PauseFreezesTheWaveAndResumeGoesOnWhereItStopped) {
    GameScene* battle = running();
    GameScene::testF = 0;
    const int before = battle->getEnemiesToGenerate();
    battle->onPause();
    step(10);
    EXPECT_EQ(battle->getEnemiesToGenerate(), before) << "nothing is generated while paused";
    battle->onPauseMenu(battle->getPauseMenuLayer()->getButton(MXPauseMenuLayer::kResumeTag));
    EXPECT_EQ(battle->getState(), BattleState::Running);
    step(battle->getStageData()->generateRate + 0.05f);
    EXPECT_EQ(battle->getEnemiesToGenerate(), before - 1);
}

}  // namespace
