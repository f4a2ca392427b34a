/*
 * Checks the single enemy: what its level adds, how each path kind carries it to the home, its
 * picture and hit box, and its answer to hits, pause and resume. Most tests put it on the
 * fixture's layer with place, start it with move where travel matters, and then step the director,
 * since travel, flash and animation advance with those steps. An enemy that arrives leaves its
 * parent, yet the tests go on reading it, which works because the layer's registry still holds it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BattleFixture.h"
#include "battle/MXEnemy.h"
#include "battle/MXPath.h"
#include "engine/nodes/Animate.h"
#include "engine/nodes/AnimationCache.h"

using battletest::BattleFixture;
using battletest::kFrame;
using battletest::kHeight;
using battletest::kWidth;

namespace {

TEST(MXEnemyLevels, BonusesFollowTheWaveNumber) {
    struct Case {
        int level, hpBonus, speedBonus;
        float travelAdd;  // what travelSpeed adds to the path speed
    };
    // Both speed bonuses count together. At level 1 a path speed of 60 first becomes 63 through
    // speedBonusForLevel, then travelSpeed adds 0.15, giving the 63.15 of the crossing test. From
    // level 3 on, the listed second part is negative.
    for (const Case& c : {Case{1, 0, 3, 0.15f}, Case{2, 0, 13, 2.4f}, Case{3, 0, 27, -1.35f},
                          Case{4, 1, 42, -0.873f}, Case{5, 1, 57, -0.75f}, Case{7, 2, 82, -0.6682f},
                          Case{10, 2, 107, -0.6316f}, Case{20, 3, 136, -0.6076f}}) {
        EXPECT_EQ(MXEnemy::hpBonusForLevel(c.level), c.hpBonus) << "level " << c.level;
        EXPECT_EQ(MXPath::speedBonusForLevel(c.level), c.speedBonus) << "level " << c.level;
        EXPECT_NEAR(MXEnemy::travelSpeed(60, c.level) - 60, c.travelAdd, 1e-3) << "level " << c.level;
    }
}

TEST_F(BattleFixture, SetLevelRaisesHitPointsAndPathSpeedEachTimeItIsCalled) {
    MXEnemy* enemy = place(record(2), path(0, 60), 500, 100, 7);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->getHp(), 4);
    EXPECT_EQ(enemy->getPath()->getSpeed(), 60 + 82);
    // setLevel adds to the current values instead of starting from the record: 2 + 2 + 2 hit
    // points, and a speed of 60 + 82 + 82. To get one level's bonus it must be called just once
    // per enemy.
    enemy->setLevel(7);
    EXPECT_EQ(enemy->getHp(), 6) << "cumulative";
    EXPECT_EQ(enemy->getPath()->getSpeed(), 60 + 164);
}

TEST_F(BattleFixture, StraightPathAtLevelOneCrossesInDistanceOverSpeed) {
    MXEnemy* enemy = place(record(1), path(0, 60), 1114, 150);
    ASSERT_NE(enemy, nullptr);
    MXEnemy* arrived = nullptr;
    int arrivals = 0;
    enemy->move([&](MXEnemy*) { ++arrivals; });
    enemy->move([&](MXEnemy* e) { arrived = e, ++arrivals; });  // replaces the first
    const float expected = 1024 / (60 + 3 + 0.15f);             // about 16.2 s
    run(expected - 0.1f);
    EXPECT_EQ(arrived, nullptr);
    EXPECT_NEAR(enemy->getPositionX(), 90 + 0.1f * (63.15f), 2);
    run(0.2f);
    EXPECT_EQ(arrived, enemy) << "the arrival call gets the enemy";
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(enemy->getParent(), nullptr) << "it removed itself first";
    EXPECT_FLOAT_EQ(enemy->getPositionX(), 90);
    EXPECT_FLOAT_EQ(enemy->getPositionY(), 150);
}

// Follows one travel frame by frame: where it ends, how high it rises above the start, and how many
// hops it makes.
struct Track {
    float endY = 0, highest = -1e9f;
    int hops = 0;
};

TEST_F(BattleFixture, EachPathKindEndsWhereItsKindSays) {
    struct Case {
        const char* what;
        int type, peak;
        float endY;
        float rise;  // highest point above the start
        int hops;
    };
    const float y = 200;
    // Peak 1 amounts to 80 points here: the descending path ends that much lower and the hops rise
    // that much. A peak of 2 on the straight kinds must change nothing.
    for (const Case& c : {Case{"straight", 0, 2, y, 0, 0}, Case{"unknown kind is straight", 7, 2, y, 0, 0},
                          Case{"descending", 1, 1, y - 80, 0, 0}, Case{"hops", 2, 1, y, 80, 6}}) {
        MXEnemy* enemy = place(record(1), path(c.type, 200, c.peak), 1114, y);
        ASSERT_NE(enemy, nullptr) << c.what;
        bool arrived = false;
        enemy->move([&](MXEnemy*) { arrived = true; });
        Track track;
        float last = y;
        bool rising = false;
        while (!arrived) {
            engine::Director::shared().step(kFrame);
            float now = enemy->getPositionY();
            track.highest = std::max(track.highest, now);
            // A hop is counted at the first falling frame after a rise, and rising is then cleared
            // so that the rest of the fall adds nothing. The 1e-3 margin ignores rounding noise on
            // flat stretches.
            if (now > last + 1e-3f) rising = true;
            if (rising && now < last - 1e-3f) ++track.hops, rising = false;
            last = now;
        }
        EXPECT_NEAR(enemy->getPositionY(), c.endY, 1e-3) << c.what;
        // Frames sample the arc and can miss its exact top, hence the wide tolerance.
        EXPECT_NEAR(track.highest - y, c.rise, 1.5) << c.what;
        EXPECT_EQ(track.hops, c.hops) << c.what;
    }
}

TEST_F(BattleFixture, SingleJumpLandsInsideItsBand) {
    for (int i = 0; i < 20; ++i) {
        MXEnemy* enemy = place(record(1), path(3, 400, 1, 2, 5), 1114, 100);
        ASSERT_NE(enemy, nullptr);
        enemy->move(nullptr);
    }
    // Copies the registry's Ptrs, which keeps all twenty enemies readable after they have removed
    // themselves.
    std::vector<engine::Ptr<MXEnemy>> all = layer->getEnemies();
    run(3.0f);
    float low = 1e9f, high = -1e9f;
    for (const engine::Ptr<MXEnemy>& enemy : all) {
        EXPECT_EQ(enemy->getParent(), nullptr) << "a null arrival call still removes the enemy";
        EXPECT_GE(enemy->getPositionY(), 0.2f * kHeight);
        EXPECT_LT(enemy->getPositionY(), 0.5f * kHeight);
        low = std::min(low, enemy->getPositionY());
        high = std::max(high, enemy->getPositionY());
    }
    EXPECT_GT(high - low, 50) << "landing heights are drawn, not fixed";
}

TEST_F(BattleFixture, PicturesUpToTwentyFiveAreDrawnLargerButHitBoxesStayUnscaled) {
    // "enemy_25" is not shipped: lend it the walker's frames.
    engine::AnimationCache::shared().addAnimation(engine::AnimationCache::shared().getAnimation("enemy_01"),
                                                  "enemy_25");
    MXEnemy* small = place(record(1, "25"), path(0, 60), 500, 300);
    MXEnemy* boss = place(record(1, "26"), path(0, 60), 500, 300);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(boss, nullptr);
    EXPECT_FLOAT_EQ(small->getScale(), 1.2f);
    EXPECT_FLOAT_EQ(boss->getScale(), 1.0f);
    // The layer's shots are judged by this box and radius, so the drawing scale of 1.2 must not
    // show in either.
    for (MXEnemy* enemy : {small, boss}) {
        engine::Size picture = enemy->getPicture()->getContentSize();
        ASSERT_GT(picture.width, 0);
        EXPECT_EQ(enemy->getBoundingBox(), engine::Rect(500 - picture.width / 2, 300 - picture.height / 2,
                                                        picture.width, picture.height));
        EXPECT_FLOAT_EQ(enemy->getRadius(), std::min(picture.width, picture.height) / 2);
        EXPECT_EQ(enemy->getContentSize(), picture);
    }
    small->setAnchorPoint(engine::Vec2(0, 0));
    EXPECT_EQ(small->getBoundingBox().origin, engine::Vec2(500, 300)) << "the box follows the anchor";
    small->getPicture()->setTextureRect(engine::Rect(0, 0, 30, 12));
    EXPECT_EQ(small->getBoundingBox(), engine::Rect(500, 300, 30, 12)) << "and the picture's size";
    EXPECT_FLOAT_EQ(small->getRadius(), 6);
    EXPECT_EQ(small->getPicture()->getAnchorPoint(), engine::Vec2(0, 0));
    // The cache is shared by the whole process, so the borrowed entry would otherwise be visible
    // to later tests.
    engine::AnimationCache::shared().removeAnimation("enemy_25");
}

TEST_F(BattleFixture, BuildingFailsWithoutAnimationOrPathAndBadNumbersAreRaised) {
    EXPECT_EQ(MXEnemy::create(record(1, "24"), path(0, 60)), nullptr);
    EXPECT_TRUE(logged("animation null"));
    EXPECT_EQ(MXEnemy::create(record(1), nullptr), nullptr);
    EXPECT_EQ(MXEnemy::create(nullptr), nullptr);

    logLines.clear();
    MXEnemy* ghost = place(record(-3), path(0, -20), 400, 100);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getHp(), 1) << "no enemy is born dead";
    EXPECT_FALSE(ghost->isDead());
    // The speed is raised to 1 before the level bonus of 3 is added. In the other order -20 + 3 =
    // -17 would be raised, and the result would be 1.
    EXPECT_EQ(ghost->getPath()->getSpeed(), 1 + 3);
    EXPECT_TRUE(logged("enemy e2: hit points -3 raised to 1"));
    EXPECT_TRUE(logged("path t1: speed -20 raised to 1"));

    // A hop path without a peak travels flat instead of dividing by zero.
    MXEnemy* flat = place(record(1), path(2, 400, 0), 400, 100);
    ASSERT_NE(flat, nullptr);
    bool arrived = false;
    flat->move([&](MXEnemy*) { arrived = true; });
    run(1.0f);
    EXPECT_TRUE(arrived);
    EXPECT_FLOAT_EQ(flat->getPositionY(), 100);
}

TEST_F(BattleFixture, AHitFlashesTakesHitPointsAndSounds) {
    MXEnemy* enemy = place(record(3), path(0, 60), 500, 300);
    ASSERT_NE(enemy, nullptr);
    enemy->gotDamage(2);
    EXPECT_EQ(enemy->getHp(), 1);
    EXPECT_FALSE(enemy->isDead());
    EXPECT_EQ(effects("minion.mp3"), 1);
    run(0.05f);
    EXPECT_EQ(enemy->getPicture()->getOpacity(), 128);
    run(0.25f);
    EXPECT_EQ(enemy->getPicture()->getOpacity(), 255);
    enemy->gotDamage(1);
    EXPECT_TRUE(enemy->isDead()) << "0 hit points is dead";
    run(0.15f);
    // Power 0 takes no hit points but restarts the flash. By 0.3 s after the first hit its flash
    // would be over, as checked above, so a picture still dim then belongs to the second hit.
    enemy->gotDamage(0);  // a hit during the flash starts it again
    run(0.15f);
    EXPECT_EQ(enemy->getPicture()->getOpacity(), 128) << "0.15 s after the second hit, still dim";
    run(0.1f);
    EXPECT_EQ(enemy->getPicture()->getOpacity(), 255);
    enemy->gotDamage(2147483647);
    // From 0 the first hit leaves -2147483647. Subtracting the same again does not fit in a 32-bit
    // int, so the enemy has to limit the result.
    enemy->gotDamage(2147483647);
    EXPECT_LT(enemy->getHp(), 0) << "stays negative, never wraps";
}

TEST_F(BattleFixture, PauseFreezesTravelAndResumeRestartsTheAnimation) {
    MXEnemy* enemy = place(record(1), path(0, 100), 1000, 300);
    ASSERT_NE(enemy, nullptr);
    enemy->move(nullptr);
    run(0.5f);
    float x = enemy->getPositionX();
    // Pausing removes the animation action outright, while the travel is only held. That is why
    // resume starts the animation afresh but continues the move.
    enemy->pause();
    EXPECT_EQ(enemy->getPicture()->getActionByTag(MXEnemy::kAnimationTag), nullptr);
    run(1.0f);
    EXPECT_FLOAT_EQ(enemy->getPositionX(), x);
    enemy->resume();
    auto* animate =
        dynamic_cast<engine::Animate*>(enemy->getPicture()->getActionByTag(MXEnemy::kAnimationTag));
    ASSERT_NE(animate, nullptr);
    engine::Director::shared().step(kFrame);
    EXPECT_EQ(animate->currentFrameIndex(), 0) << "from the first frame";
    run(0.5f);
    // At about 103 points per second, half a second and one frame cover a little over 51 points.
    // Had the paused second been made up, the enemy would be past the lower limit.
    EXPECT_LT(enemy->getPositionX(), x - 40) << "the travel goes on from where it stopped";
    EXPECT_GT(enemy->getPositionX(), x - 60);
}

}  // namespace
