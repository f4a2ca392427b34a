/*
 * Drives whole battles through the director, from the first banner to the result, and checks the
 * rules that join the battle's states, score, waves, items and super skill. The fixture enters a
 * scene, carries it past the banner and puts hand-made enemies on the field; the tests then call
 * the battle's handlers directly and step time to see what follows. GameScene::testF, the
 * settings, GameManager and the shared GameData live outside a single battle, so they have to be
 * set before the step that depends on them. Steps that stop just short of a limit and then pass it
 * pin down the delays.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "SceneFixture.h"
#include "battle/GameScene.h"
#include "battle/MXEnemy.h"
#include "battle/MXEnemyLayer.h"
#include "battle/MXPanelLayer.h"
#include "battle/MXPauseMenuLayer.h"
#include "battle/MXResultLayer.h"
#include "battle/MXTutorialLayer.h"
#include "engine/nodes/Label.h"
#include "engine/scene/Scene.h"
#include "state/GameManager.h"
#include "state/MXCharacter.h"
#include "state/MXShootAction.h"
#include "state/Sound.h"

namespace {

// Holds what must outlive a helper call: the records of hand-made enemies, and the shipped tables
// while a test runs on stages of its own.
class Battle : public SceneTest {
  protected:
    // With the tutorial marked as shown, a battle starts in Ready instead of Init. testF is
    // static, so time left in it by one test would shift the enemy ticks of the next.
    void SetUp() override {
        SceneTest::SetUp();
        GameManager::getInstance()->setTutorialShown(true);
        GameScene::testF = 0;
    }
    void TearDown() override {
        engine::Director::shared().resetForTests();
        // shippedData is set only by useStages; when it is null the shared tables were not
        // replaced and there is nothing to put back.
        if (shippedData) GameData::replaceShared(shippedData);
        SceneTest::TearDown();
    }
    // One stage record of the stage table, its enemies all of the shipped walker "01".
    static std::string stage(const char* id, float rate, int total, int type = 0) {
        // With a total of 0 the wave generates nothing, so it can end at the first tick that finds
        // the field empty. The one enemy entry carries the whole weight of 100.
        std::ostringstream xml;
        xml << "<element><id>" << id << "</id><generate_rate>" << rate << "</generate_rate><total_enemies>"
            << total << "</total_enemies><type>" << type
            << "</type><enemies_ids01><id>01</id><probability>100</probability></enemies_ids01></element>";
        return xml.str();
    }
    // The shipped tables with these stages in their place, as the game's data until the test ends.
    void useStages(const std::string& elements) {
        auto read = [](const char* name) {
            std::ifstream in(std::string(ZILVO_BINARY_DIR "/resources/XML/") + name, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            return bytes.str();
        };
        // TableBytes is built from a string's data pointer and size, so the texts stay in named
        // locals until createFromMemory has returned; a temporary string would leave the pointer
        // dangling.
        const std::string paths = read("path.xml"), items = read("items.xml"), heroes = read("character.xml"),
                          skills = read("skills.xml"), enemies = read("enemy_normal.xml"),
                          bosses = read("enemy_boss.xml"), stages = "<root>" + elements + "</root>";
        auto bytes = [](const std::string& text) { return GameData::TableBytes{text.data(), text.size()}; };
        GameData::Tables tables;
        tables.paths = bytes(paths);
        tables.items = bytes(items);
        tables.characters = bytes(heroes);
        tables.skills = bytes(skills);
        tables.enemies = bytes(enemies);
        tables.bosses = bytes(bosses);
        tables.stages = bytes(stages);
        engine::Ptr<GameData> previous = GameData::replaceShared(GameData::createFromMemory(tables));
        // Only the first replaced data is kept. After a second call in the same test, previous
        // would be the test's own tables, and TearDown must bring back the shipped ones.
        if (!shippedData) shippedData = previous;
    }
    // The texts of the banners now crossing the battlefield.
    static std::vector<std::string> banners(GameScene* battle) {
        std::vector<std::string> texts;
        // Only direct children of the battle are looked at, so labels inside the panel or the
        // menus do not count as banners.
        for (const engine::Ptr<engine::Node>& child : battle->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child.get())) texts.push_back(label->getString());
        return texts;
    }
    static MXResultLayer* resultOf(GameScene* battle) {
        for (const engine::Ptr<engine::Node>& child : battle->getChildren())
            if (auto* result = dynamic_cast<MXResultLayer*>(child.get())) return result;
        return nullptr;
    }
    // Steps frames until the wave number changes (at most limit seconds).
    static void untilWaveChanges(GameScene* battle, float limit = 5) {
        const int wave = battle->getWave();
        // The loop ends in the very frame in which the wave changes, so a caller can time what
        // follows from there. It also ends quietly at the limit, so the caller has to check the
        // wave itself.
        for (float t = 0; t < limit && battle->getWave() == wave; t += 1.0f / 60)
            engine::Director::shared().step(1.0f / 60);
    }
    // A battle entered and stepped once (the first wave's banner is playing).
    GameScene* enter() {
        engine::Ptr<engine::Scene> scene = GameScene::scene();
        EXPECT_TRUE(scene);
        engine::Director::shared().runWithScene(scene);
        engine::Director::shared().step(1.0f / 60);
        // The battle is expected to be the scene's first child; the cast gives null if another
        // node stands there. The scene owns the battle, and the caller gets a plain pointer.
        return dynamic_cast<GameScene*>(scene->getChildren().front().get());
    }
    GameScene* running() {
        GameScene* battle = enter();
        // The banner is over within 1.2 s, which takes the state from Ready to Running. Time also
        // passes for the battle here, so tests that count ticks set testF back to 0 afterwards.
        step(1.2f);
        EXPECT_EQ(battle->getState(), BattleState::Running);
        return battle;
    }
    // An enemy of record "01" with the given score and damage, placed on the field at x.
    MXEnemy* enemyAt(GameScene* battle, float x, int score = 10, int damage = 1, int hp = 1) {
        // The record is built by hand so that score, damage and hp are known exactly; picture and
        // path come from the shipped "01".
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
        // The layer's reference keeps the enemy alive once the local Ptr is gone.
        battle->getEnemyLayer()->addChild(enemy);
        // The fixture keeps a reference too, so the record lasts for the whole test however long
        // the enemy uses it.
        records.push_back(data);
        return enemy.get();
    }
    static void touch(float x, float y, int fingers = 1) {
        std::vector<engine::TouchPoint> points;
        // All fingers share one point but have ids of their own, from 1 up, and go out as a single
        // event. That is how a test tells one shot per event from one shot per finger.
        for (int i = 0; i < fingers; ++i) points.push_back({i + 1, engine::Vec2(x, y)});
        engine::Director::shared().getTouchDispatcher().touchesBegan(points);
        engine::Director::shared().getTouchDispatcher().touchesEnded(points);
    }
    std::vector<engine::Ptr<EnemyData>> records;
    engine::Ptr<GameData> shippedData;
};

TEST_F(Battle, TouchesFireOnlyWhileRunningOneShotPerEventInsideTheField) {
    GameScene* battle = enter();
    ASSERT_EQ(battle->getState(), BattleState::Ready);
    touch(500, 300);
    EXPECT_EQ(battle->getShotLayer()->getChildrenCount(), 0u) << "no shot during the banner";
    EXPECT_TRUE(battle->getCharacter()->isSkillReady()) << "and no cooldown spent";

    step(1.2f);
    ASSERT_EQ(battle->getState(), BattleState::Running);
    // One touch lies left of the field and one above it. Neither may use up the cooldown, or the
    // shot expected next would not come.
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
    // The hero's own count is read here: it still holds just the one shot fired before the pause.
    EXPECT_EQ(battle->getCharacter()->getShotCount(), 1) << "nothing while paused";
}

TEST_F(Battle, TheBackKeyPausesAndResumesOnlyWhileRunningOrPaused) {
    GameScene* battle = enter();
    // This press goes through the director to prove that the key reaches the battle and is
    // consumed; the later ones call the handler directly.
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

    // Damage 5 against 1 remaining point: a hit larger than what is left ends the battle just as
    // an exact one does.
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
    // The half is cut off kill by kill, not on the total: 15 gives 7, so two such kills give 14
    // although half of 30 is 15. Then 10 adds 5 for 19, and a score of 1 adds nothing.
    const Kill kills[] = {{15, 15, 7}, {15, 30, 14}, {10, 40, 19}, {1, 41, 19}};
    int charged = 0;
    for (const Kill& k : kills) {
        battle->enemyDidDistoried(enemyAt(battle, 600, k.score));
        // A kill charges by one whatever its score, even the last one, which brings no experience.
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
    // The first hit took 3, so max - 3 more brings the hero to exactly 0.
    battle->didAttacked(enemyAt(battle, 90, 10, max - 3));
    EXPECT_EQ(hero->getHpRemain(), 0) << "exactly 0 ends the battle";
    EXPECT_EQ(battle->getState(), BattleState::Over);
    // The result waits for a delay after the fall: nothing at 1.4 s, shown by 1.6 s.
    step(1.4f);
    EXPECT_FALSE(battle->isResultShown());
    step(0.2f);
    EXPECT_TRUE(battle->isResultShown());
    EXPECT_FALSE(battle->getPanelLayer()->isVisible());
    ASSERT_TRUE(resultOf(battle));
    EXPECT_TRUE(resultOf(battle)->getBanner()->isVisible()) << "the banner closes a lost battle too";
}

TEST_F(Battle, TheHealthItemRestoresTheMaximumOnceAndTheSuperItemReleasesWithoutTheCharge) {
    ItemData* health = GameData::sharedGameData()->getItemDataWithKey("01");
    ItemData* super = GameData::sharedGameData()->getItemDataWithKey("02");
    ASSERT_TRUE(health && super);
    // The selection has to be set before the battle is entered, since the item menu is filled from
    // it. The icons stand in the order of the selection, so child 0 is the health item and child 1
    // the super item.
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

    // The charge starts at 3 so that a release which spent it would show. The weak enemy has 1 hp
    // and falls to the strike, which adds its usual one.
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
    // The panel is enabled by hand so that the skill is not held back by a disabled panel; what is
    // tested is that the end of its animation leaves Over alone.
    battle->getPanelLayer()->setEnable(true);
    battle->getPanelLayer()->onSuperSkill(nullptr);
    // Two seconds cover both the skill's animation and the delay before the result.
    step(2.0f);
    EXPECT_EQ(battle->getState(), BattleState::Over);
    EXPECT_TRUE(battle->isResultShown());
    touch(500, 300);
    EXPECT_EQ(battle->getShotLayer()->getChildrenCount(), 0u);
}

TEST_F(Battle, WavesTakeTheStagesInACycle) {
    GameScene* battle = running();
    const int stages = GameData::sharedGameData()->getStagesCount();
    // The expected ids below hold only for ten stages, so a changed table stops the test here.
    ASSERT_EQ(stages, 10);
    struct Case {
        int waveBefore;
        const char* stage;
    };
    // The stage number is (new wave - 1) % 10 + 1, written with two digits. After wave 9 comes
    // wave 10 with 9 % 10 + 1 = 10; after wave 10 comes wave 11 with 10 % 10 + 1 = 1, so the cycle
    // begins again at "01".
    const Case cases[] = {{1, "02"}, {4, "05"}, {9, "10"}, {10, "01"}, {14, "05"}, {20, "01"}};
    for (const Case& c : cases) {
        battle->setWave(c.waveBefore);
        // checkNext moves on at once, without waiting for the enemies of the current stage.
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
    // Time that ran into the timer during running() would bring the first tick forward.
    GameScene::testF = 0;
    // One long frame (a stall): the part of it past the tick shortens the wait for the next one.
    engine::Director::shared().step(stage->generateRate + 0.5f);
    EXPECT_EQ(battle->getEnemiesToGenerate(), total - 1);
    EXPECT_EQ(battle->getEnemyLayer()->getEnemiesCount(), 1);
    EXPECT_NEAR(GameScene::testF, 0.5f, 1e-4f) << "what is left of the tick stays in the timer";
    // With 0.5 s already in the timer the next tick is due after generateRate - 0.5. This step
    // stops 0.05 s short of it, and the 0.1 s step below passes it. A timer set back to 0 at the
    // tick would still have about 0.45 s to go then.
    step(stage->generateRate - 0.5f - 0.05f);
    EXPECT_EQ(battle->getEnemiesToGenerate(), total - 1);
    step(0.1f);
    EXPECT_EQ(battle->getEnemiesToGenerate(), total - 2);
}

TEST_F(Battle, TheStickerCountRisesByOneBelowTheWaveAndStopsAt18) {
    struct Case {
        int unlocked, wave, after;
    };
    // One sticker is added if the count is below both the wave and 18. So 3 at wave 3 stays, 3 at
    // wave 7 becomes 4 and not 7, 17 reaches 18, and 18 stays although wave 19 is higher.
    const Case cases[] = {{0, 1, 1}, {3, 3, 3}, {3, 7, 4}, {17, 30, 18}, {18, 19, 18}};
    for (const Case& c : cases) {
        // The count lives in the settings, not in the battle, so each row writes its own starting
        // value over the result of the row before.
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
    // A new battle starts from score 0; if it carried the 40 points over, the record would become
    // 81 instead of 41.
    battle = running();
    battle->enemyDidDistoried(enemyAt(battle, 600, 41));
    battle->onResult();
    EXPECT_EQ(MXGameConfig::getRecord(), 41);
}

TEST_F(Battle, TheFirstBattleOfARunShowsTheTutorialAndTwoTapsStartTheFirstWave) {
    // Takes back what SetUp did, and must come before enter(), where the battle chooses between
    // Init and Ready.
    GameManager::getInstance()->setTutorialShown(false);
    GameScene* battle = enter();
    EXPECT_EQ(battle->getState(), BattleState::Init);
    MXTutorialLayer* tutorial = nullptr;
    for (const engine::Ptr<engine::Node>& child : battle->getChildren())
        if (auto* t = dynamic_cast<MXTutorialLayer*>(child.get())) tutorial = t;
    ASSERT_TRUE(tutorial);
    battle->keyBackClicked();
    EXPECT_EQ(battle->getState(), BattleState::Init) << "the back key does nothing during the tutorial";
    // The first tap only moves the tutorial on. The second one closes it, starts the banner and
    // sets the shown flag that the next battle reads.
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
    // Two timers now overlap: the banner, over within 1.2 s, and the longer animation. The
    // banner's end must not start the battle while the skill still holds it, and the animation's
    // end must lead to Running although the skill began in Ready.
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
    // Resumes through the menu's button handler, as a player would, instead of calling onResume.
    battle->onPauseMenu(battle->getPauseMenuLayer()->getButton(MXPauseMenuLayer::kResumeTag));
    EXPECT_EQ(battle->getState(), BattleState::Running);
    // One rate and a little more gives exactly one enemy. Had the ten paused seconds gone into the
    // timer, the tick would have come sooner.
    step(battle->getStageData()->generateRate + 0.05f);
    EXPECT_EQ(battle->getEnemiesToGenerate(), before - 1);
}

}  // namespace

namespace {

TEST_F(Battle, AWaveEndsAtTheFirstTickAfterItsLastEnemyHasLeftTheField) {
    // With nothing to generate, the wave lasts just as long as an enemy placed by the test stays
    // on the field.
    useStages(stage("01", 0.5f, 0) + stage("02", 0.5f, 0));
    GameScene* battle = running();
    MXEnemy* straggler = enemyAt(battle, 600);
    GameScene::testF = 0;
    // Ticks come every 0.5 s, so 2 s hold four chances to end the wave, and the straggler has to
    // block them all.
    step(2.0f);
    EXPECT_EQ(battle->getWave(), 1) << "four ticks with an enemy still on the field";
    battle->getEnemyLayer()->removeEnemey(straggler);
    // Removing the enemy does not end the wave by itself; the next tick does, and it is at most
    // 0.5 s away. The extra frame absorbs rounding.
    step(0.5f + 1.0f / 60);
    EXPECT_EQ(battle->getWave(), 2);
}

TEST_F(Battle, TheNextWaveComesAfterARestThatThePauseHolds) {
    useStages(stage("01", 0.5f, 0) + stage("02", 0.5f, 0));
    GameScene* battle = running();
    // Stops in the frame where wave 2 is set, which is where the rest begins, so the steps below
    // measure it from its start.
    untilWaveChanges(battle);
    ASSERT_EQ(battle->getWave(), 2);
    step(1.4f);
    EXPECT_EQ(battle->getState(), BattleState::Running) << "still resting after 1.4 s";
    EXPECT_TRUE(banners(battle).empty());
    battle->onPause();
    step(5);
    EXPECT_EQ(battle->getState(), BattleState::Paused) << "the next wave waits under the pause menu";
    EXPECT_TRUE(banners(battle).empty());
    battle->onResume();
    // Unpaused time is now 1.4 + 0.15 = 1.55 s, just past the rest of 1.5 s. The five seconds
    // under the pause menu do not count.
    step(0.15f);
    EXPECT_EQ(battle->getState(), BattleState::Ready) << "the rest ended 1.5 s into it";
    EXPECT_EQ(banners(battle), std::vector<std::string>{"Wave 2"});
}

TEST_F(Battle, AStageMissingFromTheCycleEndsTheBattleAsClearedAndThePauseHoldsItsBanner) {
    // Three stages make a cycle of three, so wave 3 asks for "03", which is not there. The missing
    // record, not the number of waves, ends the battle.
    useStages(stage("01", 0.5f, 0) + stage("02", 0.5f, 0) + stage("04", 0.5f, 0));
    GameScene* battle = running();
    battle->setWave(2);
    battle->checkNext();
    EXPECT_EQ(battle->getWave(), 3);
    EXPECT_TRUE(battle->getIsGameEnd()) << "stage \"03\" is missing: the stages ran out";
    EXPECT_EQ(banners(battle), std::vector<std::string>{"You cleared every wave!"});
    // The state stays Running while the closing banner plays, which is why the battle can still be
    // paused here.
    EXPECT_EQ(battle->getState(), BattleState::Running);

    battle->onPause();
    // Three seconds would be more than enough for the banner, as 1.2 s after the resume bring the
    // result.
    step(3);
    EXPECT_FALSE(battle->isResultShown()) << "the result waits under the pause menu";
    battle->onResume();
    step(1.2f);
    ASSERT_TRUE(battle->isResultShown());
    EXPECT_EQ(Sound::currentTrack(), Sound::BGM_NONE) << "the result stops the music";
    ASSERT_TRUE(resultOf(battle));
    EXPECT_TRUE(resultOf(battle)->getBanner()->isVisible());
}

TEST_F(Battle, ABossWaveHasItsBannerAndMusic) {
    struct Case {
        int waveBefore;
        const char* banner;
        int music;
    };
    // The shipped stage "05" is a boss stage, "06" a normal one.
    const Case cases[] = {{4, "Boss!", Sound::BGM_BOSS}, {5, "Wave 6", Sound::BGM_NORMAL}};
    for (const Case& c : cases) {
        GameScene* battle = running();
        battle->setWave(c.waveBefore);
        battle->checkNext();
        // The rest of 1.5 s is over and the banner has just begun, so the label can still be read
        // and the music has changed.
        step(1.6f);
        ASSERT_EQ(battle->getState(), BattleState::Ready) << c.banner;
        EXPECT_EQ(banners(battle), std::vector<std::string>{c.banner});
        EXPECT_EQ(Sound::currentTrack(), c.music) << c.banner;
    }
}

TEST_F(Battle, TheSuperSkillStrikesWithTheHerosAttackPower) {
    GameScene* battle = running();
    MXCharacter* hero = battle->getCharacter();
    // At the top level the power is above 1, so a strike with a fixed damage of 1 could not pass
    // for the hero's power.
    hero->setExp(100000);  // the top level
    const int power = hero->getAttackPower();
    ASSERT_GT(power, 1);
    MXEnemy* felled = enemyAt(battle, 650, 10, 1, power);
    // One point more than the power must leave exactly 1 hp, while the enemy with hp equal to the
    // power falls.
    MXEnemy* survivor = enemyAt(battle, 750, 10, 1, power + 1);
    ASSERT_EQ(felled->getHp(), power);
    battle->getPanelLayer()->onSuperSkill(nullptr);
    EXPECT_EQ(felled->getParent(), nullptr);
    // An assertion that stops the test, so the hp is read only from an enemy still on the field.
    ASSERT_NE(survivor->getParent(), nullptr);
    EXPECT_EQ(survivor->getHp(), 1);
}

TEST_F(Battle, ItemIconsAndArrivalsOutsideRunningChangeNothingButTheyDisableThePanel) {
    ItemData* health = GameData::sharedGameData()->getItemDataWithKey("01");
    ASSERT_TRUE(health);
    GameManager::getInstance()->setItemsSelected({health});
    GameScene* battle = enter();
    auto* icon = dynamic_cast<engine::MenuItem*>(battle->getItemMenu()->getChildren()[0].get());
    MXCharacter* hero = battle->getCharacter();
    const int max = hero->getHpMax();
    hero->setHpRemain(1);
    struct Moment {
        const char* name;
        std::function<void()> reach;
        BattleState state;
    };
    // Both rows run on the same battle and in this order: the second lets the banner finish and
    // then pauses.
    const Moment moments[] = {{"the banner", [] {}, BattleState::Ready},
                              {"the pause",
                               [&] {
                                   step(1.2f);
                                   battle->onPause();
                               },
                               BattleState::Paused}};
    for (const Moment& m : moments) {
        m.reach();
        ASSERT_EQ(battle->getState(), m.state) << m.name;
        battle->onItemClick(icon);
        EXPECT_EQ(hero->getHpRemain(), 1) << m.name;
        EXPECT_TRUE(icon->isEnabled() && icon->isVisible()) << m.name << ": the icon stays usable";
        // Enabled by hand first, so the disabled panel seen below can come only from this arrival.
        battle->getPanelLayer()->setEnable(true);
        battle->didAttacked(enemyAt(battle, 90, 10, 1));
        EXPECT_EQ(hero->getHpRemain(), 1) << m.name << ": no damage";
        EXPECT_FALSE(battle->getPanelLayer()->isEnable()) << m.name;
    }
    battle->onResume();
    // With 2 points left the hero survives the arrival at 1, so the item can still be used and has
    // something to restore.
    hero->setHpRemain(2);
    battle->didAttacked(enemyAt(battle, 90, 10, 1));
    ASSERT_EQ(hero->getHpRemain(), 1);
    EXPECT_TRUE(battle->getPanelLayer()->isEnable()) << "an arrival while Running enables it again";
    battle->onItemClick(icon);
    EXPECT_EQ(hero->getHpRemain(), max);
}

TEST_F(Battle, APauseDuringTheSuperSkillLastsUntilThePlayerResumes) {
    GameScene* battle = running();
    GameScene::testF = 0;
    const int toGenerate = battle->getEnemiesToGenerate();
    battle->getPanelLayer()->onSuperSkill(nullptr);
    ASSERT_TRUE(battle->getPanelLayer()->isSuperSkillPlaying());
    // The skill's pause and the player's share the state Paused. The first press ends the skill's
    // pause while its animation still plays; the second opens the menu with a pause that belongs
    // to the player.
    battle->keyBackClicked();
    EXPECT_EQ(battle->getState(), BattleState::Running) << "the back key resumes the super skill's pause";
    battle->keyBackClicked();
    ASSERT_EQ(battle->getState(), BattleState::Paused);
    ASSERT_TRUE(battle->getPauseMenuLayer()->isVisible());
    // The animation runs on under the menu and ends within these 4 s. Its end may lift only its
    // own pause, or the battle would go on behind the open menu.
    step(4.0f);
    ASSERT_FALSE(battle->getPanelLayer()->isSuperSkillPlaying()) << "the animation has ended";
    EXPECT_EQ(battle->getState(), BattleState::Paused) << "its end leaves the pause menu's pause alone";
    EXPECT_EQ(battle->getEnemiesToGenerate(), toGenerate);
    touch(500, 300);
    EXPECT_EQ(battle->getShotLayer()->getChildrenCount(), 0u);
    battle->onPauseMenu(battle->getPauseMenuLayer()->getButton(MXPauseMenuLayer::kResumeTag));
    EXPECT_EQ(battle->getState(), BattleState::Running);
    touch(500, 300);
    EXPECT_EQ(battle->getShotLayer()->getChildrenCount(), 1u);
}

}  // namespace
