/*
 * Builds heroes from a table record and checks how experience turns into level, hit points and
 * attack power, how the five shots are handed out, and how bad records are mended. Experience
 * drives the rest: setting it gives the level, and the level gives the hit point limit and the
 * power of the shots. Cooldowns run on director time, so tests that wait for one start a scene
 * first.
 */
#include <climits>

#include "StateFixture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "state/MXCharacter.h"

namespace {

using CharacterTest = StateTest;

// Level n needs n times 100 experience. Level 2 starts at 100 and level 3 at 300, so 299 is 199
// into level 2, which needs 200. Levels 1 to 9 add up to 4500, where level 10 begins. There is no
// next level there, and INT_MAX against a need of 1 reads as a full bar.
TEST_F(CharacterTest, ExperienceGivesLevelProgressAndNeed) {
    engine::Ptr<MXCharacter> hero = MXCharacter::create(roundRecord().get());
    ASSERT_TRUE(hero);
    struct Case {
        long exp;
        int level, within, next;
    };
    const Case cases[] = {
        {-5, 1, 0, 100},     {0, 1, 0, 100},         {99, 1, 99, 100},
        {100, 2, 0, 200},    {299, 2, 199, 200},     {300, 3, 0, 300},
        {4499, 9, 899, 900}, {4500, 10, INT_MAX, 1}, {99999, 10, INT_MAX, 1},
    };
    for (const Case& c : cases) {
        hero->setExp(c.exp);
        EXPECT_EQ(hero->getLevel(), c.level) << c.exp;
        EXPECT_EQ(hero->getExpAtCurrentLevel(), c.within) << c.exp;
        EXPECT_EQ(hero->getNextLvExp(), c.next) << c.exp;
        EXPECT_EQ(hero->getHpMax(), 9 + c.level) << c.exp;
    }
    // The index counts from 0 and is held inside the table: -1 gives the first interval, 12 the
    // last, and 3 the one of level 4, which is 400.
    const int intervals[][2] = {{-1, 100}, {0, 100}, {8, 900}, {12, 900}, {3, 400}};
    for (const auto& c : intervals) EXPECT_EQ(hero->getExpInteval(c[0]), c[1]) << c[0];
}

// Price and super text are changed in the record before building, so the getters must return the
// copied values and not defaults.
TEST_F(CharacterTest, BuildingCopiesTheRecordAndFillsHitPoints) {
    engine::Ptr<CharacterData> data = roundRecord();
    data->price = 150;
    data->superFunction = "Strikes every enemy";
    engine::Ptr<MXCharacter> hero = MXCharacter::create(data.get());
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->getId(), "02");
    EXPECT_EQ(hero->getPrice(), 150);
    EXPECT_EQ(hero->getChargeup(), 20);
    EXPECT_EQ(hero->getSuper(), 1);
    EXPECT_EQ(hero->getSuperFunction(), "Strikes every enemy");
    EXPECT_EQ(hero->getExp(), 0);
    EXPECT_FALSE(hero->isUnlocked());
    EXPECT_TRUE(hero->isSkillReady());
    EXPECT_EQ(hero->getHpRemain(), 10);
    EXPECT_TRUE(logged("returning hp 1 10"));
    ASSERT_TRUE(hero->getSkill());
    EXPECT_EQ(hero->getSkill()->getId(), "02");
    EXPECT_STREQ(hero->getName(), "Kiri") << "no text table: the record's name";
    EXPECT_EQ(nullptr, MXCharacter::create(nullptr));
}

// Gaining a level rebuilds the shots with the new power but must not heal: the 3 hit points left
// before the change are still 3 after it.
TEST_F(CharacterTest, ShotsFollowTheLevelAndTheHitPointsStay) {
    engine::Ptr<MXCharacter> hero = MXCharacter::create(roundRecord().get());
    EXPECT_EQ(hero->getAttackPower(), 1);
    // Keeps the old first shot, to tell a rebuilt set of shots from one whose power was merely
    // changed.
    MXShootAction* before = hero->getShot(0);
    hero->setHpRemain(3);
    hero->setExp(300);  // level 3: the skill's power is 2
    EXPECT_EQ(hero->getAttackPower(), 2);
    EXPECT_NE(hero->getShot(0), before) << "all five shots are rebuilt";
    for (int i = 0; i < MXCharacter::kShots; ++i) EXPECT_EQ(hero->getShot(i)->getPower(), 2);
    EXPECT_EQ(hero->getHpRemain(), 3);
    hero->setHpRemain(-4);
    EXPECT_EQ(hero->getHpRemain(), -4) << "stored without a bound";
}

TEST_F(CharacterTest, ShotsComeInARingWithACooldownBetween) {
    engine::Director::shared().runWithScene(engine::Scene::create());
    engine::Director::shared().step(0);
    engine::Ptr<MXCharacter> hero = MXCharacter::create(roundRecord().get());
    float cooldown = hero->getSkill()->getCooldown();
    EXPECT_FLOAT_EQ(cooldown, GameData::sharedGameData()->getSkillDataWithKey("02")->cooldown);
    ASSERT_GT(cooldown, 0.1f);

    // Taking the first shot starts the cooldown, and the time below is measured from here.
    MXShootAction* first = hero->getSkillShoot();
    ASSERT_EQ(first, hero->getShot(0));
    EXPECT_EQ(nullptr, hero->getSkillShoot()) << "cooling down";
    step(0.1f);
    EXPECT_EQ(nullptr, hero->getSkillShoot());
    // Together with the 0.1 s already spent this ends two frames short of the cooldown. The three
    // frames that follow end one frame past it, so the wait is pinned from both sides without
    // depending on rounding.
    step(cooldown - 0.1f - 2.0f / 60);
    EXPECT_EQ(nullptr, hero->getSkillShoot()) << "two frames before the whole cooldown";
    step(3.0f / 60);
    for (int i = 1; i <= 5; ++i) {
        MXShootAction* shot = hero->getSkillShoot();
        ASSERT_NE(nullptr, shot) << i;
        // The fifth round asks for position 5 % 5 = 0, the first shot again.
        EXPECT_EQ(shot, hero->getShot(i % 5)) << "ring position " << i % 5;
        step(cooldown + 0.05f);
    }
    // One shot before the loop and five in it. The refused requests returned null and are not
    // counted.
    EXPECT_EQ(hero->getShotCount(), 6);
}

TEST_F(CharacterTest, AShotWhoseTurnComesBackWhilePlayingIsTakenOffFirst) {
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<engine::Layer> shotLayer = engine::Layer::create();
    scene->addChild(shotLayer);
    engine::Director::shared().runWithScene(scene);
    engine::Director::shared().step(0);
    engine::Ptr<CharacterData> data = roundRecord();
    engine::Ptr<MXCharacter> hero = MXCharacter::create(data.get());
    // The second round is the one that matters: it reaches shots that are still on the layer, and
    // these must be detached before they can be added again.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < MXCharacter::kShots; ++i) {
            MXShootAction* shot = hero->getSkillShoot();
            ASSERT_NE(nullptr, shot);
            EXPECT_EQ(nullptr, shot->getParent()) << "handed out free of the battlefield";
            EXPECT_TRUE(shotLayer->addChild(shot));
            shot->shoot();
            // Called by hand to end the wait at once, so the ring comes round while the shots are
            // still playing.
            hero->cooldown();  // a cooldown far shorter than the animation
        }
    }
    EXPECT_LE(shotLayer->getChildrenCount(), 5u) << "never one shot twice on the layer";
}

// Index 0 of both lists is level 1. A value of 0 there is raised to 1 and logged, and an unknown
// skill id is replaced by a plain skill of power 1, so the hero can still be built and can shoot.
TEST_F(CharacterTest, BadTableValuesAreMendedWithALogLine) {
    engine::Ptr<CharacterData> data = roundRecord();
    data->hp[0] = 0;
    data->hp[1] = -3;
    data->levelIntervals[0] = 0;
    data->skillId = "99";
    engine::Ptr<MXCharacter> hero = MXCharacter::create(data.get());
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->getHpMax(), 1);
    EXPECT_EQ(hero->getNextLvExp(), 1) << "never an interval of 0 to divide by";
    EXPECT_TRUE(logged("character 02: hit points 0 at level 1 taken as 1"));
    EXPECT_TRUE(logged("character 02: interval 0 of level 1 taken as 1"));
    EXPECT_TRUE(logged("character 02: no skill 99, using a plain one"));
    ASSERT_TRUE(hero->getSkill());
    EXPECT_EQ(hero->getAttackPower(), 1);
    EXPECT_NE(nullptr, hero->getSkillShoot());
}

}  // namespace
