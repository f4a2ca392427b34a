/*
 * Plays short stretches of a real battle scene and checks what the player sees: sparks, bursts,
 * rising points, the cooldown cue, enemies halting and the boss standing on its bar. Each test
 * gets a battle from running(), adds hand-made enemies or a boss, acts by touch or a direct call,
 * steps the time and then looks at the nodes. Effect nodes stay in the layer when idle, so an
 * effect counts as visible by its scale and not by its presence.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SceneFixture.h"
#include "battle/GameScene.h"
#include "battle/MXBattleEffects.h"
#include "battle/MXBoss.h"
#include "battle/MXBossHpBar.h"
#include "battle/MXEnemy.h"
#include "battle/MXEnemyLayer.h"
#include "battle/MXPanelLayer.h"
#include "engine/scene/Scene.h"
#include "state/GameManager.h"
#include "state/MXCharacter.h"

namespace {

class Feedback : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Marked as shown because running() expects the battle to be under way after its 1.3 s,
        // with no tutorial in between.
        GameManager::getInstance()->setTutorialShown(true);
        GameScene::testF = 0;
    }
    // Starts a battle and returns it once its state is Running. The battle must be the scene's
    // first child for the cast to find it.
    GameScene* running() {
        engine::Ptr<engine::Scene> scene = GameScene::scene();
        EXPECT_TRUE(scene);
        engine::Director::shared().runWithScene(scene);
        step(1.3f);
        auto* battle = dynamic_cast<GameScene*>(scene->getChildren().front().get());
        EXPECT_EQ(battle->getState(), BattleState::Running);
        return battle;
    }
    MXEnemy* enemyAt(GameScene* battle, float x, float y, int hp, int score = 10) {
        engine::Ptr<EnemyData> data(new EnemyData());
        data->id = "test";
        data->img = "01";
        data->pathId = "01";
        data->hp = hp;
        data->score = score;
        data->damage = 1;
        engine::Ptr<MXEnemy> enemy = MXEnemy::create(data);
        EXPECT_TRUE(enemy);
        enemy->setPosition(x, y);
        battle->getEnemyLayer()->addChild(enemy);
        // Keeps the record alive as long as the fixture, beyond the test body that uses the enemy.
        records.push_back(data);
        return enemy.get();
    }
    // A tap: finger 1 goes down and comes up at the same point, with no game time between.
    static void touch(float x, float y) {
        std::vector<engine::TouchPoint> points = {{1, engine::Vec2(x, y)}};
        engine::Director::shared().getTouchDispatcher().touchesBegan(points);
        engine::Director::shared().getTouchDispatcher().touchesEnded(points);
    }
    // The effect nodes of a kind that are showing (scaled above nothing), and where the first one is.
    template <typename List>
    static int showing(const List& nodes, engine::Vec2* where = nullptr) {
        int n = 0;
        for (const auto& node : nodes) {
            if (node->getScaleX() > 0.01f) {
                // Only the first visible node in list order gives its position; where is left
                // untouched if none shows.
                if (where && n == 0) *where = node->getPosition();
                ++n;
            }
        }
        return n;
    }
    std::vector<engine::Ptr<EnemyData>> records;
};

TEST_F(Feedback, AHitSparksOnTheEnemyAndAKillBurstsWithItsPointsRisingThenAllIsGone) {
    GameScene* battle = running();
    MXBattleEffects* effects = battle->getEffectsLayer();
    ASSERT_TRUE(effects);
    const std::size_t nodes = effects->getChildrenCount();
    MXEnemy* survivor = enemyAt(battle, 600, 300, 50);
    enemyAt(battle, 610, 320, 1, 15);
    // The tap lies midway between the enemies at (600, 300) and (610, 320), so one shot reaches
    // both; 50 hp survives it and 1 hp does not.
    touch(605, 310);
    step(0.05f);
    engine::Vec2 at;
    EXPECT_EQ(showing(effects->getSparks(), &at), 2) << "one spark per enemy hit";
    EXPECT_EQ(showing(effects->getBursts(), &at), 1) << "one burst for the one destroyed";
    // at was overwritten by the second call, so this is the burst's place, that of the destroyed
    // enemy.
    EXPECT_NEAR(at.x, 610, 1);
    EXPECT_NEAR(at.y, 320, 1);
    engine::Vec2 pointsAt;
    ASSERT_EQ(showing(effects->getPoints(), &pointsAt), 1);
    engine::Label* points = nullptr;
    for (const auto& label : effects->getPoints())
        if (label->getScaleX() > 0.01f) points = label.get();
    ASSERT_TRUE(points);
    EXPECT_EQ(points->getString(), "+15") << "the points the enemy gave";
    step(0.3f);
    EXPECT_GT(points->getPositionY(), pointsAt.y + 10) << "the points rise";
    EXPECT_TRUE(survivor->getParent()) << "the survivor is still on the field";

    step(1.0f);
    EXPECT_EQ(showing(effects->getSparks()) + showing(effects->getBursts()) + showing(effects->getPoints()),
              0)
        << "every effect has shrunk away";
    // The count was taken before the first hit, so an equal count means no node was added or
    // removed.
    EXPECT_EQ(effects->getChildrenCount(), nodes) << "effects reuse their nodes";
}

TEST_F(Feedback, MoreKillsThanNodesReuseTheOldestAndABossInItsEntryGivesNoSpark) {
    GameScene* battle = running();
    MXBattleEffects* effects = battle->getEffectsLayer();
    const std::size_t nodes = effects->getChildrenCount();
    // Four more enemies than there are burst nodes, each with 1 hp, so that a single ShootAllBy()
    // destroys them all in the same moment.
    for (int i = 0; i < MXBattleEffects::kBursts + 4; ++i) enemyAt(battle, 300 + 40 * i, 200, 1);
    battle->getEnemyLayer()->ShootAllBy(5);
    step(0.05f);
    EXPECT_EQ(showing(effects->getBursts()), MXBattleEffects::kBursts);
    EXPECT_EQ(showing(effects->getPoints()), MXBattleEffects::kPoints);
    EXPECT_EQ(effects->getChildrenCount(), nodes);
    // Lets the effects of these kills shrink away, or their sparks would be counted in the boss
    // check below.
    step(1.2f);

    engine::Ptr<MXBoss> boss = MXBoss::create(GameData::sharedGameData()->getBossDataWithKey("01"));
    ASSERT_TRUE(boss);
    boss->setPosition(900, 150);
    boss->setup(100);
    // Starts the boss's entry. The hit lands at once and the look comes 0.05 s later, well inside
    // an entry that another test here gives 2.2 s.
    boss->move(nullptr);
    battle->getEnemyLayer()->addChild(boss);
    battle->getEnemyLayer()->ShootAllBy(1);
    step(0.05f);
    EXPECT_EQ(showing(effects->getSparks()), 0) << "the boss took nothing while it entered";
}

TEST_F(Feedback, ATapWhileTheSkillCoolsDownShowsTheCueThereUntilTheSkillIsReady) {
    GameScene* battle = running();
    MXBattleEffects* effects = battle->getEffectsLayer();
    MXCharacter* hero = battle->getCharacter();
    touch(500, 300);
    ASSERT_FALSE(hero->isSkillReady());
    const float remaining = hero->getCooldownRemaining();
    // The next tap comes 0.05 s later, so this much cooldown guarantees that it falls while the
    // skill is not ready.
    ASSERT_GT(remaining, 0.1f);
    step(0.05f);
    EXPECT_LT(effects->getCooling()->getScaleX(), 0.01f) << "a shot that fired shows no cue";

    touch(300, 250);
    step(0.1f);
    EXPECT_GT(effects->getCooling()->getScaleX(), 0.5f);
    EXPECT_EQ(effects->getCooling()->getPosition(), engine::Vec2(300, 250));
    EXPECT_EQ(battle->getShotLayer()->getChildrenCount(), 1u) << "still only the first shot";
    // With the 0.15 s already stepped, this goes past the end of the cooldown.
    step(remaining);
    EXPECT_TRUE(hero->isSkillReady());
    EXPECT_LT(effects->getCooling()->getScaleX(), 0.01f) << "the cue is gone when the skill is ready";
}

TEST_F(Feedback, TheEnemiesStandStillUnderTheResult) {
    GameScene* battle = running();
    MXEnemy* walker = enemyAt(battle, 700, 150, 100);
    walker->setLevel(1);
    walker->move(nullptr);
    step(0.5f);
    // Without this, an enemy that never moved would pass the check for standing still.
    ASSERT_LT(walker->getPositionX(), 700) << "it walks while the battle runs";
    battle->onResult();
    step(0.1f);
    // Measured shortly after the result, then compared after 2 more seconds.
    const engine::Vec2 at = walker->getPosition();
    step(2);
    EXPECT_EQ(walker->getPosition(), at);
}

TEST_F(Feedback, ABossStandsOnTheBossBarNotBehindIt) {
    GameScene* battle = running();
    engine::Ptr<StageData> stage(new StageData());
    // With this type and the entry "01", generateEnemy() has to produce a boss; the cast below
    // makes sure of it.
    stage->type = 1;
    stage->generateRate = 100;
    stage->enemies[0] = {"01", 100};
    battle->getEnemyLayer()->setStageData(stage.get());
    auto* boss = dynamic_cast<MXBoss*>(battle->getEnemyLayer()->generateEnemy(nullptr));
    ASSERT_TRUE(boss);
    step(2.2f);
    ASSERT_TRUE(boss->isAppeared());
    MXBossHpBar* bar = battle->getPanelLayer()->getBossHpBar();
    ASSERT_TRUE(bar->isVisible()) << "the bar shows the boss";
    const float barTop = bar->getBoundingBox().origin.y + bar->getBoundingBox().size.height;
    // The boss's lower edge may lie from 0.5 below the bar's top to 2 above it: for a top at 60,
    // from 59.5 to 62.
    EXPECT_GE(boss->getBoundingBox().origin.y, barTop - 0.5f);
    EXPECT_LE(boss->getBoundingBox().origin.y, barTop + 2) << "and on it, not floating";
    // The layer was handed a plain pointer to a record local to this test, so it is taken back
    // before the record's Ptr goes.
    battle->getEnemyLayer()->setStageData(nullptr);
}

}  // namespace
