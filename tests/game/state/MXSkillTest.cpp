/*
 * Checks a skill's lookup by level and the shot made from it. skillRecord builds a record whose
 * entries can be worked out from the level, and MXShootAction takes power, type and area from the
 * skill at one level. The skill returns the table's power as it is, even below zero, while the
 * shot raises it to at least 1.
 */
#include "StateFixture.h"
#include "state/MXShootAction.h"
#include "state/MXSkill.h"

namespace {

using SkillTest = StateTest;

engine::Ptr<SkillData> skillRecord(int type, float cooldown) {
    engine::Ptr<SkillData> data(new SkillData());
    data->id = "01";
    data->name = "Thunder";
    data->type = type;
    data->cooldown = cooldown;
    for (int i = 0; i < SkillData::kLevels; ++i) {
        // Level n reads entry n - 1, so its power is n - 2: level 1 gives -1 and level 10 gives 8.
        data->powers[i] = i - 1;  // -1, 0, 1, ... 8
        data->areas[i] = engine::Size(100 + 10 * i, 50 + 5 * i);
    }
    return data;
}

TEST_F(SkillTest, PowerAndAreaByLevelClampedToTheTable) {
    engine::Ptr<MXSkill> skill = MXSkill::create(skillRecord(0, 0.5f).get());
    ASSERT_TRUE(skill);
    EXPECT_EQ(skill->getId(), "01");
    EXPECT_FLOAT_EQ(skill->getCooldown(), 0.5f);
    EXPECT_STREQ(skill->getName(), "Thunder");
    // Levels 0 and 11 lie outside the table and take the powers of levels 1 and 10.
    const int levels[][2] = {{1, -1}, {3, 1}, {10, 8}, {0, -1}, {11, 8}};
    for (const auto& c : levels) EXPECT_EQ(skill->getPower(c[0]), c[1]) << c[0];
    // Level 10 reads entry 9: 100 + 90 by 50 + 45.
    EXPECT_EQ(skill->getEffectiveArea(10), engine::Size(190, 95));
    EXPECT_EQ(nullptr, MXSkill::create(nullptr));
}

TEST_F(SkillTest, ANegativeCooldownIsTakenAsZero) {
    engine::Ptr<MXSkill> skill = MXSkill::create(skillRecord(0, -2).get());
    EXPECT_FLOAT_EQ(skill->getCooldown(), 0);
    EXPECT_TRUE(logged("skill 01: cooldown"));
}

TEST_F(SkillTest, AShotCarriesPowerKindAndArea) {
    struct Case {
        int level, power;
    };
    // The table holds -1, 0, 1 and 4 for these levels, so the first two are raised to 1.
    const Case cases[] = {{1, 1}, {2, 1}, {3, 1}, {6, 4}};
    engine::Ptr<MXSkill> circle = MXSkill::create(skillRecord(0, 0.5f).get());
    for (const Case& c : cases) {
        engine::Ptr<MXShootAction> shot = MXShootAction::create(circle.get(), c.level);
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->getPower(), c.power) << "level " << c.level << ": never below 1";
        EXPECT_EQ(shot->getType(), 0);
    }
    engine::Ptr<MXShootAction> shot = MXShootAction::create(circle.get(), 1);
    EXPECT_TRUE(logged("skillId skill_hit_01"));
    // Level 1 has an area of 100 by 50 and the radius is half the width. The box is centred on the
    // position, so it starts at 300 - 50 and 200 - 25.
    EXPECT_FLOAT_EQ(shot->getRadius(), 50);
    shot->setPosition(300, 200);
    engine::Rect box = shot->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 250);
    EXPECT_FLOAT_EQ(box.origin.y, 175);
    EXPECT_FLOAT_EQ(box.size.width, 100);
    EXPECT_FLOAT_EQ(box.size.height, 50);
    EXPECT_EQ(MXShootAction::create(nullptr, 1), nullptr);
}

}  // namespace
