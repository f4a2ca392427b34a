/*
 * Drives the enemy layer through its two jobs: turning stage records into enemies or bosses, and
 * applying shots to the enemies it has registered. The Waves fixture builds stage records in
 * memory and makes them current on the layer, and generateEnemy then draws from the current one.
 * Where exact hit points or positions matter, enemies are set down with place instead. Tests call
 * run to let travel, boss entry and firing advance to a chosen moment, then read the result from
 * the registry and from the notification posted for destroyed enemies.
 */
#include <gtest/gtest.h>

#include <map>

#include "BattleFixture.h"
#include "battle/MXBoss.h"
#include "battle/MXEnemyLayer.h"
#include "battle/MXPath.h"
#include "state/MXShootAction.h"
#include "state/MXSkill.h"

using battletest::BattleFixture;
using battletest::kFrame;
using battletest::kHeight;
using battletest::kWidth;

namespace {

class Waves : public BattleFixture {
  protected:
    // Makes a new stage record current on the layer. The record is also kept in stages, because it
    // is passed on and returned as a plain pointer. Its id is the index it will have there, s0 for
    // the first, so the id is built before the push. Slots past the fifth are ignored.
    StageData* stage(int type, std::vector<StageEnemySlot> slots, float rate = 1.0f) {
        engine::Ptr<StageData> s(new StageData());
        s->id = "s" + std::to_string(stages.size());
        s->type = type;
        s->generateRate = rate;
        s->totalEnemies = 5;
        for (std::size_t i = 0; i < slots.size() && i < 5; ++i) s->enemies[i] = slots[i];
        stages.push_back(s);
        layer->setStageData(s.get());
        return s.get();
    }
    std::vector<engine::Ptr<StageData>> stages;
    std::vector<MXEnemy*> arrivals;
    MXArrivalCall arrival = [this](MXEnemy* e) { arrivals.push_back(e); };
};

TEST_F(Waves, SlotWeightsChooseTheEnemyAndEachStartsInItsPathsBand) {
    stage(0, {{"01", 50}, {"03", 50}, {"02", 0}, {"04", 0}, {"05", 0}});
    layer->setWave(2);
    std::map<std::string, int> drawn;
    for (int i = 0; i < 400; ++i) {
        MXEnemy* enemy = layer->generateEnemy(arrival);
        ASSERT_NE(enemy, nullptr);
        ++drawn[enemy->getId()];
        const MXPath* path = enemy->getPath();
        EXPECT_FLOAT_EQ(enemy->getPositionX(), kWidth + enemy->getPicture()->getContentSize().width / 2);
        // A path's y1 and y2 are tenths of the height. The upper end is exclusive, and the lower
        // check leaves a little room for float rounding.
        EXPECT_GE(enemy->getPositionY(), path->getY1() * kHeight * 0.1f - 1e-3f);
        EXPECT_LT(enemy->getPositionY(), path->getY2() * kHeight * 0.1f);
        EXPECT_EQ(enemy->getLevel(), 2);
        EXPECT_EQ(enemy->getParent(), layer.get());
    }
    EXPECT_EQ(drawn.size(), 2u);
    // With two weights of 50 each enemy is expected 200 times in 400 draws, with a standard
    // deviation of 10. The limit of 150 is five deviations lower, so chance alone practically
    // never fails the test.
    EXPECT_GT(drawn["01"], 150);
    EXPECT_GT(drawn["03"], 150);
    EXPECT_EQ(layer->getEnemiesCount(), 400);
    EXPECT_TRUE(logged("enemyId 01"));
}

TEST(MXPathHeights, AnEqualBandGivesOneHeight) {
    engine::Ptr<PathData> record(new PathData());
    record->y1 = record->y2 = 3;
    record->speed = 10;
    engine::Ptr<MXPath> path = MXPath::create(record.get());
    // With y1 and y2 both 3 the band has no width, so each draw must give 3 * 800 * 0.1 = 240.
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(path->randomHeight(800), 240);
}

TEST_F(Waves, BossStagesMakeBossesAndPauseStagesMakeNothing) {
    stage(1, {{"01", 100}}, 2.0f);
    layer->setWave(5);
    MXEnemy* first = layer->generateEnemy(arrival);
    auto* boss = dynamic_cast<MXBoss*>(first);
    ASSERT_NE(boss, nullptr);
    const engine::Size& size = boss->getPicture()->getContentSize();
    EXPECT_EQ(boss->getPosition(), engine::Vec2(kWidth + size.width / 2, size.height / 2));
    EXPECT_FLOAT_EQ(boss->getFireInterval(), 2.0f);
    EXPECT_EQ(boss->getLevel(), 5);
    // The second boss enters 2 s after the first, so its clock runs 2 s behind: the first sends
    // children at 3 s and 5 s, the second at 5 s.
    run(2.0f);
    auto* second = dynamic_cast<MXBoss*>(layer->generateEnemy(arrival));
    ASSERT_NE(second, nullptr);
    auto sent = [&] {
        int n = 0;
        for (const engine::Ptr<MXEnemy>& e : layer->getEnemies())
            n += dynamic_cast<MXBoss*>(e.get()) == nullptr;
        return n;
    };
    run(2.0f);  // 4 s: the first boss has fired once (at 3 s)
    EXPECT_EQ(sent(), 1);
    run(1.05f);  // 5 s: the first again, and the second for the first time (3 s after its own entry)
    EXPECT_EQ(sent(), 3);

    stage(3, {{"01", 100}});
    EXPECT_EQ(layer->generateEnemy(arrival), nullptr);
    EXPECT_EQ(layer->getEnemiesCount(), 5);
}

TEST_F(Waves, StepsThatCannotBuildAnEnemyLogAndMakeNothing) {
    struct Case {
        const char* what;
        int type;
        std::vector<StageEnemySlot> slots;
        const char* line;
    };
    for (const Case& c :
         {Case{"missing enemy", 0, {{"77", 10}}, "cannot be built, skipped"},
          Case{"missing boss", 1, {{"77", 10}}, "cannot be built, skipped"},
          Case{"no weight", 0, {{"01", 0}, {"02", -5}}, "no enemy slot has a positive weight"}}) {
        StageData* s = stage(c.type, c.slots);
        // Cleared for each case, since two cases expect the same text and an older line would
        // satisfy the later one.
        logLines.clear();
        EXPECT_EQ(layer->generateEnemy(arrival), nullptr) << c.what;
        EXPECT_TRUE(logged("stage " + s->id + ": ")) << c.what;
        bool found = false;
        for (const std::string& line : logLines) found |= line.find(c.line) != std::string::npos;
        EXPECT_TRUE(found) << c.what;
    }
    layer->setStageData(nullptr);
    EXPECT_EQ(layer->generateEnemy(arrival), nullptr);
    EXPECT_EQ(layer->getEnemiesCount(), 0);
}

TEST_F(Waves, TheRegistryHoldsEveryAddedEnemyUntilItLeaves) {
    MXEnemy* a = place(record(1), path(0, 2000), 300, 100);
    // Held by a Ptr because its parent is still read after removeEnemey has taken it off the layer
    // and out of the registry.
    engine::Ptr<MXEnemy> b = MXEnemy::create(record(1), path(0, 60));
    ASSERT_TRUE(a && b);
    layer->addChild(b, 3, 9);
    layer->addChild(engine::Node::create());
    EXPECT_EQ(layer->getEnemiesCount(), 2) << "every form of addChild registers enemies, and only enemies";
    EXPECT_FALSE(layer->addChild(b)) << "a second add is refused";
    EXPECT_EQ(layer->getEnemiesCount(), 2);

    a->move(nullptr);  // arrives at once while nobody removes it
    run(0.2f);
    EXPECT_EQ(a->getParent(), nullptr);
    // Reads the registry directly, because getEnemiesCount would drop the entry that has no
    // parent. The entry's Ptr also keeps the enemy alive for the lines below.
    EXPECT_EQ(layer->getEnemies().size(), 2u) << "still registered";
    layer->addChild(a);
    EXPECT_EQ(layer->getEnemies().size(), 2u) << "added again, registered once";
    // Leaves the layer without telling the registry, so the entry stays until the next count
    // sweeps out enemies without a parent.
    a->removeFromParent();
    EXPECT_EQ(layer->getEnemiesCount(), 1) << "dropped by the count";
    layer->removeEnemey(b);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(layer->getEnemiesCount(), 0);
    layer->removeEnemey(nullptr);
}

TEST_F(Waves, PauseAndResumeReachEveryEnemy) {
    stage(0, {{"01", 100}});
    for (int i = 0; i < 3; ++i) layer->generateEnemy(arrival);
    run(0.5f);
    std::vector<float> xs;
    for (const engine::Ptr<MXEnemy>& e : layer->getEnemies()) xs.push_back(e->getPositionX());
    layer->pause();
    run(1.0f);
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_FLOAT_EQ(layer->getEnemies()[i]->getPositionX(), xs[i]);
    layer->resume();
    run(0.5f);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        EXPECT_LT(layer->getEnemies()[i]->getPositionX(), xs[i]);
        // Travel alone is not enough: pausing takes the walking animation off the picture, so
        // resume has to start it again.
        EXPECT_NE(layer->getEnemies()[i]->getPicture()->getActionByTag(MXEnemy::kAnimationTag), nullptr);
    }
}

// ---- hits ----

TEST_F(Waves, CircularShotsHitWithinTheSumOfTheRadii) {
    const EnemyData* data = record(5);
    // Placed only to learn the enemy's radius, then removed so that no later shot meets it.
    MXEnemy* probe = place(data, path(0, 60), 0, 0);
    ASSERT_NE(probe, nullptr);
    const float reach = probe->getRadius() + 50;  // a shot of effective width 100
    layer->removeEnemey(probe);
    struct Case {
        float dx, dy;
        bool hit;
    };
    // A distance equal to reach still counts as a hit. The diagonal pair tells a circle from a
    // square: 0.7 on both axes is 0.99 of reach and 0.72 is 1.02, though both lie well inside
    // reach on each axis.
    for (const Case& c :
         {Case{reach - 1, 0, true}, Case{reach, 0, true}, Case{reach + 1, 0, false},
          Case{0, -(reach - 1), true}, Case{0, reach + 1, false}, Case{reach * 0.7f, reach * 0.7f, true},
          Case{reach * 0.72f, reach * 0.72f, false}}) {
        MXEnemy* enemy = place(data, path(0, 60), 500 + c.dx, 300 + c.dy);
        ASSERT_NE(enemy, nullptr);
        // Kind 0 goes by centre and radius, so the area is left empty. Power 2 leaves 3 of 5 hit
        // points, so the enemy survives and can still be read.
        layer->shootByArea(0, 2, engine::Vec2(500, 300), 50, engine::Rect());
        EXPECT_EQ(enemy->getHp(), c.hit ? 3 : 5) << c.dx << "," << c.dy;
        layer->removeEnemey(enemy);
    }
}

TEST_F(Waves, RectangularShotsHitWhenTheBoxesMeetEvenAtAnEdge) {
    const EnemyData* data = record(5);
    MXEnemy* enemy = place(data, path(0, 60), 500, 300);
    ASSERT_NE(enemy, nullptr);
    const engine::Rect box = enemy->getBoundingBox();
    struct Case {
        const char* what;
        engine::Rect area;
        bool hit;
    };
    const float w = 180, h = 90;
    // Each area is an origin plus a size. The first ends at box.minX() - 180 + 180, exactly on the
    // enemy's left edge, and a shared edge counts. The last lies wholly inside the box, where no
    // edges cross, so the overlap itself must be found.
    for (const Case& c : {Case{"touching the left edge", {box.minX() - w, 300, w, h}, true},
                          Case{"one point short on the left", {box.minX() - w - 1, 300, w, h}, false},
                          Case{"touching the top edge", {450, box.maxY(), w, h}, true},
                          Case{"one point above", {450, box.maxY() + 1, w, h}, false},
                          Case{"covering it", {400, 200, 300, 300}, true},
                          Case{"inside it", {box.midX() - 1, box.midY() - 1, 2, 2}, true}}) {
        enemy->setHp(5);
        layer->shootByArea(1, 1, c.area.origin, w / 2, c.area);
        EXPECT_EQ(enemy->getHp(), c.hit ? 4 : 5) << c.what;
    }
}

TEST_F(Waves, DestroyedEnemiesArePostedStoppedAndRemovedInTheSameCall) {
    auto* destroyed = observe(MXEnemyLayer::kEnemyDidDestroiedNotification);
    MXEnemy* weak = place(record(2), path(0, 60), 500, 300);
    MXEnemy* tough = place(record(3), path(0, 60), 510, 300);
    MXEnemy* far = place(record(1), path(0, 60), 900, 700);
    ASSERT_TRUE(weak && tough && far);
    // Gives the enemy a running travel; otherwise the check for no running actions would prove
    // nothing.
    weak->move(nullptr);
    // The centre lies 5 points from each of the two near enemies. Power 2 takes one from 2 to 0
    // and the other from 3 to 1, while the third is far outside the radius of 40.
    layer->shootByArea(0, 2, engine::Vec2(505, 300), 40, engine::Rect());
    EXPECT_EQ(tough->getHp(), 1) << "both under the shot take the full power; 1 left survives";
    ASSERT_EQ(destroyed->size(), 1u) << "0 left is destroyed";
    EXPECT_EQ((*destroyed)[0], weak);
    EXPECT_EQ(weak->getParent(), nullptr);
    EXPECT_EQ(weak->numberOfRunningActions(), 0u) << "its travel stopped";
    EXPECT_EQ(layer->getEnemiesCount(), 2);
    EXPECT_EQ(far->getHp(), 1);
    EXPECT_EQ(effects("minion.mp3"), 2);
}

TEST_F(Waves, ABossInItsEntryTakesNothingFromAShotThatHitsTheOthers) {
    auto* destroyed = observe(MXEnemyLayer::kEnemyDidDestroiedNotification);
    stage(1, {{"01", 100}});
    auto* boss = dynamic_cast<MXBoss*>(layer->generateEnemy(arrival));
    ASSERT_NE(boss, nullptr);
    run(1.0f);
    int bossHp = boss->getHp();
    // Set on the boss's own position so that the shot covers both, which leaves the unfinished
    // entry as the reason for the boss's unchanged hit points.
    MXEnemy* minion = place(record(1), path(0, 60), boss->getPositionX(), boss->getPositionY());
    ASSERT_NE(minion, nullptr);
    layer->shootByArea(0, 100, boss->getPosition(), 100, engine::Rect());
    EXPECT_EQ(boss->getHp(), bossHp);
    ASSERT_EQ(destroyed->size(), 1u);
    EXPECT_EQ((*destroyed)[0], minion);
}

TEST_F(Waves, TheSuperSkillDestroysEveryoneWithinItsPowerIncludingAnAppearedBoss) {
    auto* destroyed = observe(MXEnemyLayer::kEnemyDidDestroiedNotification);
    stage(1, {{"01", 100}});
    auto* boss = dynamic_cast<MXBoss*>(layer->generateEnemy(arrival));
    ASSERT_NE(boss, nullptr);
    // Long enough for the entry to end, yet short of the first child at 3 s, which would upset the
    // counts below.
    run(2.1f);
    ASSERT_TRUE(boss->isAppeared());
    MXEnemy* low = place(record(4), path(0, 60), 200, 100);
    MXEnemy* high = place(record(9), path(0, 60), 300, 100);
    boss->setHp(8);
    // Power 8 takes the boss from 8 to 0, low from 4 to -4 and high from 9 to 1.
    layer->ShootAllBy(8);
    EXPECT_EQ(destroyed->size(), 2u);
    EXPECT_EQ(boss->getParent(), nullptr);
    EXPECT_EQ(low->getParent(), nullptr);
    EXPECT_EQ(high->getHp(), 1);
    EXPECT_EQ(layer->getEnemiesCount(), 1);
    run(5.0f);
    EXPECT_EQ(layer->getEnemiesCount(), 1) << "a destroyed boss sends no more children";
}

TEST_F(Waves, EnemiesThatAlreadyReachedTheHomeAreNotThereToBeHit) {
    auto* destroyed = observe(MXEnemyLayer::kEnemyDidDestroiedNotification);
    MXEnemy* gone = place(record(1), path(0, 60), 90, 300);
    ASSERT_NE(gone, nullptr);
    gone->move(nullptr);
    run(0.1f);
    ASSERT_EQ(gone->getParent(), nullptr);
    // The arrived enemy has no parent but can still be in the registry, as the test has asked for
    // no count since. Both kinds of shot have to pass over it.
    layer->ShootAllBy(5);
    layer->shootByArea(0, 5, engine::Vec2(90, 300), 100, engine::Rect());
    EXPECT_TRUE(destroyed->empty()) << "no score for an enemy that hit the home";
    EXPECT_EQ(layer->getEnemiesCount(), 0);
}

TEST_F(Waves, AnObserverThatFiresAgainCountsNoEnemyTwice) {
    int posts = 0;
    engine::NotificationCenter::shared().addObserver(this, MXEnemyLayer::kEnemyDidDestroiedNotification,
                                                     [&](engine::Ref*) {
                                                         ++posts;
                                                         // Shoots again from inside the layer's own
                                                         // notification, so enemies are hit and removed while
                                                         // an outer shot is still being handled.
                                                         layer->ShootAllBy(1);
                                                     });
    // Hit points run from 1 to 4. The last enemy falls to the first shot plus those fired by the
    // three earlier posts, and the shot from the fourth post finds nobody, which ends the
    // recursion.
    for (int i = 0; i < 4; ++i) place(record(1 + i), path(0, 60), 200 + 100 * i, 300);
    layer->ShootAllBy(1);
    EXPECT_EQ(posts, 4) << "each chain reaction kills the next one, once";
    EXPECT_EQ(layer->getEnemiesCount(), 0);
}

}  // namespace

namespace {

// The hero's real shots: the rectangle of skill "02" and the circle of skill "01", at level 1.
TEST_F(Waves, ShotsHitWhatTheirScaledAreaCovers) {
    struct Case {
        const char* skill;
        float dx;  // from the shot's centre to the enemy's, along x, in units of the shot's half width
        bool hit;
    };
    for (const Case& c :
         {Case{"02", 0.5f, true}, Case{"02", 3.0f, false}, Case{"01", 0.9f, true}, Case{"01", 3.0f, false}}) {
        engine::Ptr<MXSkill> skill =
            MXSkill::create(GameData::sharedGameData()->getSkillDataWithKey(c.skill));
        ASSERT_TRUE(skill);
        engine::Ptr<MXShootAction> shot = MXShootAction::create(skill.get(), 1);
        ASSERT_TRUE(shot);
        shot->setPosition(400, 300);
        // Distances are measured against the scaled picture, so the cases follow whatever size the
        // skill's record gives.
        float half = shot->getBoundingBox().size.width / 2;
        EXPECT_NEAR(half, skill->getEffectiveArea(1).width / 2, 1e-3) << "the picture is scaled to the area";
        MXEnemy* enemy = place(record(5), path(0, 60), 400 + c.dx * half, 300);
        ASSERT_NE(enemy, nullptr);
        layer->shootBy(shot.get());
        EXPECT_EQ(enemy->getHp(), c.hit ? 5 - shot->getPower() : 5) << c.skill << " at " << c.dx;
        layer->removeEnemey(enemy);
    }
    layer->shootBy(nullptr);
}

}  // namespace
