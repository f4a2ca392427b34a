/*
 * Runs the battle panel in a live scene and checks how kills, button presses and hit points show
 * on it. chargeup counts kills until the super button slides in; onSuperSkill then posts the
 * click, plays the hero's animation if there is one, and posts the completion afterwards. The
 * tests call the handlers directly, with the button as sender for a charged press and null for a
 * release by an item.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "battle/MXBoss.h"
#include "battle/MXPanelLayer.h"
#include "engine/services/NotificationCenter.h"
#include "state/MXCharacter.h"

namespace {

// Counts the panel's two notifications and keeps the tag of the last clicked item.
struct PanelPosts {
    PanelPosts() {
        engine::NotificationCenter::shared().addObserver(this, MXPanelLayer::kPanelDidClickButtonNotification,
                                                         [this](engine::Ref* item) {
                                                             ++clicks;
                                                             auto* node = dynamic_cast<engine::Node*>(item);
                                                             // Becomes -1 for a sender that is not a node, null
                                                             // included, so a matching tag also proves that a
                                                             // real item was passed.
                                                             lastTag = node ? node->getTag() : -1;
                                                         });
        engine::NotificationCenter::shared().addObserver(
            this, MXPanelLayer::kPanelSuperSkillCompleteNotification, [this](engine::Ref*) { ++completes; });
    }
    // The handlers capture this object, so they must not outlive it.
    ~PanelPosts() { engine::NotificationCenter::shared().removeAllObservers(this); }
    int clicks = 0, completes = 0, lastTag = 0;
};

class Panel : public SceneTest {
  protected:
    // A panel on the running scene for a hero of the given super kind and charge threshold.
    MXPanelLayer* panelFor(int superType, int recharge) {
        engine::Ptr<CharacterData> data(new CharacterData());
        data->id = "02";
        data->skillId = "02";
        data->superRecharge = recharge;
        data->superType = superType;
        for (int i = 0; i < CharacterData::kLevels; ++i) data->hp[i] = 10;
        for (int i = 0; i < CharacterData::kLevelIntervals; ++i) data->levelIntervals[i] = 100;
        // The record and the hero are kept in members so that they outlive this call. The panel is
        // returned as a plain pointer and lives on through the running scene; another call runs
        // another scene, so use just the latest pointer.
        records.push_back(data);
        hero = MXCharacter::create(data);
        engine::Ptr<engine::Scene> scene = engine::Scene::create();
        engine::Ptr<MXPanelLayer> panel = MXPanelLayer::create();
        panel->setupCharacter(hero);
        scene->addChild(panel);
        engine::Director::shared().runWithScene(scene);
        engine::Director::shared().step(1.0f / 60);
        return panel.get();
    }
    std::vector<engine::Ptr<CharacterData>> records;
    engine::Ptr<MXCharacter> hero;
};

TEST_F(Panel, TheSuperButtonSlidesInAtTheThresholdAndOutWhenPressed) {
    MXPanelLayer* panel = panelFor(1, 10);
    engine::MenuItemSprite* button = panel->getSuperButton();
    // The button's x equals its width when it is in and 0 when it is out.
    const float width = button->getContentSize().width;
    for (int kill = 1; kill <= 9; ++kill) panel->chargeup(1);
    EXPECT_FALSE(button->isEnabled());
    panel->chargeup(1);
    EXPECT_TRUE(button->isEnabled()) << "the tenth kill";
    step(0.2f);
    EXPECT_FLOAT_EQ(button->getPositionX(), width) << "in at the left edge";
    panel->chargeup(1);
    EXPECT_EQ(panel->getCharge(), 11) << "the charge counts on";

    PanelPosts posts;
    panel->onSuperSkill(button);
    EXPECT_EQ(panel->getCharge(), 0);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(posts.clicks, 1);
    EXPECT_EQ(posts.lastTag, MXPanelLayer::kSuperSkillTag);
    ASSERT_TRUE(panel->getSuperAnimation());
    EXPECT_EQ(panel->getSuperAnimation()->getParent(), panel);
    // After 0.3 s the slide-out is over but the animation is not. The completion follows within
    // the next 2 s.
    step(0.3f);
    EXPECT_FLOAT_EQ(button->getPositionX(), 0) << "out again";
    EXPECT_EQ(posts.completes, 0) << "the animation is still playing";
    step(2.0f);
    EXPECT_EQ(posts.completes, 1);
    EXPECT_EQ(panel->getSuperAnimation()->getParent(), nullptr) << "removed when it completed";
}

TEST_F(Panel, APressDuringTheSlideInStillEndsOffScreen) {
    MXPanelLayer* panel = panelFor(1, 1);
    engine::MenuItemSprite* button = panel->getSuperButton();
    panel->chargeup(1);
    // At 0.05 s the slide-in is unfinished. If it kept running beside the slide-out, both would
    // set the position and the button could end inside.
    step(0.05f);
    panel->onSuperSkill(button);
    step(0.5f);
    EXPECT_FLOAT_EQ(button->getPositionX(), 0);
}

TEST_F(Panel, TheItemReleaseKeepsTheChargeAndAHeroWithoutAnimationCompletesAtOnce) {
    struct Case {
        int superType;
        int completesAtOnce;
    };
    // Of these kinds only 1 has an animation to wait for; the others post their completion during
    // the call itself.
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{0, 1}}) {
        MXPanelLayer* panel = panelFor(c.superType, 5);
        for (int i = 0; i < 5; ++i) panel->chargeup(1);
        PanelPosts posts;
        // A null sender leaves the charge of 5 unspent, and the click still carries the super
        // skill's tag.
        panel->onSuperSkill(nullptr);
        EXPECT_EQ(posts.clicks, 1) << "super kind " << c.superType;
        EXPECT_EQ(posts.lastTag, MXPanelLayer::kSuperSkillTag);
        EXPECT_EQ(posts.completes, c.completesAtOnce) << "super kind " << c.superType;
        EXPECT_EQ(panel->getCharge(), 5);
        EXPECT_TRUE(panel->getSuperButton()->isEnabled()) << "the charged button stays";
        step(2.0f);
        EXPECT_EQ(posts.completes, 1) << "super kind " << c.superType << ": exactly one completion";
    }
}

TEST_F(Panel, ADisabledPanelIgnoresBothButtonsWithoutANotification) {
    MXPanelLayer* panel = panelFor(1, 1);
    panel->chargeup(1);
    PanelPosts posts;
    panel->setEnable(false);
    // Called directly, the handlers are stopped by the panel's own switch. The charge stays at 1,
    // so an ignored press costs nothing.
    panel->onPause(panel->getPauseButton());
    panel->onSuperSkill(panel->getSuperButton());
    panel->onSuperSkill(nullptr);
    EXPECT_EQ(posts.clicks, 0);
    EXPECT_EQ(panel->getCharge(), 1);
    panel->setEnable(true);
    panel->onPause(panel->getPauseButton());
    EXPECT_EQ(posts.clicks, 1);
    EXPECT_EQ(posts.lastTag, MXPanelLayer::kPauseTag);
}

TEST_F(Panel, HitPointsShowOnTheBarsAndTheCounter) {
    MXPanelLayer* panel = panelFor(1, 1);
    EXPECT_EQ(panel->getCharacterHpBar()->getMax(), hero->getHpMax());
    EXPECT_EQ(panel->getCharacterHpBar()->getCurrent(), hero->getHpMax());
    // A value below zero is shown as 0.
    panel->updateCharacterHp(-5);
    EXPECT_EQ(panel->getCharacterHpBar()->getCurrent(), 0);
    engine::Ptr<MXBoss> boss = MXBoss::create(GameData::sharedGameData()->getBossDataWithKey("01"));
    ASSERT_TRUE(boss);
    panel->setupBoss(boss);
    EXPECT_TRUE(panel->getBossHpBar()->isVisible());
    EXPECT_EQ(panel->getBossHpBar()->getMax(), boss->getHp());
    panel->updateBossHp(0);
    EXPECT_FALSE(panel->getBossHpBar()->isVisible());
    // A negative number blanks the counter instead of being printed.
    panel->setEnemiesNumber(-1);
    EXPECT_EQ(panel->getScoreNode()->getLabel()->getString(), "");
}

}  // namespace
