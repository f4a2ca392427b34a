/*
 * Checks the battle's backdrop: a picture larger than the screen and the home at its left, which
 * flashes red when hit while the picture shakes. Time is stepped to see both effects start and
 * wear off.
 */
#include "../widgets/ScreenFixture.h"
#include "battle/MXBackgroundLayer.h"

namespace {

using BackgroundTest = ScreenTest;

TEST_F(BackgroundTest, PictureOverlapsEveryEdgeAndTheHomeSitsAtTheLeft) {
    engine::Ptr<MXBackgroundLayer> layer = MXBackgroundLayer::create();
    root->addChild(layer);
    layer->setBackground(20);
    layer->setBackground(20);  // replaces, never stacks
    ASSERT_TRUE(layer->getBackground() && layer->getHome());
    EXPECT_EQ(layer->getChildrenCount(), 2u);
    engine::Rect box = layer->getBackground()->getBoundingBox();
    // The picture measures 1126.4 by 880, a tenth more than 1024 by 800, which leaves a margin for
    // the shake to move in.
    EXPECT_NEAR(box.size.width, 1024 * 1.1f, 0.5f);
    EXPECT_NEAR(box.size.height, 800 * 1.1f, 0.5f);
    EXPECT_EQ(layer->getHome()->getPosition(), engine::Vec2(0, 400));
    EXPECT_FLOAT_EQ(layer->getHome()->getScale(), 0.5f);
}

TEST_F(BackgroundTest, AHitFlashesTheHomeAndShakesThePictureBackToItsPlace) {
    engine::Ptr<MXBackgroundLayer> layer = MXBackgroundLayer::create();
    root->addChild(layer);
    layer->setBackground(20);
    engine::Vec2 rest = layer->getBackground()->getPosition();
    layer->homeDidAttacked();
    step(0.1f);
    EXPECT_EQ(layer->getHome()->getColor(), engine::Color3B(255, 0, 0));
    layer->homeDidAttacked();  // a second hit while the first shake runs joins it
    // Both shakes move the same picture at once, so neither may leave an offset behind: at the end
    // it must be back within 0.01 of its place.
    EXPECT_EQ(layer->getBackground()->numberOfRunningActions(), 2u);
    step(0.75f);
    EXPECT_EQ(layer->getHome()->getColor(), engine::Color3B(255, 255, 255));
    EXPECT_EQ(layer->getBackground()->numberOfRunningActions(), 0u);
    EXPECT_NEAR(layer->getBackground()->getPositionX(), rest.x, 0.01f);
    EXPECT_NEAR(layer->getBackground()->getPositionY(), rest.y, 0.01f);
}

TEST_F(BackgroundTest, AMissingPictureLogsAndShowsTheRest) {
    engine::Ptr<MXBackgroundLayer> layer = MXBackgroundLayer::create();
    root->addChild(layer);
    layer->setBackground(99);
    EXPECT_EQ(layer->getBackground(), nullptr);
    EXPECT_TRUE(logged("MXBackgroundLayer: no picture background_99.jpg"));
    // With no picture to shake, the hit must still run through without a crash.
    layer->homeDidAttacked();
    step(0.5f);
}

}  // namespace
