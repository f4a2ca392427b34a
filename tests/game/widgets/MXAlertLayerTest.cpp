/*
 * Tests the alert that is built once and shown many times. Its scale tells its state: 0 is hidden,
 * show grows it past full size and settles it at 1, and a press or hide brings it back to 0 while
 * it stays in its parent. The tests step frames between show and the checks, then tap its buttons
 * or the screen under it.
 */
#include "../widgets/ScreenFixture.h"
#include "engine/nodes/Sprite.h"
#include "widgets/MXAlertLayer.h"

namespace {

using AlertTest = ScreenTest;

TEST_F(AlertTest, APressHidesAtOnceAndPassesItsButtonAndTheAlertCanShowAgain) {
    GameData* data = GameData::sharedGameData();
    std::vector<int> pressed;
    engine::Ptr<MXAlertLayer> alert = MXAlertLayer::create(
        engine::Sprite::createWithSpriteFrameName("item_01.png"), data->getItemDataWithKey("01"), root,
        [&](engine::MenuItem* item) { pressed.push_back(item->getTag()); });
    root->addChild(alert);
    EXPECT_FALSE(alert->isShown()) << "built hidden";
    ASSERT_NE(alert->getItemData(), nullptr);
    EXPECT_EQ(alert->getItemData()->id, "01");
    EXPECT_EQ(alert->getTextField(), nullptr);

    for (int tag : {MXAlertLayer::kOkTag, MXAlertLayer::kCancelTag}) {
        alert->show();
        step(7.0f / 24);
        // The step rounds up to 18 frames, 0.3 s, so the scale is read close to its peak and needs
        // the tolerance. The 13 frames of the next step bring the total to 31, past half a second,
        // where it rests at 1.
        EXPECT_NEAR(alert->getScale(), 1.2f, 0.02f);
        step(5.0f / 24);
        EXPECT_FLOAT_EQ(alert->getScale(), 1.0f);
        tapNode(alert->getMenu()->getChildByTag(tag));
        EXPECT_EQ(alert->getScale(), 0) << "hidden at once, no shrink";
        EXPECT_EQ(alert->getParent(), root.get()) << "kept for the next time";
    }
    // Comparing the whole list also proves that each press called back exactly once.
    EXPECT_EQ(pressed, (std::vector<int>{1, 2}));
}

TEST_F(AlertTest, HideAnimatedShrinksInATenthOfASecond) {
    // Picture, item data, target and callback may all be null.
    engine::Ptr<MXAlertLayer> alert = MXAlertLayer::create(nullptr, nullptr, nullptr, nullptr);
    root->addChild(alert);
    alert->show();
    step(0.5f);
    alert->hide(true);
    // No frame has run since hide, so an animated hide must still be near full size here. The 0.12
    // s below become 8 frames, enough for the whole shrink.
    EXPECT_GT(alert->getScale(), 0.5f);
    step(0.12f);
    EXPECT_EQ(alert->getScale(), 0);
    alert->show();
    step(0.5f);
    tapNode(alert->getMenu()->getChildByTag(MXAlertLayer::kOkTag));  // no callback: only hides
    EXPECT_EQ(alert->getScale(), 0);
}

TEST_F(AlertTest, OnlyAShownAlertTakesTheTouchesUnderIt) {
    int under = 0;
    engine::Ptr<engine::MenuItem> item = engine::MenuItem::create([&](engine::Ref*) { ++under; });
    item->setContentSize(engine::Size(200, 200));
    item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    root->addChild(engine::Menu::create({item}));
    engine::Ptr<MXAlertLayer> alert = MXAlertLayer::create(nullptr, nullptr, root, [](engine::MenuItem*) {});
    // The higher order puts the alert above the menu, so a shown alert is offered the touch first.
    root->addChild(alert, 2);
    tap(512, 400);
    EXPECT_EQ(under, 1) << "a hidden alert takes nothing";
    alert->show();
    step(0.5f);
    tap(512, 400);
    EXPECT_EQ(under, 1) << "a shown one takes the touch";
}

}  // namespace
