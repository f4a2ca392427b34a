/*
 * Tests the alert that shows a text and serves one press. It is built at scale 0, show grows it to
 * 1, and a press passes the button to the callback, if there is one, and takes the alert out of
 * its parent. The callback also decides the buttons: with none there is just OK, with one there is
 * Cancel too.
 */
#include "ScreenFixture.h"
#include "widgets/MXTextAlertLayer.h"

namespace {

using TextAlertTest = ScreenTest;

TEST_F(TextAlertTest, WithoutACallbackOnlyOkShowsAndAPressRemovesIt) {
    engine::Ptr<MXTextAlertLayer> alert = MXTextAlertLayer::create("Hello", nullptr, nullptr);
    root->addChild(alert);
    EXPECT_EQ(alert->getScale(), 0) << "built hidden";
    alert->show();
    // Runs 15 frames, by which the growth has ended and the buttons are at full size for the tap.
    step(0.25f);
    EXPECT_FLOAT_EQ(alert->getScale(), 1.0f);
    ASSERT_EQ(alert->getMenu()->getChildrenCount(), 1u);
    engine::Node* ok = alert->getMenu()->getChildren()[0].get();
    EXPECT_EQ(ok->getTag(), MXTextAlertLayer::kOkTag);
    tapNode(ok);
    // The pointer held by the test keeps the alert alive after its removal, so its parent can
    // still be read.
    EXPECT_EQ(alert->getParent(), nullptr);
}

TEST_F(TextAlertTest, APressPassesItsButtonAndTheAlertGoes) {
    for (int tag : {MXTextAlertLayer::kOkTag, MXTextAlertLayer::kCancelTag}) {
        int pressed = 0;
        // A press removes the alert, so each button needs a new one.
        engine::Ptr<MXTextAlertLayer> alert = MXTextAlertLayer::create(
            "Sure?", root, [&](engine::MenuItem* item) { pressed = item->getTag(); });
        root->addChild(alert);
        alert->show();
        step(0.25f);
        ASSERT_EQ(alert->getMenu()->getChildrenCount(), 2u);
        engine::Node* button = alert->getMenu()->getChildByTag(tag);
        ASSERT_NE(button, nullptr);
        tapNode(button);
        EXPECT_EQ(pressed, tag);
        EXPECT_EQ(alert->getParent(), nullptr);
    }
}

TEST_F(TextAlertTest, TouchesDoNotReachTheButtonsUnderIt) {
    int under = 0;
    engine::Ptr<engine::MenuItem> item = engine::MenuItem::create([&](engine::Ref*) { ++under; });
    item->setContentSize(engine::Size(200, 200));
    item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    engine::Ptr<engine::Menu> menu = engine::Menu::create({item});
    root->addChild(menu);
    tap(512, 400);
    EXPECT_EQ(under, 1);
    engine::Ptr<MXTextAlertLayer> alert = MXTextAlertLayer::create("Sure?", root, [](engine::MenuItem*) {});
    // The alert goes above the menu, so that the tap on the same point meets it first.
    root->addChild(alert, 2);
    alert->show();
    step(0.25f);
    tap(512, 400);
    EXPECT_EQ(under, 1) << "the alert's band takes the touch";
}

}  // namespace
