/*
 * Checks the game-wide manager: the once-a-second stamina timer, the conversion of seconds to
 * points, the hand-over of selected items and the tutorial flag. The manager is a singleton and
 * lasts from test to test, so timers and flags are put back at the end. The timer runs on director
 * frames, which is why a scene is started first.
 */
#include "StateFixture.h"
#include "engine/scene/Scene.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"
#include "state/GameManager.h"
#include "state/MXGameConfig.h"

namespace {

class GameManagerTest : public StateTest {
  protected:
    void SetUp() override {
        StateTest::SetUp();
        engine::Director::shared().runWithScene(engine::Scene::create());
        // A step of zero length brings the new scene in without using up any of the second a test
        // is about to measure.
        engine::Director::shared().step(0);
        engine::NotificationCenter::shared().addObserver(this, MXGameConfig::kStaminaChangedNotification,
                                                         [this](engine::Ref*) { ++posts; });
    }
    void TearDown() override {
        GameManager::getInstance()->stopCountStamina();
        engine::NotificationCenter::shared().removeAllObservers(this);
        StateTest::TearDown();
    }
    int posts = 0;
};

// With two timers the first second would take 1497 to 1499. Instead there are three ticks and
// three posts up to 1500, and none in the two seconds after that.
TEST_F(GameManagerTest, OneTimerTicksOnceASecondUntilTheClockIsFull) {
    GameManager* manager = GameManager::getInstance();
    EXPECT_EQ(manager, GameManager::getInstance());
    engine::SettingsStore::shared().setInt("MXStaminaKey", 1497);
    manager->startCountStamina();
    manager->startCountStamina();  // still one timer
    step(1.0f);
    EXPECT_EQ(MXGameConfig::getStaminaTime(), 1498);
    step(2.0f);
    EXPECT_EQ(MXGameConfig::getStaminaTime(), 1500);
    EXPECT_EQ(posts, 3);
    EXPECT_FALSE(manager->isCountingStamina()) << "stops once full";
    step(2.0f);
    EXPECT_EQ(posts, 3);
    manager->stopCountStamina();  // harmless when stopped
}

TEST_F(GameManagerTest, AFullClockStillTicksOnceWhenStarted) {
    GameManager* manager = GameManager::getInstance();
    manager->startCountStamina();
    step(1.0f);
    EXPECT_EQ(MXGameConfig::getStaminaTime(), 1500) << "the default 3000 is stored as 1500";
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(manager->isCountingStamina());
}

// Whole blocks of 300 seconds, held between 0 and 5: 299 gives 0, 1499 gives 4, and 3000 gives 5
// instead of 10.
TEST_F(GameManagerTest, StaminaPointsOfAClock) {
    const int cases[][2] = {{0, 0},    {-300, 0}, {299, 0},  {300, 1},
                            {1200, 4}, {1499, 4}, {1500, 5}, {3000, 5}};
    for (const auto& c : cases) EXPECT_EQ(GameManager::staminaPoints(c[0]), c[1]) << c[0];
}

TEST_F(GameManagerTest, SelectedItemsAreAHandOverForOneFrame) {
    GameManager* manager = GameManager::getInstance();
    GameData* data = GameData::sharedGameData();
    manager->setItemsSelected({data->getItemDataWithKey("01"), data->getItemDataWithKey("02")});
    ASSERT_EQ(manager->getItemsSelected().size(), 2u);
    EXPECT_EQ(manager->getItemsSelected()[1]->type, 2);
    // One frame is enough to empty the list, so a battle has to fetch it in the same frame.
    engine::Director::shared().step(1.0f / 60);
    EXPECT_TRUE(manager->getItemsSelected().empty()) << "a later battle brings nothing unpaid";
}

TEST_F(GameManagerTest, TutorialFlagIsKeptInMemory) {
    GameManager* manager = GameManager::getInstance();
    bool before = manager->isTutorialShown();
    manager->setTutorialShown(true);
    EXPECT_TRUE(manager->isTutorialShown());
    // Puts the old value back, because the flag would otherwise stay set for later tests.
    manager->setTutorialShown(before);
}

}  // namespace
