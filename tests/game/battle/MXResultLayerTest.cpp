/*
 * Shows battle results on a test screen and checks the texts, the reports to the host, the
 * experience credit and the buttons. A test gets its layer from `showResult` or builds one itself,
 * then steps the clock by three seconds where it needs the credit to be finished. Until then the
 * buttons are transparent and disabled and the hero's saved experience is unchanged. Achievements,
 * log events and shares are read back from the recording host, and departures from the count of
 * opened exits.
 */
#include "../widgets/ScreenFixture.h"
#include "battle/MXBattleExits.h"
#include "battle/MXResultLayer.h"
#include "state/MXAchievements.h"

namespace {

class ResultLayerTest : public ScreenTest {
  protected:
    // Builds a result by hand, without the scoring code, and puts it on the screen. Hero and
    // result are handed over before the layer is added, and `show` comes last. The returned
    // pointer keeps the layer alive after a test has removed it from the root.
    engine::Ptr<MXResultLayer> showResult(int wave, int score, int exp, bool isNewRecord,
                                          bool isGameEnd = false) {
        character = MXGameConfig::getCharacter("02");
        engine::Ptr<MXResult> result = MXResult::create();
        result->wave = wave;
        result->score = score;
        // The best score equals the score here, whatever the record flag says, so the two labels
        // can be checked with one number.
        result->best = score;
        result->exp = exp;
        result->isNewRecord = isNewRecord;
        result->isGameEnd = isGameEnd;
        engine::Ptr<MXResultLayer> layer = MXResultLayer::create();
        layer->setCharacter(character);
        layer->setResult(result);
        root->addChild(layer, 6);
        layer->show();
        return layer;
    }
    engine::Ptr<MXCharacter> character;
};

TEST_F(ResultLayerTest, WaveAchievementsAndTheEndOfBattleEvent) {
    struct Case {
        int wave, achievements;
    };
    // The count follows (wave - 1) / 5 in whole numbers: wave 5 gives 4 / 5 = 0, wave 6 gives 5 /
    // 5 = 1, wave 25 gives 24 / 5 = 4 and wave 26 gives 5. The pairs 5, 6 and 25, 26 sit on both
    // sides of a step.
    const Case cases[] = {{1, 0}, {5, 0}, {6, 1}, {11, 2}, {25, 4}, {26, 5}};
    for (const Case& c : cases) {
        // The host's recording is emptied for each wave, so the counts and the first event below
        // belong to this result alone.
        host->clear();
        engine::Ptr<MXResultLayer> layer = showResult(c.wave, 10, 0, false);
        std::vector<std::string> reported = hostArgs("unlockAchievement");
        // The size has to match before the loop reads `reported[i]`, so a missing report stops the
        // test instead of reading past the end.
        ASSERT_EQ(static_cast<int>(reported.size()), c.achievements) << "wave " << c.wave;
        for (int i = 0; i < c.achievements; ++i) EXPECT_EQ(reported[i], MXAchievements::bossAchievement[i]);
        std::vector<std::string> events = hostArgs("logEvent");
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0], "end_wave_lighting," + std::to_string(c.wave));
        root->removeChild(layer);
    }
}

TEST_F(ResultLayerTest, TextsAndTheButtonsOnlyAfterTheCredit) {
    engine::Ptr<MXResultLayer> layer = showResult(7, 1234, 30, false);
    EXPECT_EQ(layer->getWaveLabel()->getString(), "Wave 7");
    EXPECT_EQ(layer->getScoreLabel()->getString(), "Score: 1234");
    EXPECT_EQ(layer->getBestLabel()->getString(), "Best: 1234");
    EXPECT_EQ(layer->getExpLabel()->getString(), "+30 EXP");
    EXPECT_FALSE(layer->getMenu()->isEnabled());
    for (const auto& button : layer->getMenu()->getChildren()) {
        auto* item = dynamic_cast<engine::MenuItemSprite*>(button.get());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getNormalImage()->getDisplayedOpacity(), 0) << "the buttons are not seen yet";
    }
    EXPECT_FALSE(layer->isCredited());
    // The hero is fetched from the configuration again, so that the check looks at the stored
    // experience and not at the layer's own state.
    EXPECT_EQ(MXGameConfig::getCharacter("02")->getExp(), 0) << "nothing saved before the bar is done";

    // Three seconds are enough for the experience bar to finish, which is the moment the credit is
    // made and the buttons appear.
    step(3);
    EXPECT_TRUE(layer->isCredited());
    EXPECT_TRUE(layer->getMenu()->isEnabled());
    for (const auto& button : layer->getMenu()->getChildren())
        EXPECT_EQ(
            dynamic_cast<engine::MenuItemSprite*>(button.get())->getNormalImage()->getDisplayedOpacity(),
            255);
    EXPECT_EQ(MXGameConfig::getCharacter("02")->getExp(), 30);
    // Running the completion a second time must leave 30; a credit without a guard would make it
    // 60.
    layer->onCompleteAnimation();
    EXPECT_EQ(MXGameConfig::getCharacter("02")->getExp(), 30) << "credited once";
}

TEST_F(ResultLayerTest, TheBannerClosesEveryResultHoweverTheBattleEnded) {
    for (bool isGameEnd : {false, true}) {
        engine::Ptr<MXResultLayer> layer = showResult(11, 100, 0, false, isGameEnd);
        EXPECT_TRUE(layer->getBanner()->isVisible()) << (isGameEnd ? "stages ran out" : "the hero fell");
        root->removeChild(layer);
    }
}

TEST_F(ResultLayerTest, AShowBeforeEnteringWaitsForTheScene) {
    // This node is not in the running scene, so the layer is shown here without having entered it.
    // Adding the node to the root further down lets the layer enter.
    engine::Ptr<engine::Node> offstage = engine::Node::create();
    engine::Ptr<MXResultLayer> layer = MXResultLayer::create();
    engine::Ptr<MXResult> result = MXResult::create();
    result->exp = 30;
    result->wave = 2;
    layer->setCharacter(MXGameConfig::getCharacter("02"));
    layer->setResult(result);
    offstage->addChild(layer);
    layer->show();
    EXPECT_FALSE(layer->isCredited()) << "nothing credited before the show is seen";
    root->addChild(offstage);
    ASSERT_NE(layer->getExpBar(), nullptr);
    EXPECT_FALSE(layer->isCredited());
    step(3);
    EXPECT_TRUE(layer->isCredited());
    EXPECT_EQ(MXGameConfig::getCharacter("02")->getExp(), 30);
}

// A stored hero id outside the table (an edited file): the battle fought with the starter, and the result
// shows the starter's portrait and reports its element, not an empty picture.
TEST_F(ResultLayerTest, TheResultShowsTheHeroThatFoughtNotTheStoredId) {
    MXGameConfig::setCurrentCharacterId("07");
    // The helper passes hero 02 while the stored id is 07, so a portrait looked up by the stored
    // id would not match.
    engine::Ptr<MXResultLayer> layer = showResult(3, 100, 0, false);
    std::vector<std::string> portraits;
    for (const auto& child : layer->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
        // `rfind` with position 0 can match only at the start, which makes it a prefix test that
        // picks out the portraits among the layer's children.
        if (sprite && sprite->getDisplayFrameName().rfind("img_char_", 0) == 0)
            portraits.push_back(sprite->getDisplayFrameName());
    }
    // Two portraits are expected, both of the hero who fought.
    EXPECT_EQ(portraits, std::vector<std::string>(2, "img_char_02.png"));
    std::vector<std::string> events = hostArgs("logEvent");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "end_wave_lighting,3");
}

TEST_F(ResultLayerTest, OnlyANewRecordPulses) {
    for (bool isNew : {false, true}) {
        engine::Ptr<MXResultLayer> layer = showResult(3, 100, 0, isNew);
        // The label may be shrunk to its column: the pulse is relative to that size.
        const float base = layer->getBestLabel()->getScale();
        float largest = base;
        // The director is stepped frame by frame for two seconds and the scale is read after each
        // frame, because a single reading at the end could miss the peak of the pulse.
        for (int i = 0; i < 120; ++i) {
            engine::Director::shared().step(1.0f / 60);
            largest = std::max(largest, layer->getBestLabel()->getScale());
        }
        if (isNew)
            EXPECT_GT(largest, 1.25f * base);
        else
            EXPECT_FLOAT_EQ(largest, base);
        root->removeChild(layer);
    }
}

TEST_F(ResultLayerTest, NextSavesAndLeavesShareSharesTheWaveAndScore) {
    engine::Ptr<MXResultLayer> layer = showResult(9, 2500, 40, true);
    engine::Node* next = layer->getMenu()->getChildByTag(MXResultLayer::kNextTag);
    engine::Node* share = layer->getMenu()->getChildByTag(MXResultLayer::kShareTag);
    ASSERT_TRUE(next && share);
    int opened = MXBattleExits::openCount();
    // The first tap comes before the credit and must open nothing; the same button opens the exit
    // once the three seconds have passed.
    tapNode(next);
    EXPECT_EQ(MXBattleExits::openCount(), opened) << "no press before the credit";
    step(3);
    tapNode(share);
    std::vector<std::string> shares = hostArgs("share_facebook");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].rfind("I reached wave 9 with 2500 points", 0), 0u) << shares[0];
    EXPECT_NE(shares[0].find("|Zilvo Attacks|"), std::string::npos);
    // The handler is called directly this time, so this step does not depend on where the button
    // lies on the screen.
    layer->onMenuItemClicked(next);
    EXPECT_EQ(MXBattleExits::openCount(), opened + 1);
    EXPECT_EQ(MXGameConfig::getCharacter("02")->getExp(), 40);
}

}  // namespace
