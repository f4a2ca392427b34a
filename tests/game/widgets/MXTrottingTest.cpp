/*
 * Tests a strip made of one picture repeated, which sways sideways without end. The first half
 * checks how the copies are laid out, the second runs the clock and checks that the strip moves
 * out and returns to its start.
 */
#include "ScreenFixture.h"
#include "engine/nodes/Sprite.h"
#include "widgets/MXTrotting.h"

namespace {

using TrottingTest = ScreenTest;

TEST_F(TrottingTest, ThreeCopiesSpanTheStripAndTheDriftComesBack) {
    engine::Ptr<MXTrotting> strip = MXTrotting::create("battle_win_gameend.png");
    ASSERT_TRUE(strip);
    std::vector<engine::Sprite*> copies;
    for (const auto& child : strip->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
        // The strip may have other children, so the copies are picked by their frame name.
        if (sprite && sprite->getDisplayFrameName() == "battle_win_gameend.png") copies.push_back(sprite);
    }
    ASSERT_EQ(copies.size(), 3u);
    float picture = copies[0]->getContentSize().width;
    ASSERT_GT(picture, 0);
    EXPECT_FLOAT_EQ(copies[0]->getPositionX(), 0);
    // Neighbours stand one width and a gap of 60 apart: a picture 200 wide gives x 0, 260 and
    // -260, and a total of 3 * 200 + 120 = 720.
    EXPECT_FLOAT_EQ(copies[1]->getPositionX(), picture + 60);
    EXPECT_FLOAT_EQ(copies[2]->getPositionX(), -picture - 60);
    EXPECT_FLOAT_EQ(strip->getTrottingSize().width, 3 * picture + 120);
    EXPECT_EQ(strip->getContentSize(), strip->getTrottingSize());

    strip->setPosition(500, 300);
    root->addChild(strip);
    strip->trotting();
    step(10);
    // After 10 s the strip is a third of its width to the left: 240 for a width of 720.
    EXPECT_NEAR(strip->getPositionX(), 500 - strip->getTrottingSize().width / 3, 0.5f);
    step(34);
    EXPECT_NEAR(strip->getPositionX(), 500, 3) << "one full sway in 44 s (within a frame)";
}

}  // namespace
