#include <cmath>

#include "../widgets/ScreenFixture.h"
#include "battle/MXExpBar.h"

namespace {

class ExpBarTest : public ScreenTest {
  protected:
    // A hero with intervals 100, 200, ... 900 at the given experience.
    engine::Ptr<MXCharacter> hero(long exp) {
        engine::Ptr<CharacterData> data(new CharacterData());
        data->id = "02";
        data->skillId = "02";
        for (int i = 0; i < CharacterData::kLevels; ++i) data->hp[i] = 10;
        for (int i = 0; i < CharacterData::kLevelIntervals; ++i) data->levelIntervals[i] = 100 * (i + 1);
        engine::Ptr<MXCharacter> made = MXCharacter::create(data.get());
        made->setExp(exp);
        return made;
    }
    // Runs the bar until it completes (at most limit seconds); returns the seconds it took, or -1.
    float run(MXExpBar* bar, int amount, float limit = 30) {
        bool done = false;
        bar->addExp(amount, [&] { done = true; });
        float t = 0;
        while (!done && t < limit) {
            engine::Director::shared().step(1.0f / 60);
            t += 1.0f / 60;
        }
        return done ? t : -1;
    }
};

TEST_F(ExpBarTest, FillsThroughLevelUpsAndStopsWhereTheAmountEnds) {
    struct Case {
        long exp;
        int amount, level, current, next, levelUps;
    };
    const Case cases[] = {
        {80, 50, 2, 0, 200, 1},       // 80 of 100 + 50: one level-up, the bar stops at 30 of 200
        {0, 0, 1, 0, 100, 0},         // nothing earned: the bar stays
        {0, 100, 2, 0, 200, 1},       // exactly the need: one level-up, then empty
        {50, 700, 4, 0, 400, 3},      // 50 + 700 = 750: levels 2, 3, 4, then 150 of 400
        {4400, 300, 10, 0, 900, 1},   // into level 10: the bar refills with the last interval
        {4400, 1050, 10, 0, 900, 2},  // and shows the level-up again each time it fills
    };
    for (const Case& c : cases) {
        engine::Ptr<MXCharacter> character = hero(c.exp);
        engine::Ptr<MXExpBar> bar = MXExpBar::create(character);
        root->addChild(bar);
        EXPECT_GE(run(bar, c.amount, 60), 0) << c.exp << " + " << c.amount;
        EXPECT_EQ(bar->getLevel(), c.level) << c.exp << " + " << c.amount;
        EXPECT_EQ(bar->getLevelUps(), c.levelUps) << c.exp << " + " << c.amount;
        EXPECT_EQ(bar->getNext(), c.next) << c.exp << " + " << c.amount;
        EXPECT_EQ(bar->getCurrent(), c.current) << c.exp << " + " << c.amount;
        EXPECT_EQ(character->getExp(), c.exp) << "the bar only shows";
        root->removeChild(bar);
    }
}

TEST_F(ExpBarTest, StencilStopsAtTheShareOfTheNeed) {
    engine::Ptr<MXCharacter> character = hero(80);
    engine::Ptr<MXExpBar> bar = MXExpBar::create(character);
    root->addChild(bar);
    float width = bar->getStencil()->getContentSize().width;
    ASSERT_GT(width, 0);
    EXPECT_NEAR(bar->getStencil()->getPositionX(), 0.8f * width, 0.01f);
    run(bar, 50);
    EXPECT_NEAR(bar->getStencil()->getPositionX(), 30.0f / 200 * width, 0.5f);
    EXPECT_EQ(bar->getLevelLabel()->getString(), "Level 2");
    EXPECT_EQ(bar->getBadge()->getScale(), 0) << "the badge is hidden again after the refill";
}

TEST_F(ExpBarTest, ALevelUpShowsItsBadgeAndRestsBeforeTheBarRefills) {
    engine::Ptr<MXCharacter> character = hero(0);
    engine::Ptr<MXExpBar> bar = MXExpBar::create(character);
    root->addChild(bar);
    float width = bar->getStencil()->getContentSize().width;
    // The bar fills (width / 200 s), the badge turns in (0.3 s) and rests (1.5 s), then the empty bar waits
    // the rest of itself (width / 200 s) before it is done.
    float took = run(bar, 100);
    EXPECT_EQ(bar->getLevelUps(), 1);
    EXPECT_NEAR(took, std::trunc(width) / 200 + 0.3f + 1.5f + width / 200, 3.0f / 60);
}

TEST_F(ExpBarTest, TopLevelHeroWaitsHalfASecond) {
    engine::Ptr<MXCharacter> character = hero(4500);
    engine::Ptr<MXExpBar> bar = MXExpBar::create(character);
    root->addChild(bar);
    EXPECT_FLOAT_EQ(bar->getStencil()->getPositionX(), bar->getStencil()->getContentSize().width) << "full";
    float took = run(bar, 300);
    EXPECT_NEAR(took, 0.5f, 2.0f / 60);
    EXPECT_EQ(bar->getLevelUps(), 0);
}

TEST_F(ExpBarTest, NothingEarnedWaitsTheRestOfTheBar) {
    engine::Ptr<MXCharacter> character = hero(50);
    engine::Ptr<MXExpBar> bar = MXExpBar::create(character);
    root->addChild(bar);
    float width = bar->getStencil()->getContentSize().width;
    float took = run(bar, 0);
    EXPECT_NEAR(took, (width - 0.5f * width) / 200, 2.0f / 60);
}

}  // namespace
