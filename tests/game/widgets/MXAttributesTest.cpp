/*
 * Tests the small boards that show a hero's level and health, skill, experience and record. Each
 * test adds a badge to the screen, feeds it a character or plain numbers through its setters, and
 * reads back the labels, the picture or the fill. Characters get their level through experience,
 * so expForLevel turns a wanted level into points first. Several tests reuse one badge for all
 * their cases, which also shows that a setter replaces what was there before.
 */
#include "ScreenFixture.h"
#include "state/MXCharacter.h"
#include "widgets/MXAttributes.h"

namespace {

using AttributesTest = ScreenTest;

// The least experience that reaches level.
long expForLevel(MXCharacter* hero, int level) {
    long exp = 0;
    // Reaching a level takes one interval fewer than its number: level 1 needs 0, level 3 needs
    // intervals 0 and 1.
    for (int index = 0; index < level - 1; ++index) exp += hero->getExpInteval(index);
    return exp;
}

TEST_F(AttributesTest, LevelShowsTheNumberBelowTenAndTheMaximumTextFromTen) {
    engine::Ptr<MXCharacter> hero = MXGameConfig::getCharacter("02");
    ASSERT_NE(hero, nullptr);
    engine::Ptr<MXLevelAttribute> badge = MXLevelAttribute::create(false);
    root->addChild(badge);
    EXPECT_EQ(badge->getOpacity(), 0) << "the owner fades it in";
    struct Case {
        int level;
        std::string shown;
    };
    // Levels 9 and 10 lie on the two sides of the change to the maximum text.
    for (const Case& c : {Case{1, "1"}, Case{9, "9"}, Case{10, "10 MAX"}}) {
        hero->setExp(expForLevel(hero.get(), c.level));
        // Checks the sum against the hero's own rule, so that a wrong total stops here and not as
        // a puzzling label.
        ASSERT_EQ(hero->getLevel(), c.level);
        badge->setCharacter(hero.get());
        EXPECT_EQ(badge->getLevelLabel()->getString(), c.shown);
        EXPECT_EQ(badge->getHpLabel()->getString(), "HP " + std::to_string(hero->getHpMax()));
        const float right =
            badge->getHpLabel()->getBoundingBox().origin.x + badge->getHpLabel()->getContentSize().width;
        EXPECT_LE(right, badge->getContentSize().width) << "the text stays on its board";
    }
}

TEST_F(AttributesTest, AttackShowsTheSkillIconAndPowerAtTheHerosLevel) {
    engine::Ptr<MXCharacter> hero = MXGameConfig::getCharacter("03");
    ASSERT_NE(hero, nullptr);
    hero->setExp(expForLevel(hero.get(), 5));
    engine::Ptr<MXAttackAttribute> badge = MXAttackAttribute::create(true);
    root->addChild(badge);
    badge->setCharacter(hero.get());
    EXPECT_EQ(badge->getImageLabel()->getDisplayFrameName(),
              "atk_skill_" + hero->getSkill()->getId() + ".png");
    // The power is asked for at level 5, the level the experience above gives the hero.
    EXPECT_EQ(badge->getImageLabel()->getLabel()->getString(),
              "Power " + std::to_string(hero->getSkill()->getPower(5)));
    EXPECT_EQ(badge->getImageLabel()->getOpacity(), 100) << "dimmed";
}

TEST_F(AttributesTest, ExperienceFillIsEmptyAtZeroOrLessAndFullAtTheNextLevel) {
    engine::Ptr<MXExpAttribute> badge = MXExpAttribute::create();
    root->addChild(badge);
    const float width = badge->getStencil()->getContentSize().width;
    ASSERT_GT(width, 0);
    struct Case {
        long next, current;
        float fraction;
    };
    // The fraction is current over next, held between 0 and 1: 25 of 100 gives 0.25, 250 gives 1
    // and -20 gives 0. A next of 0 gives 0 and must not be divided by.
    for (const Case& c : {Case{100, 0, 0}, Case{100, -20, 0}, Case{100, 25, 0.25f}, Case{100, 100, 1},
                          Case{100, 250, 1}, Case{0, 10, 0}}) {
        // Between the two setters the badge holds the new next with the old current, in the last
        // case 250 of 0, so each setter has to cope with such a pair.
        badge->setNextExp(c.next);
        badge->setCurrentExp(c.current);
        EXPECT_FLOAT_EQ(badge->fillFraction(), c.fraction) << c.current << " of " << c.next;
        // The fill is made by moving the stencil, not by resizing it: a stencil 200 wide stands at
        // x 50 for a quarter.
        EXPECT_FLOAT_EQ(badge->getStencil()->getPositionX(), c.fraction * width);
    }
}

TEST_F(AttributesTest, RecordShowsTheNumberWithinItsBoard) {
    engine::Ptr<MXRecordAttribute> badge = MXRecordAttribute::create(false);
    root->addChild(badge);
    // The last value is the largest 32-bit int; its ten digits make the longest text here.
    for (int record : {0, 987654, 2147483647}) {
        badge->setRecord(record);
        EXPECT_EQ(badge->getRecordLabel()->getString(), std::to_string(record));
        // Adding the full width to x treats the label's position as its left edge.
        EXPECT_LE(badge->getRecordLabel()->getPositionX() + badge->getRecordLabel()->getContentSize().width,
                  badge->getContentSize().width);
    }
}

}  // namespace
