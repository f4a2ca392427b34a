/*
 * Drives the prepare scene the way a player does: it is put under the test root, its nodes are
 * tapped, it is taken off again, and the labels, stored settings and recorded host calls are
 * compared. Most tests go through enter(), which plants a stamina value and stamps the current
 * time before the scene is built, so the order inside it matters. Settings, the notification
 * centre, GameManager and the installed clock are shared by the whole process, so tests set the
 * values they depend on and take their own observers, factories and engines away again.
 */
#include "ScreenFixture.h"
#include "app/SceneFlow.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Transition.h"
#include "engine/services/Clock.h"
#include "engine/services/NotificationCenter.h"
#include "scenes/PrepareScene.h"
#include "state/GameManager.h"

namespace {

class PrepareSceneTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) return;
        // A hand-driven clock makes the time away exactly what a test advances, so the credited
        // stamina can be compared to the second.
        clock = std::make_shared<engine::ManualClock>(1700000000);
        engine::Clock::install(clock);
        // The counter is static and outlives a scene. Without the reset, the visits of earlier
        // tests would shift which advert comes first.
        PrepareScene::showCB = 0;
    }
    void TearDown() override {
        // The stamina tick belongs to the GameManager singleton, not to a scene, so a test that
        // ends early could leave it running into the next one.
        GameManager::getInstance()->stopCountStamina();
        engine::Clock::install(nullptr);
        ScreenTest::TearDown();
    }
    // A prepare scene entered with the stamina clock at `stamina` and no time away.
    PrepareScene* enter(int stamina) {
        // Written straight into the settings store, so a value above the full 1500, such as 3000,
        // can be planted as it is.
        engine::SettingsStore::shared().setInt("MXStaminaKey", stamina);
        // Has to come before the scene is created: entering credits the seconds since the recorded
        // time, and an older record would add to the planted stamina.
        MXGameConfig::recordCurrentTime();
        engine::Ptr<PrepareScene> layer = PrepareScene::create();
        root->addChild(layer);
        // The caller gets a plain pointer. The local reference ends here, so it is root's hold on
        // its child that keeps the scene alive until removeFromParent().
        return layer.get();
    }
    // One second of frames: the stamina tick.
    void tick() {
        // Sixty frames of 1/60 s. The clock moves before each frame by the same amount, so code
        // reading the clock and code counting frame time agree that one second has gone.
        for (int i = 0; i < 60; ++i) {
            clock->advance(1.0 / 60);
            engine::Director::shared().step(1.0f / 60);
        }
    }
    std::shared_ptr<engine::ManualClock> clock;
};

// One stamina point takes 300 seconds and five points are full at 1500. A clock of 1499 holds four
// points and is 299 seconds into the fifth, so 0:01 is left; a tick later it is full, the
// countdown is blank and the timer has stopped.
TEST_F(PrepareSceneTest, TheCountdownAndPointsFollowEachTick) {
    struct Case {
        int stamina;
        const char* points;
        const char* countdown;
        int afterTick;
        const char* countdownAfter;
        bool countingAfter;
    };
    // At an exact multiple below full, such as 1200, the countdown starts at 0:00 rather than
    // 5:00. One second later 299 seconds are left, which reads 4:59.
    const Case cases[] = {
        {1200, "4/5", " 0:00", 1201, " 4:59", true}, {1499, "4/5", " 0:01", 1500, "", false},
        {1500, "5/5", "", 1500, "", false},  // a full clock still ticks once, and stops
        {3000, "5/5", "", 1500, "", false},  // the fresh install's default is stored as full
        {0, "0/5", " 0:00", 1, " 4:59", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamina);
        PrepareScene* scene = enter(c.stamina);
        EXPECT_EQ(scene->getStaminaLabel()->getLabel()->getString(), c.points);
        EXPECT_EQ(scene->getCountdownLabel()->getString(), c.countdown);
        EXPECT_TRUE(GameManager::getInstance()->isCountingStamina()) << "entering starts the tick";
        int posts = 0;
        // Registered after entering, so whatever is posted while the scene is set up stays out of
        // the count.
        engine::NotificationCenter::shared().addObserver(this, MXGameConfig::kStaminaChangedNotification,
                                                         [&](engine::Ref*) { ++posts; });
        tick();
        // The callback holds a reference to posts, which ends with this round of the loop, so the
        // observer has to go before that.
        engine::NotificationCenter::shared().removeAllObservers(this);
        EXPECT_EQ(posts, 1);
        EXPECT_EQ(MXGameConfig::getStaminaTime(), c.afterTick);
        EXPECT_EQ(scene->getCountdownLabel()->getString(), c.countdownAfter);
        EXPECT_EQ(GameManager::getInstance()->isCountingStamina(), c.countingAfter);
        scene->removeFromParent();
        EXPECT_FALSE(GameManager::getInstance()->isCountingStamina()) << "leaving stops the tick";
    }
}

// Time away counts as stamina: 1000 plus 400 seconds gives 1400. That is four whole points (1200)
// and 200 seconds of the fifth, leaving 100 seconds, shown as 1:40.
TEST_F(PrepareSceneTest, LeavingRecordsTheTimeAndTheNextVisitCreditsIt) {
    PrepareScene* scene = enter(1000);
    scene->removeFromParent();
    step(1.0f / 60);
    EXPECT_EQ(MXGameConfig::getLastRecordTime(), 1700000000);
    clock->advance(400);
    // Created directly instead of through enter(), which would overwrite the stored stamina and
    // the recorded time this visit has to work from.
    engine::Ptr<PrepareScene> again = PrepareScene::create();
    root->addChild(again);
    EXPECT_EQ(MXGameConfig::getStaminaTime(), 1400);
    EXPECT_EQ(again->getStaminaLabel()->getLabel()->getString(), "4/5");
    EXPECT_EQ(again->getCountdownLabel()->getString(), " 1:40");
    again->removeFromParent();
}

// The choice runs on a cycle of four visits: visit 1 calls showCBAds, visits 2 to 4 call
// showFullScreenAds, and visit 5 starts the cycle again. Five visits therefore give 2 and 3 calls.
TEST_F(PrepareSceneTest, VisitsAlternateTheInterstitialsOneInFour) {
    for (int visit = 0; visit < 5; ++visit) {
        enter(1500)->removeFromParent();
        step(1.0f / 60);
    }
    EXPECT_EQ(hostCalls("showCBAds"), 2) << "the first and the fifth visit";
    EXPECT_EQ(hostCalls("showFullScreenAds"), 3);
}

// Raising the count from 20 to 25 while the scene is up must reach the label by notification, as
// nothing here refreshes it by hand. The difference appears as an extra child beside the label's
// own text.
TEST_F(PrepareSceneTest, CocoaChangesFloatOnTheLabelAndEveryObserverGoesWithTheScene) {
    MXGameConfig::setCocoaCount(20);
    PrepareScene* scene = enter(1500);
    EXPECT_EQ(scene->getCocoaLabel()->getLabel()->getString(), "20");
    MXGameConfig::setCocoaCount(25);
    EXPECT_EQ(scene->getCocoaLabel()->getLabel()->getString(), "25");
    EXPECT_EQ(scene->getCocoaLabel()->getChildrenCount(), 2u) << "the floating \"+ 5\"";
    scene->removeFromParent();
    // The return value is the number of observers removed, so 0 means the scene had already
    // unregistered itself on leaving.
    EXPECT_EQ(engine::NotificationCenter::shared().removeAllObservers(scene), 0) << "none left behind";
}

// Item "01" has stock and can be switched on and off; item "02" has none, so a tap opens a
// purchase offer and leaves it unselected. Stock is set before entering because the prices and the
// grey tint depend on it.
TEST_F(PrepareSceneTest, ItemsOutOfStockCannotBeSelected) {
    MXGameConfig::setItemCount("01", 3);
    MXGameConfig::setItemCount("02", 0);
    PrepareScene* scene = enter(1500);
    scene->onReady();
    // Gives the item view time to finish sliding in; the taps below need the items at their final
    // place.
    step(0.4f);
    ItemSelectionLayer* items = scene->getItemSelection();
    EXPECT_FLOAT_EQ(items->getPositionX(), 0) << "the item view moved in";
    MXSelectionItem* pack = items->getItem(0);
    MXSelectionItem* charge = items->getItem(1);
    EXPECT_FALSE(pack->getPriceLabel()->isVisible()) << "in stock: no price";
    EXPECT_TRUE(charge->getPriceLabel()->isVisible());
    EXPECT_EQ(charge->getNormalImage()->getColor(), engine::Color3B(50, 50, 50));

    tapNode(pack);
    EXPECT_TRUE(pack->isSelected());
    EXPECT_TRUE(pack->getMark()->isVisible());
    tapNode(pack);
    EXPECT_FALSE(pack->isSelected()) << "a second click deselects";
    // Third tap on the pack: on, off, and now on again, so that exactly one item is selected when
    // the list is read further down.
    tapNode(pack);
    tapNode(charge);
    EXPECT_FALSE(charge->isSelected()) << "out of stock";
    ASSERT_NE(items->getPurchaseAlert(), nullptr) << "the offer opens instead";
    // Kept to compare identity: a second tap on the empty item must leave this same alert in
    // place, not replace it with a new one.
    engine::Node* offer = items->getPurchaseAlert();
    tapNode(charge);
    EXPECT_EQ(items->getPurchaseAlert(), offer) << "one offer at a time";
    // Calls the alert's handler directly with its cancel button, looked up by tag. Cancelling has
    // to clear the stored alert, or no further offer could open.
    items->onSuperSkillAlert(dynamic_cast<engine::MenuItem*>(
        items->getPurchaseAlert()->getMenu()->getChildByTag(MXAlertLayer::kCancelTag)));
    EXPECT_EQ(items->getPurchaseAlert(), nullptr);

    GameManager::ItemList chosen = items->getSelectedItems();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]->id, "01");
    scene->removeFromParent();
    EXPECT_EQ(hostArgs("logEvent"), std::vector<std::string>{"use_item,kelmora"})
        << "leaving reports it once";
}

// Each button must play its sound and start the transition of its own kind and length. The target
// screens are replaced by empty scenes from a test factory, so the check covers the navigation
// without building the real screens.
TEST_F(PrepareSceneTest, TheRowsButtonsSoundAndOpenTheirScreensWithTheirTransitions) {
    auto audio = std::make_shared<engine::NullAudioEngine>();
    engine::AudioEngine::install(audio);
    struct Case {
        int tag;
        const char* screen;
        bool (*isTransition)(engine::Scene*);
        float seconds;
    };
    // The two checks capture nothing, which lets them convert to the plain function pointer held
    // in Case.
    auto flip = [](engine::Scene* s) { return dynamic_cast<engine::TransitionFlipX*>(s) != nullptr; };
    auto slideUp = [](engine::Scene* s) { return dynamic_cast<engine::TransitionSlideInB*>(s) != nullptr; };
    const Case cases[] = {{PrepareScene::kCollectionTag, SceneFlow::kCollection, flip, 0.4f},
                          {PrepareScene::kShopTag, SceneFlow::kShop, flip, 0.2f},
                          {PrepareScene::kLeaderboardTag, SceneFlow::kLeaderboard, slideUp, 0.2f},
                          {PrepareScene::kSettingsTag, SceneFlow::kSettings, slideUp, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        engine::Scene* opened = nullptr;
        // Remembers the scene it makes, so the test can later confirm that the transition leads to
        // this very object.
        SceneFlow::setFactory(c.screen, [&opened] {
            engine::Ptr<engine::Scene> made = engine::Scene::create();
            opened = made.get();
            return made;
        });
        PrepareScene* prepare = enter(1500);
        // Drops the calls made while entering, so that the list compared below holds just the
        // sound of the tap.
        audio->calls.clear();
        tapNode(prepare->getButtonRow()->getChildByTag(c.tag));
        EXPECT_EQ(audio->calls, std::vector<std::string>{"playEffect button.mp3"});
        // The transition is still waiting as the next scene at this point, which is why it is read
        // from there and not from the running scene.
        auto* transition = dynamic_cast<engine::TransitionScene*>(engine::Director::shared().getNextScene());
        ASSERT_NE(transition, nullptr);
        EXPECT_TRUE(c.isTransition(transition));
        EXPECT_FLOAT_EQ(transition->getDuration(), c.seconds);
        EXPECT_EQ(transition->getInScene(), opened);
        // The factory refers to the local variable opened, so it must be gone before this round
        // ends.
        SceneFlow::setFactory(c.screen, nullptr);
        prepare->removeFromParent();
    }
    engine::AudioEngine::install(nullptr);
}

// Tests both sides of the price limit. With exactly the price the purchase goes through, leaving 0
// cocoa and one item; with one less, cocoa and stock stay as they were and nothing is reported.
TEST_F(PrepareSceneTest, AnOfferIsBoughtWithExactlyItsPriceAndTheBuyIsReportedAtOnce) {
    const int price = GameData::sharedGameData()->getItemDataWithKey("02")->price;
    // With a price of 0 the second case would start from -1 cocoa and no longer test the limit.
    ASSERT_GT(price, 0);
    struct Case {
        int cocoa;
        bool bought;
    };
    for (const Case& c : {Case{price, true}, Case{price - 1, false}}) {
        SCOPED_TRACE(c.cocoa);
        MXGameConfig::setCocoaCount(c.cocoa);
        // Needed in each round: the first one buys an item, and with that in stock the second tap
        // would select it instead of opening an offer.
        MXGameConfig::setItemCount("02", 0);
        PrepareScene* prepare = enter(1500);
        prepare->onReady();
        step(0.4f);
        ItemSelectionLayer* items = prepare->getItemSelection();
        tapNode(items->getItem(1));
        ASSERT_NE(items->getPurchaseAlert(), nullptr);
        // Cleared just before the answer, so the events read below come from the purchase and not
        // from entering. They are also read before the scene is left, which proves the report does
        // not wait for that.
        host->clear();
        items->onSuperSkillAlert(dynamic_cast<engine::MenuItem*>(
            items->getPurchaseAlert()->getMenu()->getChildByTag(MXAlertLayer::kOkTag)));
        EXPECT_EQ(MXGameConfig::getCocoaCount(), c.bought ? 0 : c.cocoa);
        EXPECT_EQ(MXGameConfig::getItemCount("02"), c.bought ? 1 : 0);
        EXPECT_EQ(hostArgs("logEvent"),
                  c.bought ? std::vector<std::string>{"use_item,gizmek"} : std::vector<std::string>{});
        prepare->removeFromParent();
    }
}

// With both items in stock the taps select them without any offer. The events come on leaving, one
// per item and in the order of the item list.
TEST_F(PrepareSceneTest, LeavingReportsEveryItemTakenIntoTheBattle) {
    MXGameConfig::setItemCount("01", 1);
    MXGameConfig::setItemCount("02", 1);
    PrepareScene* prepare = enter(1500);
    prepare->onReady();
    step(0.4f);
    tapNode(prepare->getItemSelection()->getItem(0));
    tapNode(prepare->getItemSelection()->getItem(1));
    host->clear();
    prepare->removeFromParent();
    EXPECT_EQ(hostArgs("logEvent"), (std::vector<std::string>{"use_item,kelmora", "use_item,gizmek"}));
}

}  // namespace

namespace {

// Unknown ids fall back to hero "02", for the data as well as the picture. A numeric id beyond the
// table, a zero and a text that is no number are handled alike.
TEST_F(PrepareSceneTest, AStoredHeroIdOutsideTheTableShowsTheStarter) {
    for (const char* id : {"07", "", "x1", "00"}) {
        SCOPED_TRACE(id);
        MXGameConfig::setCurrentCharacterId(id);
        PrepareScene* scene = enter(1500);
        CharacterLayer* panel = scene->getCharacterLayer();
        ASSERT_NE(panel->getCharacter(), nullptr) << "the hero panel is not left empty";
        EXPECT_EQ(panel->getCharacter()->getId(), "02");
        EXPECT_EQ(panel->getHeroPicture()->getDisplayFrameName(), "img_char_02.png");
        EXPECT_GE(panel->getCharacter()->getLevel(), 1);
        scene->removeFromParent();
    }
}

}  // namespace
