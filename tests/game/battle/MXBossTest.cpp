/*
 * Follows a boss from its entry to its removal and checks when it can be hurt, when it sends
 * children, which ones it draws and what a pause does to it. The tests build a boss record, let
 * the boss enter the layer as in the game and run time up to just before and just after a limit.
 * Children are read back from the layer's registered enemies, so a child counts only once the
 * layer knows it.
 */
#include <gtest/gtest.h>

#include <set>

#include "BattleFixture.h"
#include "battle/MXBoss.h"

using battletest::BattleFixture;
using battletest::kHeight;
using battletest::kWidth;

namespace {

class Boss : public BattleFixture {
  protected:
    // A boss record with the given children (id, weight), picture "26" (the shipped first boss).
    const BossData* bossRecord(std::vector<ChildEnemyData> kids, int hp = 30) {
        // Ids count up from "b0" within a test, which the log check on the fire interval relies
        // on. A record has five child slots; further kids are dropped and unused slots keep their
        // defaults.
        engine::Ptr<BossData> b(new BossData());
        b->id = "b" + std::to_string(bosses.size());
        b->img = "26";
        b->pathId = "01";
        b->hp = hp;
        b->score = 300;
        for (std::size_t i = 0; i < kids.size() && i < 5; ++i) b->children[i] = kids[i];
        bosses.push_back(b);
        return b.get();
    }
    // Places the boss as the wave generator does and starts its entry.
    MXBoss* enter(const BossData* data, float interval = 1.0f, int level = 5) {
        engine::Ptr<MXBoss> boss = MXBoss::create(data);
        if (!boss) return nullptr;
        const engine::Size& size = boss->getPicture()->getContentSize();
        // The boss starts just outside the field, its left edge on the right border and its lower
        // edge at 0. Interval and level are set before move starts the entry.
        boss->setPosition(kWidth + size.width / 2, size.height / 2);
        boss->setup(interval);
        boss->setLevel(level);
        boss->move([this](MXEnemy* e) { arrivals.push_back(e); });
        layer->addChild(boss);
        return boss.get();
    }
    // Children the boss has sent so far (registered enemies other than bosses).
    std::vector<MXEnemy*> children() const {
        std::vector<MXEnemy*> out;
        for (const engine::Ptr<MXEnemy>& e : layer->getEnemies())
            if (!dynamic_cast<MXBoss*>(e.get())) out.push_back(e.get());
        return out;
    }
    std::vector<engine::Ptr<BossData>> bosses;
    std::vector<MXEnemy*> arrivals;
};

TEST_F(Boss, CannotBeHurtDuringItsEntryAndPostsWhenItHasAppeared) {
    auto* appeared = observe(MXBoss::kDidAppearNotification);
    auto* hpChanged = observe(MXBoss::kHpDidChangedNotification);
    MXBoss* boss = enter(bossRecord({{"01", 100}}));
    ASSERT_NE(boss, nullptr);
    EXPECT_FLOAT_EQ(boss->getScale(), 1.0f);
    // The entry takes 2 s: at 1.9 s the boss is still out of reach, at 2.05 s it has appeared. The
    // hp of 31 then drops by 5 to 26.
    run(1.9f);
    boss->gotDamage(5);
    EXPECT_EQ(boss->getHp(), 30 + 1) << "level 5 adds 1; the entry hit took nothing";
    EXPECT_TRUE(hpChanged->empty());
    EXPECT_TRUE(appeared->empty());
    EXPECT_TRUE(audio->calls.empty()) << "no sound for an ignored hit";

    run(0.15f);
    ASSERT_EQ(appeared->size(), 1u);
    EXPECT_EQ((*appeared)[0], boss);
    const engine::Size& size = boss->getPicture()->getContentSize();
    EXPECT_EQ(boss->getPosition(), engine::Vec2(kWidth - size.width / 2, size.height / 2));
    boss->gotDamage(5);
    EXPECT_EQ(boss->getHp(), 26);
    ASSERT_EQ(hpChanged->size(), 1u);
    EXPECT_EQ((*hpChanged)[0], boss);
    EXPECT_EQ(effects("monster.mp3"), 1);
    EXPECT_EQ(effects("minion.mp3"), 0);
    EXPECT_TRUE(logged("BOss gotDamage"));
    run(10.0f);
    EXPECT_EQ(boss->getPosition(), engine::Vec2(kWidth - size.width / 2, size.height / 2)) << "it stays";
}

TEST_F(Boss, FiresFirstAfterThreeSecondsThenEveryIntervalAndTheLayerRegistersTheChildren) {
    MXBoss* boss = enter(bossRecord({{"01", 100}}), 1.5f, 4);
    ASSERT_NE(boss, nullptr);
    // The 3 s count from the start of the entry, not from its end. With an interval of 1.5 s the
    // second child is due at 4.5 s, and the test looks at 4.55 s.
    run(2.95f);
    EXPECT_TRUE(children().empty());
    run(0.1f);
    ASSERT_EQ(children().size(), 1u);
    run(1.5f);
    EXPECT_EQ(children().size(), 2u);
    MXEnemy* child = children()[0];
    EXPECT_EQ(child->getId(), "01");
    EXPECT_EQ(child->getLevel(), 4) << "levelled like the boss";
    EXPECT_EQ(child->getParent(), layer.get());
    EXPECT_LT(child->getPositionX(), kWidth) << "it travels";
    float y = children()[1]->getPositionY();
    EXPECT_GE(y, 0.1f * kHeight);  // walker path "01": between 1 and 3 tenths
    EXPECT_LT(y, 0.3f * kHeight);
    run(30.0f);
    EXPECT_GE(arrivals.size(), 2u) << "children run the boss's arrival call";
    EXPECT_EQ(arrivals[0], child);
}

TEST_F(Boss, DrawsOnlyWeightedChildrenAndSkipsMissingRecords) {
    MXBoss* only = enter(bossRecord({{"02", 100}, {"03", 0}, {"04", 0}, {"05", 0}, {"01", 0}}), 0.5f);
    ASSERT_NE(only, nullptr);
    run(3.0f + 0.5f * 20);
    std::set<std::string> ids;
    for (MXEnemy* e : children()) ids.insert(e->getId());
    EXPECT_EQ(ids, std::set<std::string>{"02"});
    EXPECT_GE(children().size(), 15u);
    layer->removeEnemey(only);

    // children() returns a new vector, so removing enemies from the layer does not disturb this
    // loop.
    for (MXEnemy* e : children()) layer->removeEnemey(e);
    MXBoss* ghostly = enter(bossRecord({{"99", 50}, {"01", 50}}), 0.5f);
    ASSERT_NE(ghostly, nullptr);
    EXPECT_EQ(ghostly->getChild(0), nullptr) << "no template for a missing record";
    EXPECT_NE(ghostly->getChild(1), nullptr);
    // The first tick comes at 3 s and 39 more follow every 0.5 s. With weights of 50 and 50 about
    // 20 of the 40 draw the empty slot, and the wide bounds of 8 and 32 leave room for chance.
    run(3.0f + 0.5f * 39 + 0.01f);  // 40 ticks
    ids.clear();
    for (MXEnemy* e : children()) ids.insert(e->getId());
    EXPECT_EQ(ids, std::set<std::string>{"01"});
    EXPECT_GT(children().size(), 8u) << "the other slot still sends";
    EXPECT_LT(children().size(), 32u) << "a tick that draws the empty slot sends nothing";
}

TEST_F(Boss, BadIntervalsAreRaisedAndRemovalStopsTheFiring) {
    MXBoss* boss = enter(bossRecord({{"01", 100}}), 0.0f);
    ASSERT_NE(boss, nullptr);
    EXPECT_FLOAT_EQ(boss->getFireInterval(), MXBoss::kMinimumFireInterval);
    EXPECT_TRUE(logged("boss b0: fire interval 0 raised to 0.25"));
    // At the raised interval of 0.25 s the ticks fall at 3, 3.25, 3.5, 3.75 and 4 s, which makes
    // five children.
    run(3.0f + 0.25f * 4 + 0.01f);
    size_t sent = children().size();
    EXPECT_EQ(sent, 5u);
    layer->removeEnemey(boss);
    // Longer than one interval, so a boss that went on firing would have sent another child.
    run(0.3f);
    std::vector<MXEnemy*> after = children();
    EXPECT_EQ(after.size(), sent) << "no more children";
    run(5.0f);
    EXPECT_LT(after[0]->getPositionX(), kWidth - 100) << "those already sent go on";
}

TEST_F(Boss, PausedBossesNeitherMoveNorFire) {
    MXBoss* boss = enter(bossRecord({{"01", 100}}));
    ASSERT_NE(boss, nullptr);
    run(1.0f);
    float x = boss->getPositionX();
    layer->pause();
    run(5.0f);
    EXPECT_FLOAT_EQ(boss->getPositionX(), x);
    EXPECT_TRUE(children().empty());
    EXPECT_FALSE(boss->isAppeared());
    layer->resume();
    // Unpaused time is 1 + 1.05 = 2.05 s, past the entry's 2 s. One second more makes 3.05 s, just
    // past the first tick at 3 s.
    run(1.05f);
    EXPECT_TRUE(boss->isAppeared());
    run(1.0f);
    EXPECT_EQ(children().size(), 1u) << "the first child comes 3 s of unpaused time after the entry began";
}

}  // namespace
