/*
 * Checks how the hero's bar, the boss's bar and the counter turn numbers into a picture. Both bars
 * are read through the position of their stencil, which moves by the share of hit points left
 * times its width. The hero's stencil moves to the right from 0 and the boss's to the left, so
 * their expected positions have opposite signs.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "battle/MXBossHpBar.h"
#include "battle/MXCharacterHpBar.h"
#include "battle/MXPanelScoreNode.h"

namespace {

using PanelDisplay = SceneTest;

TEST_F(PanelDisplay, TheHeroBarShowsTheShareLeftAndNeverLessThanNothing) {
    struct Case {
        int current, max;
        float share;
        const char* text;
    };
    // A value of -5 counts as 0 in position and text. A maximum of 0 gives a share of 0 instead of
    // a division by zero, while the text still reads 3/0.
    const Case cases[] = {
        {10, 10, 1.0f, "10/10"}, {5, 10, 0.5f, "5/10"}, {0, 10, 0.0f, "0/10"},
        {-5, 10, 0.0f, "0/10"},  {3, 0, 0.0f, "3/0"},
    };
    engine::Ptr<MXCharacterHpBar> bar = MXCharacterHpBar::create();
    ASSERT_TRUE(bar);
    const float width = bar->getStencil()->getContentSize().width;
    // With a width of 0 every expected position would be 0 and the cases below would prove
    // nothing.
    ASSERT_GT(width, 0) << "the bar's pictures are in the atlas";
    for (const Case& c : cases) {
        bar->setMax(c.max);
        bar->setCurrent(c.current);
        EXPECT_FLOAT_EQ(bar->getStencil()->getPositionX(), c.share * width) << c.current << "/" << c.max;
        EXPECT_EQ(bar->getLabel()->getString(), c.text);
        EXPECT_GE(bar->getCurrent(), 0);
    }
}

TEST_F(PanelDisplay, TheBossBarShrinksTowardsItsRightEndAndHidesBelowOne) {
    engine::Ptr<MXBossHpBar> bar = MXBossHpBar::create();
    ASSERT_TRUE(bar);
    const float width = bar->getStencil()->getContentSize().width;
    ASSERT_GT(width, 0);
    EXPECT_FALSE(bar->isVisible()) << "no boss hit points yet";
    bar->setMax(500);
    bar->setCurrent(500);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FLOAT_EQ(bar->getStencil()->getPositionX(), -width);
    bar->setCurrent(250);
    // 250 of 500 is half, so the stencil stands at half its width to the left; at full strength it
    // stands at the whole width.
    EXPECT_FLOAT_EQ(bar->getStencil()->getPositionX(), -width / 2);
    bar->setCurrent(0);
    EXPECT_FALSE(bar->isVisible());
    // Visibility hangs on the current points alone: 7 shows the bar even though no share can be
    // worked out from a maximum of 0.
    bar->setMax(0);
    bar->setCurrent(7);
    EXPECT_TRUE(bar->isVisible()) << "a boss of unknown strength still shows its bar";
}

TEST_F(PanelDisplay, TheCounterShowsTheNumberOrNothingForMinusOne) {
    engine::Ptr<MXPanelScoreNode> counter = MXPanelScoreNode::create();
    ASSERT_TRUE(counter);
    ASSERT_TRUE(counter->getLabel()) << "the glyph sheet is in the atlas";
    for (int n : {0, 7, 12, 120}) {
        counter->setScore(n);
        EXPECT_EQ(counter->getLabel()->getString(), std::to_string(n));
        EXPECT_EQ(counter->getScore(), n);
    }
    // The value -1 is kept as the score and only its text is blank, so it can still be read back.
    counter->setScore(-1);
    EXPECT_EQ(counter->getLabel()->getString(), "");
    EXPECT_EQ(counter->getScore(), -1);
}

}  // namespace
