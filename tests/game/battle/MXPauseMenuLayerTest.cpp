/*
 * Drives the pause menu with simulated taps and compares what it posts, shows and switches. The
 * fixture subscribes to the button notification before it creates the menu, so the tag of each
 * posted button lands in `posted` in press order. The tests then read that list, the menu's alert,
 * the count of opened exits and the sound switch. The notification centre and the game
 * configuration are shared by the whole process, so a test must undo what it registers or toggles.
 */
#include "../widgets/ScreenFixture.h"
#include "app/Common.h"
#include "battle/MXBattleExits.h"
#include "battle/MXPauseMenuLayer.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/NotificationCenter.h"

namespace {

class PauseMenuTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip in the base set-up returns only from that function, so it has to be checked here,
        // or the menu would be built on a screen that was never prepared.
        if (IsSkipped()) return;
        engine::NotificationCenter::shared().addObserver(
            this, MXPauseMenuLayer::kButtonClickNotification, [this](engine::Ref* item) {
                auto* button = dynamic_cast<engine::MenuItem*>(item);
                // An object that is not a menu item is recorded as -1, so a wrong sender shows up
                // in the list instead of being dropped.
                posted.push_back(button ? button->getTag() : -1);
            });
        menu = MXPauseMenuLayer::create();
        root->addChild(menu, 6);
        menu->show();
    }
    void TearDown() override {
        // The observer's lambda holds a bare `this`. It must be removed before the fixture is
        // destroyed, or a later post would call into a dead object.
        engine::NotificationCenter::shared().removeAllObservers(this);
        ScreenTest::TearDown();
    }
    void press(int tag) { tapNode(menu->getButton(tag)); }
    std::string soundPicture() const {
        auto* sprite =
            dynamic_cast<engine::Sprite*>(menu->getButton(MXPauseMenuLayer::kSoundTag)->getNormalImage());
        return sprite ? sprite->getDisplayFrameName() : "";
    }
    engine::Ptr<MXPauseMenuLayer> menu;
    std::vector<int> posted;
};

TEST_F(PauseMenuTest, EveryPressIsPostedWithItsButton) {
    press(MXPauseMenuLayer::kResumeTag);
    press(MXPauseMenuLayer::kSoundTag);
    press(MXPauseMenuLayer::kHomeTag);
    EXPECT_EQ(posted, (std::vector<int>{2, 3, 1}));
}

TEST_F(PauseMenuTest, HomeAsksOnceAndOkLeavesCancelStays) {
    // The count is taken as a baseline because it is static; only the difference made by this test
    // is compared.
    int opened = MXBattleExits::openCount();
    press(MXPauseMenuLayer::kHomeTag);
    MXTextAlertLayer* alert = menu->getAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getLabel()->getString(), MXGameConfig::localizedText("warning"));
    EXPECT_FALSE(menu->getMenu()->isVisible()) << "the buttons make way for the question";
    // The buttons are hidden by now, so the handler is called directly to reach the case of a
    // second press while the question is open.
    menu->onItemClicked(menu->getButton(MXPauseMenuLayer::kHomeTag));
    EXPECT_EQ(menu->getAlert(), alert) << "a second press opens no second alert";
    step(0.25f);

    // The menu lets go of its alert on this tap, so the raw pointer is not used afterwards; the
    // second round asks for the alert again.
    tapNode(alert->getMenu()->getChildByTag(MXTextAlertLayer::kCancelTag));
    EXPECT_EQ(menu->getAlert(), nullptr);
    EXPECT_TRUE(menu->isVisible()) << "cancel leaves the battle paused";
    EXPECT_TRUE(menu->getMenu()->isVisible());
    EXPECT_EQ(MXBattleExits::openCount(), opened);

    press(MXPauseMenuLayer::kHomeTag);
    ASSERT_NE(menu->getAlert(), nullptr);
    step(0.25f);
    tapNode(menu->getAlert()->getMenu()->getChildByTag(MXTextAlertLayer::kOkTag));
    EXPECT_EQ(MXBattleExits::openCount(), opened + 1);
    EXPECT_EQ(menu->getAlert(), nullptr);
}

TEST_F(PauseMenuTest, HidingClosesAnOpenQuestion) {
    press(MXPauseMenuLayer::kHomeTag);
    ASSERT_NE(menu->getAlert(), nullptr);
    menu->hide();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(menu->getAlert(), nullptr);
    menu->show();
    press(MXPauseMenuLayer::kHomeTag);
    EXPECT_NE(menu->getAlert(), nullptr) << "a new question after the next pause";
}

TEST_F(PauseMenuTest, SoundTogglesTheSwitchAndThePicture) {
    // The expected pictures depend on starting with the sound on. The second press at the end puts
    // the shared switch back to that state.
    ASSERT_TRUE(MXGameConfig::isSoundOn());
    EXPECT_EQ(soundPicture(), "btn_sound.png");
    press(MXPauseMenuLayer::kSoundTag);
    EXPECT_FALSE(MXGameConfig::isSoundOn());
    EXPECT_FALSE(Common::soundOn);
    EXPECT_EQ(soundPicture(), "btn_sound_a.png");
    press(MXPauseMenuLayer::kSoundTag);
    EXPECT_TRUE(MXGameConfig::isSoundOn());
    EXPECT_EQ(soundPicture(), "btn_sound.png");
}

TEST_F(PauseMenuTest, AHiddenMenuTakesNoTouch) {
    menu->hide();
    press(MXPauseMenuLayer::kResumeTag);
    EXPECT_TRUE(posted.empty());
}

}  // namespace
