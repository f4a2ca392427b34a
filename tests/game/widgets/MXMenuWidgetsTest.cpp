/*
 * Tests the widgets the menu screens share: the alert, the page arrows, the top bar and the icon
 * with text. Each test puts its widget under the fixture's root, steps frames where something is
 * animated, and taps buttons by their place on the screen. Presses are seen through local counters
 * that the callbacks hold by reference. Places are compared in world coordinates, on a screen of
 * 1024 by 800 with y growing upwards.
 */
#include "ScreenFixture.h"
#include "app/Common.h"
#include "engine/nodes/EditBox.h"
#include "widgets/ImageLabel.h"
#include "widgets/MXAlertLayer.h"
#include "widgets/MXPageControl.h"
#include "widgets/MXTopNavigator.h"

namespace {

using MenuWidgetsTest = ScreenTest;

// A bounding box is in the coordinates of the node's parent, so the parent converts it; the node
// must have one. Just the origin is converted and the size is kept, so the result holds while no
// ancestor scales or turns the node.
engine::Rect worldBox(engine::Node* node) {
    engine::Rect box = node->getBoundingBox();
    engine::Vec2 origin = node->getParent()->convertToWorldSpace(box.origin);
    return engine::Rect(origin, box.size);
}

TEST_F(MenuWidgetsTest, AlertPressHidesAtOnceAndPassesTheButton) {
    for (int tag : {MXAlertLayer::kOkTag, MXAlertLayer::kCancelTag}) {
        int pressed = 0;
        // The alert never has a scale of -1 here, so finding 0 later proves both that the callback
        // ran and that the alert was hidden by then.
        float scaleInCallback = -1;
        // Declared before the callback is made, which refers to it: the pointer is still null at
        // that moment and is set long before a button can be pressed.
        engine::Ptr<MXAlertLayer> alert;
        alert = MXAlertLayer::create(engine::Sprite::createWithSpriteFrameName("item_01.png"),
                                     GameData::sharedGameData()->getItemDataWithKey("01"), root,
                                     [&](engine::MenuItem* item) {
                                         pressed = item->getTag();
                                         scaleInCallback = alert->getScale();
                                     });
        root->addChild(alert);
        EXPECT_FALSE(alert->isShown()) << "built hidden";
        ASSERT_NE(alert->getItemData(), nullptr);
        EXPECT_EQ(alert->getItemData()->id, "01");
        alert->show();
        // Rounds up to 18 frames, 0.3 s, while the alert is still larger than full size. The next
        // 0.3 s let it settle at 1.
        step(7.0f / 24);
        EXPECT_GT(alert->getScale(), 1.1f) << "grows past full size first";
        step(0.3f);
        EXPECT_FLOAT_EQ(alert->getScale(), 1.0f);
        tapNode(alert->getMenu()->getChildByTag(tag));
        EXPECT_EQ(pressed, tag);
        EXPECT_EQ(scaleInCallback, 0) << "hidden before the callback runs, without shrinking";
        EXPECT_EQ(alert->getParent(), root.get()) << "kept for the next show";
        alert->show();
        step(0.5f);
        EXPECT_TRUE(alert->isShown()) << "shows again";
        alert->hide(true);
        // Three frames are half of the 0.1 s shrink, so the alert is still visible. Six more bring
        // the total to 0.15 s, past its end.
        step(0.05f);
        EXPECT_GT(alert->getScale(), 0) << "animated hide shrinks over 0.1 s";
        step(0.1f);
        EXPECT_FALSE(alert->isShown());
        // The callback refers to locals of this pass, so the alert leaves the scene before they go
        // out of scope.
        alert->removeFromParent();
    }
}

TEST_F(MenuWidgetsTest, ShownAlertTakesTouchesAndHiddenTakesNone) {
    int under = 0;
    engine::Ptr<engine::MenuItem> item = engine::MenuItem::create([&](engine::Ref*) { ++under; });
    item->setContentSize(engine::Size(1024, 800));
    engine::Ptr<engine::Menu> menu = engine::Menu::create({item});
    root->addChild(menu);
    engine::Ptr<MXAlertLayer> alert = MXAlertLayer::create(nullptr, nullptr, nullptr, nullptr);
    root->addChild(alert, 5);
    // The point is far from the middle of the screen, so the shown alert below has to take touches
    // beyond its centre as well.
    tap(100, 100);
    EXPECT_EQ(under, 1) << "a hidden alert lets the screen work";
    alert->show();
    step(0.5f);
    tap(100, 100);
    EXPECT_EQ(under, 1) << "a shown alert takes the touch";
    tapNode(alert->getMenu()->getChildByTag(MXAlertLayer::kOkTag));
    EXPECT_FALSE(alert->isShown()) << "without a callback a press only hides";
    // The count stood at 1 before the press on OK. Reaching 2 with this tap shows that the press
    // did not fall through to the item and that the hidden alert takes touches no longer.
    tap(100, 100);
    EXPECT_EQ(under, 2);
}

TEST_F(MenuWidgetsTest, AlertTextFieldTakesTypingOverTheBanner) {
    // The null picture makes a field without a background.
    engine::Ptr<engine::EditBox> field =
        engine::EditBox::create(engine::Size(300, 60), engine::Ptr<engine::NineSliceSprite>());
    engine::Ptr<MXAlertLayer> alert = MXAlertLayer::createWithTextField(nullptr, field, nullptr, nullptr);
    root->addChild(alert);
    EXPECT_EQ(alert->getTextField(), field.get());
    EXPECT_EQ(alert->getItemData(), nullptr);
    alert->show();
    step(0.5f);
    tap(1024 / 4.0f, 400);
    ASSERT_TRUE(field->isFocused()) << "the field is served before the alert's banner";
    field->insertText("ABC");
    EXPECT_EQ(field->getText(), "ABC");
    // Without animation the hiding is immediate, so the focus must be gone with no frame stepped.
    alert->hide(false);
    EXPECT_FALSE(field->isFocused()) << "hiding ends the typing";
}

TEST_F(MenuWidgetsTest, PageArrowsSitAPaddingInFromEachEdge) {
    int previous = 0, next = 0;
    engine::Ptr<MXPageControl> pages = MXPageControl::create(
        root, [&](engine::Ref*) { ++previous; }, [&](engine::Ref*) { ++next; });
    root->addChild(pages);
    engine::Rect left = worldBox(pages->getPreviousButton());
    engine::Rect right = worldBox(pages->getNextButton());
    // The arrows mirror each other: the left edge of one is the padding from x 0, the right edge
    // of the other the same padding from 1024. Both are centred at half of 800.
    EXPECT_NEAR(left.origin.x, Common::designLeftPadding, 0.5f);
    EXPECT_NEAR(right.origin.x + right.size.width, 1024 - Common::designLeftPadding, 0.5f);
    EXPECT_NEAR(left.origin.y + left.size.height / 2, 400, 0.5f);
    // The two arrows get different numbers of taps, so swapped callbacks would show.
    tapNode(pages->getNextButton());
    tapNode(pages->getNextButton());
    tapNode(pages->getPreviousButton());
    EXPECT_EQ(next, 2);
    EXPECT_EQ(previous, 1);
}

TEST_F(MenuWidgetsTest, NavigatorPutsTitleTopLeftAndBackTopRight) {
    int back = 0;
    engine::Ptr<MXTopNavigator> bar =
        MXTopNavigator::create("shop_title.png", root, [&](engine::Ref*) { ++back; });
    // The bar is moved to -512, 400, half a screen left and up. With that offset its buttons must
    // land in the top corners checked below.
    bar->setPosition(-1024 / 2.0f, 800 / 2.0f);
    root->addChild(bar);
    engine::Rect title = worldBox(bar->getTitleButton());
    engine::Rect button = worldBox(bar->getBackButton());
    EXPECT_NEAR(title.origin.x, Common::designLeftPadding, 0.5f);
    // Half the top margin down, as the back button's top, so that the ribbon keeps off the screen's edge.
    EXPECT_NEAR(title.origin.y + title.size.height, 800 - Common::designTopPadding / 2, 0.5f);
    EXPECT_NEAR(button.origin.x + button.size.width, 1024 - Common::designLeftPadding, 0.5f);
    EXPECT_NEAR(button.origin.y + button.size.height, 800 - Common::designTopPadding / 2, 0.5f);
    EXPECT_GT(button.size.width, 0) << "the back picture is in the atlas";
    // The title is a button as well, so it is tapped to show that it is not tied to the back
    // callback.
    tapNode(bar->getTitleButton());
    EXPECT_EQ(back, 0) << "the title does nothing";
    tapNode(bar->getBackButton());
    EXPECT_EQ(back, 1);
}

TEST_F(MenuWidgetsTest, ImageLabelFloatsTheChangeAndCapsTheCount) {
    struct Case {
        int before, after;
        const char* floated;
        int reported;
    };
    // The float shows the difference of the uncapped counts, while getCount stops at 5: 10 to 7
    // floats "- 3" and reports 5, 0 to 2 floats "+ 2" and reports 2.
    for (const Case& c :
         {Case{10, 7, "- 3", 5}, Case{4, 7, "+ 3", 5}, Case{3, 3, "- 0", 3}, Case{0, 2, "+ 2", 2}}) {
        // A new icon for each case makes the child counts start from one, the text label alone.
        engine::Ptr<ImageLabel> icon = ImageLabel::create("menu_stamina01.png");
        root->addChild(icon);
        icon->setText("12:00");
        icon->setCount(c.before, false);
        ASSERT_EQ(icon->getChildrenCount(), 1u) << "no float without animation";
        icon->setCount(c.after, true);
        ASSERT_EQ(icon->getChildrenCount(), 2u);
        // The float is added after the text label, so it is the second child.
        auto* floated = dynamic_cast<engine::Label*>(icon->getChildren()[1].get());
        ASSERT_NE(floated, nullptr);
        EXPECT_EQ(floated->getString(), c.floated);
        EXPECT_EQ(icon->getCount(), c.reported);
        EXPECT_EQ(icon->getLabel()->getString(), "12:00") << "the count leaves the text alone";
        // 27 frames, 0.45 s, outlast the float.
        step(0.45f);
        EXPECT_EQ(icon->getChildrenCount(), 1u) << "the float removes itself";
        icon->removeFromParent();
    }
}

TEST_F(MenuWidgetsTest, ImageLabelTextSitsRightOfTheIconAndFadesWithIt) {
    engine::Ptr<ImageLabel> icon = ImageLabel::create("menu_cocoa01.png");
    root->addChild(icon);
    ASSERT_GT(icon->getFontSize(), 0);
    EXPECT_FLOAT_EQ(icon->getFontSize(), icon->getContentSize().height);
    // The icon's height is its nominal font size and the text is drawn at 0.8 of it: an icon 50
    // high gives 40.
    EXPECT_FLOAT_EQ(icon->getLabel()->getFontSize(), icon->getFontSize() * 0.8f);
    icon->setText("250");
    EXPECT_FLOAT_EQ(icon->getLabel()->getPositionX(), icon->getContentSize().width + 10);
    // The opacity is set on the icon alone; the label's displayed opacity has to follow.
    icon->setOpacity(0);
    EXPECT_EQ(icon->getLabel()->getDisplayedOpacity(), 0);
}

}  // namespace
