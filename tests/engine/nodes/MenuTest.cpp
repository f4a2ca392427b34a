/*
 * Drives a menu with simulated touches and checks which item is pressed, how it looks while held
 * and which touches reach the layer behind. The fixture puts a touch-claiming layer and then a
 * menu with two buttons into an empty scene, and the tests send finger 1 through the shared
 * director as a began, moved and ended sequence. Presses are counted by the buttons' callbacks,
 * and touches the menu let through by the layer. Other tests cover item alignment, label items and
 * the darkening of buttons that have no pressed picture of their own.
 */
#include <gtest/gtest.h>

#include "NodesTestSupport.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/Texture.h"
#include "engine/scene/Touch.h"

using namespace engine;

namespace {

// A full-screen layer behind the menu that claims every touch it is offered.
class GreedyLayer : public Layer {
  public:
    bool init() override {
        if (!Layer::init()) return false;
        setTouchMode(TouchMode::OneByOne);
        setTouchEnabled(true);
        return true;
    }
    // Returning true claims the touch. Since the layer sits behind the menu, the count rises only
    // for touches the menu did not take.
    bool touchBegan(Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class MenuTest : public ::testing::Test {
  protected:
    // The layer goes in before the menu so that it lies behind it. Both buttons are 100 x 50; the
    // second is moved 200 to the right, which leaves a gap of 100 between them.
    void SetUp() override {
        scene_ = nodestest::runEmptyScene();
        behind_ = makeRef<GreedyLayer>();
        scene_->addChild(behind_);
        menu_ = Menu::create();
        okItem_ = button(Size(100, 50), &okPresses_);
        otherItem_ = button(Size(100, 50), &otherPresses_);
        otherItem_->setPosition(200, 0);
        menu_->addItem(okItem_);
        menu_->addItem(otherItem_);
        scene_->addChild(menu_);
    }
    // The director is shared between tests, so its scene and touch state must not carry over to
    // the next one.
    void TearDown() override { Director::shared().resetForTests(); }

    // The callback holds a pointer to the counter, so each activation shows up directly in the
    // fixture's field.
    Ptr<MenuItemSprite> button(const Size& size, int* presses) {
        return MenuItemSprite::create(Sprite::createColorRect(size), Sprite::createColorRect(size),
                                      [presses](Ref*) { ++*presses; });
    }
    // Item centres on screen: the menu's origin is the screen centre (512, 400).
    void press(const Vec2& p) { Director::shared().dispatchTouchBegan(1, p); }
    void move(const Vec2& p) { Director::shared().dispatchTouchMoved(1, p); }
    void release(const Vec2& p) { Director::shared().dispatchTouchEnded(1, p); }

    Scene* scene_ = nullptr;
    Ptr<GreedyLayer> behind_;
    Ptr<Menu> menu_;
    Ptr<MenuItemSprite> okItem_, otherItem_;
    int okPresses_ = 0, otherPresses_ = 0;
    // The menu's origin plus each item's position: 512 + 0 and 512 + 200. The outside point misses
    // both buttons.
    const Vec2 ok_{512, 400}, other_{712, 400}, outside_{100, 100};
};

}  // namespace

TEST_F(MenuTest, DefaultsPutTheOriginAtTheScreenCentre) {
    EXPECT_EQ(menu_->getPosition(), Vec2(512, 400));
    EXPECT_TRUE(menu_->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(menu_->getTouchPriority(), Menu::kDefaultTouchPriority);
    EXPECT_EQ(okItem_->getContentSize(), Size(100, 50));
    EXPECT_EQ(okItem_->getNormalImage()->getAnchorPoint(), Vec2(0, 0));
}

TEST_F(MenuTest, PressHoldReleaseActivatesOnceWithThePressedLookWhileHeld) {
    press(ok_);
    EXPECT_TRUE(okItem_->isSelected());
    EXPECT_TRUE(okItem_->getSelectedImage()->isVisible());
    EXPECT_FALSE(okItem_->getNormalImage()->isVisible());
    // Items are centred on their position, so the first reaches 50 sideways and 25 up and down. An
    // offset of (20, 10), or (30, 10) at the release, is still on it.
    move(ok_ + Vec2(20, 10));
    EXPECT_TRUE(okItem_->isSelected());
    EXPECT_EQ(okPresses_, 0);  // nothing until release
    release(ok_ + Vec2(30, 10));
    EXPECT_EQ(okPresses_, 1);
    EXPECT_FALSE(okItem_->isSelected());
    EXPECT_TRUE(okItem_->getNormalImage()->isVisible());
    EXPECT_EQ(behind_->began, 0);  // the menu swallowed the touch
}

TEST_F(MenuTest, MovingOffUnselectsAndOnlyAReleaseOnTheSameItemActivates) {
    press(ok_);
    move(outside_);
    EXPECT_FALSE(okItem_->isSelected());
    move(ok_);
    EXPECT_TRUE(okItem_->isSelected());
    // The item was selected again just before this, yet nothing fires: the place of the release
    // decides, not the last move.
    release(outside_);
    EXPECT_EQ(okPresses_, 0);

    press(ok_);
    move(other_);  // onto another item: neither is pressed
    EXPECT_FALSE(okItem_->isSelected());
    EXPECT_FALSE(otherItem_->isSelected());
    release(other_);
    EXPECT_EQ(okPresses_, 0);
    EXPECT_EQ(otherPresses_, 0);

    press(ok_);
    // A cancelled touch ends over the item, but must clear the pressed look without running the
    // callback.
    Director::shared().dispatchTouchCancelled(1, ok_);
    EXPECT_FALSE(okItem_->isSelected());
    EXPECT_EQ(okPresses_, 0);
}

TEST_F(MenuTest, DisabledInvisibleAndHiddenMenusLetTouchesThrough) {
    struct Case {
        const char* what;
        std::function<void()> apply, undo;
    } cases[] = {
        {"item disabled", [&] { okItem_->setEnabled(false); }, [&] { okItem_->setEnabled(true); }},
        {"item invisible", [&] { okItem_->setVisible(false); }, [&] { okItem_->setVisible(true); }},
        {"menu disabled", [&] { menu_->setEnabled(false); }, [&] { menu_->setEnabled(true); }},
        {"parent invisible", [&] { scene_->setVisible(false); }, [&] { scene_->setVisible(true); }},
    };
    for (const Case& c : cases) {
        // Reset for each case because the check below expects exactly one touch; the press count
        // needs no reset, as it has to stay 0 throughout.
        behind_->began = 0;
        c.apply();
        press(ok_);
        release(ok_);
        EXPECT_EQ(okPresses_, 0) << c.what;
        EXPECT_EQ(behind_->began, 1) << c.what;  // not claimed: the layer behind got it
        // Each case starts from a working menu, so that only its own change can explain the
        // result.
        c.undo();
    }
    // A disabled item shows its disabled image when it has one.
    okItem_->setDisabledImage(Sprite::createColorRect(Size(100, 50)));
    okItem_->setEnabled(false);
    EXPECT_TRUE(okItem_->getDisabledImage()->isVisible());
    EXPECT_FALSE(okItem_->getNormalImage()->isVisible());
}

TEST_F(MenuTest, AHandlerThatRemovesTheMenuDoesNotPullTheGroundAway) {
    int calls = 0;
    // A plain pointer, because a counted one captured here would keep the menu alive and defeat
    // the test. It is used only inside the handler, while the scene still holds the menu.
    Menu* raw = menu_.get();
    okItem_->setCallback([&calls, raw](Ref* sender) {
        ++calls;
        raw->removeFromParent();  // the scene held the last reference
        // Reads the sender after its menu has left the scene: whoever runs the callback must keep
        // the item alive until it returns.
        EXPECT_EQ(static_cast<MenuItem*>(sender)->getTag(), 7);
    });
    okItem_->setTag(7);
    // Drops the fixture's own references, leaving the scene's as the one that keeps the menu and
    // its items alive.
    okItem_.reset();
    otherItem_.reset();
    menu_.reset();
    press(ok_);
    release(ok_);
    EXPECT_EQ(calls, 1);
    press(ok_);  // the menu is gone: the layer behind gets the touch
    release(ok_);
    EXPECT_EQ(calls, 1);
    // One and not two: the first tap was taken by the menu, and only the second fell through.
    EXPECT_EQ(behind_->began, 1);
}

TEST_F(MenuTest, AlignsItemsByTheirScaledSizesAroundTheOrigin) {
    // The item's size and its picture's size are set separately, and the row is laid out from the
    // item's.
    otherItem_->setContentSize(Size(50, 20));
    otherItem_->getNormalImage()->setContentSize(Size(50, 20));
    menu_->alignItemsHorizontallyWithPadding(10);
    // The row is 100 + 10 + 50 = 160 wide and starts at -80, so the first centre is -80 + 50 =
    // -30. The second item starts at 30 and its centre is 30 + 25 = 55.
    EXPECT_EQ(okItem_->getPosition(), Vec2(-30, 0));  // total 160: from -80
    EXPECT_EQ(otherItem_->getPosition(), Vec2(55, 0));
    menu_->alignItemsVerticallyWithPadding(10);
    // The column is 50 + 10 + 20 = 80 high. From the top at 40 the first centre is 40 - 25 = 15;
    // the second item's top is at -20, which puts its centre at -30.
    EXPECT_EQ(okItem_->getPosition(), Vec2(0, 15));  // total 80: from 40 down
    EXPECT_EQ(otherItem_->getPosition(), Vec2(0, -30));
    // Laid out in a row, a tap on the second item's new place presses it.
    menu_->alignItemsHorizontallyWithPadding(10);
    press(Vec2(512 + 55, 400));
    release(Vec2(512 + 55, 400));
    EXPECT_EQ(otherPresses_, 1);
}

TEST_F(MenuTest, LabelItemsScaleWhilePressedAndFollowTheirText) {
    int presses = 0;
    Ptr<Label> label = Label::create("OK", "f.ttf", 10);
    Ptr<MenuItemLabel> item = MenuItemLabel::create(label, [&presses](Ref*) { ++presses; });
    item->setPosition(0, -200);
    menu_->addItem(item);
    EXPECT_EQ(item->getContentSize(), Size(12, 12));
    // The item sits 200 below the menu's origin, at 400 - 200 on screen.
    press(Vec2(512, 200));
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f);
    release(Vec2(512, 200));
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    EXPECT_EQ(presses, 1);
    // Two letters are 12 wide and reach 6 to each side; four reach 12. A touch 11 from the centre
    // therefore hits only if the item takes up the label's new size.
    label->setString("x123");  // a label changed behind the item's back still gets its full hit area
    press(Vec2(512 + 11, 200));
    release(Vec2(512 + 11, 200));
    EXPECT_EQ(presses, 2);
    item->setEnabled(false);
    EXPECT_EQ(label->getColor(), item->getDisabledColor());
    item->setEnabled(true);
    EXPECT_EQ(label->getColor(), Color3B::white());

    // The size is set on the class, so it must come before the item is created.
    MenuItemFont::setFontSize(20);
    Ptr<MenuItemFont> font = MenuItemFont::create("Back");
    EXPECT_EQ(font->getContentSize(), Size(48, 24));

    // A plain item with a size is an invisible button.
    Ptr<MenuItem> invisible = MenuItem::create([&presses](Ref*) { presses += 10; });
    invisible->setContentSize(Size(1024, 800));
    Ptr<Menu> fullScreen = Menu::create({invisible});
    scene_->addChild(fullScreen);
    press(outside_);
    release(outside_);
    // The two label presses added 1 each and the invisible button adds 10, so 12 shows that it
    // fired exactly once.
    EXPECT_EQ(presses, 12);
}

// A button without a pressed picture of its own (none, or the normal one again) is drawn darker while held
// and as it was after; one with its own pressed picture shows that picture untouched.
TEST_F(MenuTest, EveryButtonShowsThePressEvenWithoutAPressedPictureOfItsOwn) {
    // The frame cache is shared, so frames left under these names by other tests are cleared
    // first.
    SpriteFrameCache::shared().removeSpriteFrames();
    // White RGBA pixels, 4 bytes each; the two frames below take the left and right halves of the
    // 20 x 10 picture.
    Ptr<Texture> texture = Texture::createWithPixels(std::vector<uint8_t>(20 * 10 * 4, 255), 20, 10, 1);
    SpriteFrameCache::shared().addSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, 10, 10)), "look.png");
    SpriteFrameCache::shared().addSpriteFrame(SpriteFrame::create(texture, Rect(10, 0, 10, 10)), "down.png");
    // The middle case passes a separate sprite showing the same frame as the normal one, which has
    // to count as having no pressed picture.
    const struct {
        const char* pressed;  // nullptr: no pressed picture
        bool darkened;
    } cases[] = {{nullptr, true}, {"look.png", true}, {"down.png", false}};
    for (const auto& c : cases) {
        Ptr<Sprite> normal = Sprite::createWithSpriteFrameName("look.png");
        normal->setColor(Color3B(200, 100, 50));
        Ptr<MenuItemSprite> item = MenuItemSprite::create(
            normal, c.pressed ? Sprite::createWithSpriteFrameName(c.pressed) : nullptr, [](Ref*) {});
        // Called directly, without a menu or a touch, since only the look is being tested.
        item->selected();
        EXPECT_EQ(normal->getColor() != Color3B(200, 100, 50), c.darkened)
            << (c.pressed ? c.pressed : "none");
        if (c.darkened) {
            EXPECT_TRUE(normal->isVisible());
            EXPECT_LT(normal->getColor().r, 200);
        } else {
            EXPECT_TRUE(item->getSelectedImage()->isVisible());
        }
        item->unselected();
        // The original colour is a tint and not white, so an item that simply reset its picture to
        // white on release would fail here.
        EXPECT_EQ(normal->getColor(), Color3B(200, 100, 50));
        EXPECT_TRUE(normal->isVisible());
    }
}
