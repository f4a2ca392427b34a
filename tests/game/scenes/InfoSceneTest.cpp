/*
 * Tests the hero screen: paging between panels, what locked and unlocked heroes show, paying cocoa
 * to unlock one through an alert, and which hero is stored on leaving. Apart from the experience
 * bar test, each case stores a current hero id, opens a scene with open() and works its controls;
 * the unlock cases go on through askUnlock() and button() to answer the alert. Panels count from 0
 * and hero ids from "01", so panel 2 is hero "03". Hero, cocoa and language settings are global
 * and outlive a scene, so loops that need a known start set them again.
 */
#include "scenes/InfoScene.h"

#include <climits>

#include "SceneTestSupport.h"
#include "engine/services/SettingsStore.h"
#include "state/MXAchievements.h"
#include "widgets/MXTextAlertLayer.h"

namespace {

class InfoSceneTest : public MenuSceneTest {
  protected:
    // Stores the hero id before the scene is built, because the scene picks its first panel from
    // it. The default "02" is the starter, which is unlocked without any setup.
    InfoScene* open(const std::string& currentId = "02") {
        MXGameConfig::setCurrentCharacterId(currentId);
        engine::Ptr<engine::Scene> scene = InfoScene::scene();
        EXPECT_NE(scene, nullptr);
        run(scene);
        return childOf<InfoScene>(scene.get());
    }
    // Gives an empty name when the normal image is not a sprite, so that a comparison fails
    // instead of a null pointer being followed.
    static std::string normalPicture(engine::MenuItemSprite* button) {
        auto* sprite = dynamic_cast<engine::Sprite*>(button->getNormalImage());
        return sprite ? sprite->getDisplayFrameName() : std::string();
    }
    // Asks to unlock the shown hero; the alert it opens.
    MXTextAlertLayer* askUnlock(InfoScene* info) {
        // The alert is looked up among the children of the info layer, so the result is null if
        // pressing the button opened none.
        info->getUnlockButton()->activate();
        return childOf<MXTextAlertLayer>(info);
    }
    // Returns null when no child of the alert's menu has the tag, which is how a test tells that a
    // button is absent. The cast is unchecked, so the tag must belong to a menu item.
    static engine::MenuItem* button(MXTextAlertLayer* alert, int tag) {
        for (const auto& child : alert->getMenu()->getChildren()) {
            if (child->getTag() == tag) return static_cast<engine::MenuItem*>(child.get());
        }
        return nullptr;
    }
};

TEST_F(InfoSceneTest, EnteringShowsTheCurrentHeroAsSelected) {
    InfoScene* info = open("01");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getPanels().size(), 4u);
    // Current is the panel on show and selected is the hero in use; they agree on entering and
    // part once the player pages.
    EXPECT_EQ(info->getCurrent(), 0);
    EXPECT_EQ(info->getSelected(), 0);
    EXPECT_FALSE(info->getPreviousButton()->isVisible());
    EXPECT_TRUE(info->getNextButton()->isVisible());
    EXPECT_EQ(normalPicture(info->getSelectButton()), "btn_select_a.png");
    EXPECT_EQ(info->getPanels()[0]->getCharacter()->getId(), "01");
}

TEST_F(InfoSceneTest, AStoredIdOutsideTheTableShowsTheStarter) {
    // "07" is past the four heroes, "00" and "-1" lie before the first, and "x1" is not a number.
    // Each must fall back to panel 1, hero "02", and log one line.
    for (const char* id : {"07", "", "x1", "00", "-1"}) {
        InfoScene* info = open(id);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getCurrent(), 1) << id;
        EXPECT_EQ(logged("info: no hero"), 1) << id;
        // The count takes in the lines gathered so far, so they are dropped before the next id is
        // tried.
        logLines.clear();
    }
}

TEST_F(InfoSceneTest, PagingSlidesInFromTheSideItComesFromAndHidesTheArrowsAtTheEnds) {
    InfoScene* info = open("02");
    ASSERT_NE(info, nullptr);
    const float w = engine::Director::shared().getVisibleSize().width;
    struct Page {
        bool next;  // the arrow pressed
        int shown;
        float startX;  // where the new panel starts its slide
        bool previousVisible, nextVisible;
    };
    // Starting on panel 1, the presses visit 2, 3, 2, 1 and 0, and so reach both ends. A panel
    // reached by next starts one screen width to the right, at w, and one reached by previous
    // starts at -w.
    const Page pages[] = {{true, 2, w, true, true},
                          {true, 3, w, true, false},
                          {false, 2, -w, true, true},
                          {false, 1, -w, true, true},
                          {false, 0, -w, false, true}};
    for (const Page& page : pages) {
        (page.next ? info->getNextButton() : info->getPreviousButton())->activate();
        EXPECT_EQ(info->getCurrent(), page.shown);
        MXCharacterInfo* panel = info->getPanels()[page.shown].get();
        // Checked before any time passes, while the new panel still stands where its slide begins.
        EXPECT_FLOAT_EQ(panel->getPositionX(), page.startX) << "panel " << page.shown;
        EXPECT_EQ(info->getPreviousButton()->isVisible(), page.previousVisible) << "panel " << page.shown;
        EXPECT_EQ(info->getNextButton()->isVisible(), page.nextVisible) << "panel " << page.shown;
        // Slightly longer than the fade, so the slide to x 0 and both fades are over when the
        // panels are compared.
        step(MXCharacterInfo::kFadeSeconds + 0.05f);
        EXPECT_FLOAT_EQ(panel->getPositionX(), 0);
        EXPECT_EQ(panel->getOpacity(), 255);
        // The panel just left must end up both transparent and hidden, and those passed earlier
        // must have stayed so.
        for (size_t i = 0; i < info->getPanels().size(); ++i) {
            if (static_cast<int>(i) != page.shown) {
                EXPECT_EQ(info->getPanels()[i]->getOpacity(), 0) << i;
                EXPECT_FALSE(info->getPanels()[i]->isVisible()) << i;
            }
        }
        // A hero that is not the selected one offers the plain select picture.
        EXPECT_EQ(normalPicture(info->getSelectButton()),
                  page.shown == 1 ? "btn_select_a.png" : "btn_select.png");
    }
}

TEST_F(InfoSceneTest, ALockedHeroShowsOnlyItsPictureAndPrice) {
    InfoScene* info = open("02");
    ASSERT_NE(info, nullptr);
    info->getNextButton()->activate();  // "03", 150 cocoa
    MXCharacterInfo* panel = info->getPanels()[2].get();
    EXPECT_TRUE(panel->getPicture()->isVisible());
    EXPECT_TRUE(panel->getShadow()->isVisible());
    EXPECT_EQ(panel->getPicture()->getDisplayFrameName(), "img_char_03.png");
    EXPECT_TRUE(panel->getPriceLabel()->isVisible());
    EXPECT_EQ(panel->getPriceLabel()->getLabel()->getString(), "X 150");
    // Labels, icon and experience bar are gathered as plain nodes because only their visibility
    // matters here.
    const std::vector<engine::Node*> statistics = {
        panel->getNameLabel(),  panel->getLevelLabel(),  panel->getHpLabel(),    panel->getExpLabel(),
        panel->getSkillLabel(), panel->getAttackLabel(), panel->getSuperLabel(), panel->getSuperDescription(),
        panel->getSkillIcon(),  panel->getExpInfo()};
    for (engine::Node* hidden : statistics) {
        EXPECT_FALSE(hidden->isVisible());
    }
    // The unlock and select buttons exclude each other: a locked hero can be bought but not
    // chosen.
    EXPECT_TRUE(info->getUnlockButton()->isVisible());
    EXPECT_FALSE(info->getSelectButton()->isVisible());
}

TEST_F(InfoSceneTest, AnUnlockedHeroShowsItsStatistics) {
    InfoScene* info = open("02");
    ASSERT_NE(info, nullptr);
    MXCharacterInfo* panel = info->getPanels()[1].get();
    EXPECT_FALSE(panel->getPriceLabel()->isVisible());
    // The literal texts tie this test to the hero table and to the language loaded at the time, so
    // a change to either has to be made here too.
    EXPECT_EQ(panel->getNameLabel()->getString(), "Kiri");
    EXPECT_EQ(panel->getLevelLabel()->getString(), "Level 1");
    EXPECT_EQ(panel->getHpLabel()->getString(), "HP: 10");
    EXPECT_EQ(panel->getSkillLabel()->getString(), "Skill: Lightning Slash");
    EXPECT_EQ(panel->getSkillIcon()->getDisplayFrameName(), "atk_skill_02_small.png");
    EXPECT_EQ(panel->getAttackLabel()->getString(), "Attack: 1  Cooldown: 0.4s");
    EXPECT_EQ(panel->getSuperLabel()->getString(), "Super: Lightning Storm");
    EXPECT_EQ(panel->getExpInfo()->getLabel()->getString(), "0/150");
    // Every text ends inside the panel, however long its translation.
    for (engine::Label* label : {panel->getNameLabel(), panel->getLevelLabel(), panel->getHpLabel(),
                                 panel->getExpLabel(), panel->getSkillLabel(), panel->getAttackLabel(),
                                 panel->getSuperLabel(), panel->getSuperDescription()}) {
        // The right edge of a left-anchored label, using its scaled width: a text 400 wide at
        // scale 0.5 placed at x 100 ends at 300.
        const float right = label->getPositionX() + label->getContentSize().width * label->getScaleX();
        EXPECT_LE(right, MXCharacterInfo::kWidth) << label->getString();
    }
}

TEST_F(InfoSceneTest, EveryTextEndsInsideThePanelInEveryLanguage) {
    // The other three heroes are unlocked as well, so that the statistics of four panels are
    // measured and not just those of the starter.
    for (const char* id : {"01", "03", "04"}) {
        engine::SettingsStore::shared().setBool(MXGameConfig::characterUnlockedKey(id), true);
    }
    for (int language = 0; language < 5; ++language) {
        // The order matters: the language is chosen, its table loaded, and only then the scene
        // opened, so that its labels are filled from the new table.
        MXGameConfig::setLanguage(language);
        MXGameConfig::loadTextTable();
        InfoScene* info = open("02");
        ASSERT_NE(info, nullptr);
        step(MXCharacterInfo::kFadeSeconds + 0.05f);  // the shown panel has slid into place
        for (const auto& panel : info->getPanels()) {
            const std::vector<engine::Label*> labels = {
                panel->getNameLabel(),  panel->getLevelLabel(),       panel->getHpLabel(),
                panel->getExpLabel(),   panel->getSkillLabel(),       panel->getAttackLabel(),
                panel->getSuperLabel(), panel->getSuperDescription(), panel->getExpInfo()->getLabel()};
            for (engine::Label* label : labels) {
                ASSERT_FALSE(label->getString().empty()) << "language " << language;
                // World coordinates take in the position and scale of each parent, which the label
                // inside the experience bar needs. They can be held against the panel's width
                // because a panel at rest lies at x 0.
                const engine::Vec2 left = label->convertToWorldSpace(engine::Vec2(0, 0));
                const engine::Vec2 right =
                    label->convertToWorldSpace(engine::Vec2(label->getContentSize().width, 0));
                EXPECT_GE(left.x, 0) << "language " << language << ": " << label->getString();
                EXPECT_LE(right.x, MXCharacterInfo::kWidth)
                    << "language " << language << ": " << label->getString();
            }
            // The experience bar and the level row end inside the panel too.
            const MXExpInfo* bar = panel->getExpInfo();
            // The bar has to stop short of the right margin; the half unit allows for rounding.
            EXPECT_LE(bar->getPositionX() + bar->getContentSize().width * bar->getScaleX(),
                      MXCharacterInfo::kWidth - MXCharacterInfo::kMargin + 0.5f)
                << "language " << language;
            // Level and HP stand side by side, so a long word for level must end before the HP
            // text begins.
            EXPECT_LE(
                panel->getLevelLabel()->getPositionX() +
                    panel->getLevelLabel()->getContentSize().width * panel->getLevelLabel()->getScaleX(),
                panel->getHpLabel()->getPositionX())
                << "language " << language;
        }
    }
    // The language and its table are global, so they are put back for the tests that follow.
    MXGameConfig::setLanguage(0);
    MXGameConfig::loadTextTable();
}

TEST_F(InfoSceneTest, TheExperienceBarFillsWithinItsEnds) {
    struct Case {
        long next, current;
        const char* text;
        float fraction;
    };
    // The stencil moves right by the filled share of its width: 75 of 150 puts it at half the
    // width. A negative amount counts as 0, a next value of 0 leaves the bar empty instead of
    // dividing by it, and INT_MAX reads "MAX" on a full bar.
    const Case cases[] = {{150, 0, "0/150", 0},     {150, -20, "0/150", 0}, {150, 75, "75/150", 0.5f},
                          {150, 150, "150/150", 1}, {1, INT_MAX, "MAX", 1}, {0, 5, "5/0", 0}};
    engine::Ptr<MXExpInfo> bar = MXExpInfo::create();
    ASSERT_NE(bar, nullptr);
    const float width = bar->getStencil()->getContentSize().width;
    ASSERT_GT(width, 0);
    for (const Case& c : cases) {
        // One bar serves all the cases, so each pair of values must fully replace the text and
        // position left by the last.
        bar->setNextExp(c.next);
        bar->setCurrentExp(c.current);
        EXPECT_EQ(bar->getLabel()->getString(), c.text);
        EXPECT_FLOAT_EQ(bar->getStencil()->getPositionX(), c.fraction * width) << c.text;
    }
}

TEST_F(InfoSceneTest, UnlockingTakesThePriceOnlyWhenTheCocoaCoversItOnTheAnswer) {
    struct Case {
        int cocoa;
        int tag;            // the alert's button pressed
        int cocoaAtAnswer;  // -1: unchanged between the question and the answer
        bool unlocked;
        int cocoaAfter;
    };
    const Case cases[] = {
        {150, MXTextAlertLayer::kOkTag, -1, true, 0},  // exactly the price is enough
        {400, MXTextAlertLayer::kOkTag, -1, true, 250},
        {400, MXTextAlertLayer::kCancelTag, -1, false, 400},  // cancel changes nothing
        {400, MXTextAlertLayer::kOkTag, 100, false, 100},     // spent elsewhere meanwhile
    };
    for (const Case& c : cases) {
        // An earlier round may have unlocked the hero, so it is locked again before the scene is
        // opened.
        engine::SettingsStore::shared().setBool(MXGameConfig::characterUnlockedKey("03"), false);
        MXGameConfig::setCocoaCount(c.cocoa);
        InfoScene* info = open("02");
        ASSERT_NE(info, nullptr);
        info->getNextButton()->activate();  // "03", 150 cocoa
        MXTextAlertLayer* alert = askUnlock(info);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getLabel()->getString(), "Unlock Gale for 150 cocoa?");
        // The cancel button marks this as the question; the notice about too little cocoa has only
        // OK.
        ASSERT_NE(button(alert, MXTextAlertLayer::kCancelTag), nullptr);
        // In the last case 400 is enough for the question to be asked, but only 100 is left at the
        // answer. The price of 150 must be checked again then, leaving the hero locked and the 100
        // untouched.
        if (c.cocoaAtAnswer >= 0) MXGameConfig::setCocoaCount(c.cocoaAtAnswer);
        // Forgets earlier host calls, so that only those caused by the answer are counted below.
        host->clear();
        alert->buttonPress(button(alert, c.tag));
        EXPECT_EQ(MXGameConfig::getCocoaCount(), c.cocoaAfter) << c.cocoa;
        EXPECT_EQ(MXGameConfig::getCharacter("03")->isUnlocked(), c.unlocked) << c.cocoa;
        // The open scene must follow the answer at once: after a purchase the select button
        // replaces the unlock button and the statistics appear, while otherwise all stays as it
        // was.
        EXPECT_EQ(info->getSelectButton()->isVisible(), c.unlocked);
        EXPECT_EQ(info->getUnlockButton()->isVisible(), !c.unlocked);
        EXPECT_EQ(info->getPanels()[2]->getNameLabel()->isVisible(), c.unlocked);
        EXPECT_EQ(hostArgs("unlockAchievement").size(), c.unlocked ? 1u : 0u);
    }
}

TEST_F(InfoSceneTest, TooLittleCocoaOnlySaysSo) {
    // One short of the price of 150, the nearest amount that must be refused.
    MXGameConfig::setCocoaCount(149);
    InfoScene* info = open("02");
    ASSERT_NE(info, nullptr);
    info->getNextButton()->activate();
    MXTextAlertLayer* alert = askUnlock(info);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getLabel()->getString(), "Not enough cocoa!");
    EXPECT_EQ(button(alert, MXTextAlertLayer::kCancelTag), nullptr);
    // Even OK buys nothing here; it only closes the notice, which must then be gone from the
    // scene.
    alert->buttonPress(button(alert, MXTextAlertLayer::kOkTag));
    EXPECT_EQ(MXGameConfig::getCocoaCount(), 149);
    EXPECT_FALSE(MXGameConfig::getCharacter("03")->isUnlocked());
    EXPECT_EQ(childOf<MXTextAlertLayer>(info), nullptr);
}

TEST_F(InfoSceneTest, EachUnlockReportsTheHerosEventAndAchievement) {
    struct Case {
        int page;
        const char* id;
        const char* element;
        const char* achievement;
    };
    // Panel 1 is left out because its hero, "02", is unlocked from the start. The element is the
    // word the event carries for that hero.
    const Case cases[] = {{0, "01", "thunderstorm", MXAchievements::kUnlockCharacter01},
                          {2, "03", "wind", MXAchievements::kUnlockCharacter03},
                          {3, "04", "earth", MXAchievements::kUnlockCharacter04}};
    // Enough for all three heroes, so one scene can unlock them in turn.
    MXGameConfig::setCocoaCount(2000);
    InfoScene* info = open("02");
    ASSERT_NE(info, nullptr);
    for (const Case& c : cases) {
        info->showCharacter(c.page);
        MXTextAlertLayer* alert = askUnlock(info);
        ASSERT_NE(alert, nullptr);
        host->clear();
        alert->buttonPress(button(alert, MXTextAlertLayer::kOkTag));
        EXPECT_TRUE(MXGameConfig::getCharacter(c.id)->isUnlocked()) << c.id;
        // The host's arguments are compared as one string, with the event name and the element
        // joined by a comma. Exactly one event may be sent for each purchase.
        EXPECT_EQ(hostArgs("logEvent"),
                  std::vector<std::string>{std::string(InfoScene::kUnlockEvent) + "," + c.element});
        EXPECT_EQ(hostArgs("unlockAchievement"), std::vector<std::string>{c.achievement});
    }
    // 500 + 150 + 300 spent.
    EXPECT_EQ(MXGameConfig::getCocoaCount(), 1050);
    // An unlocked hero is never paid for again, even by a stale answer.
    engine::Ptr<MXTextAlertLayer> stale = MXTextAlertLayer::create("?", info, [](engine::MenuItem*) {});
    // The extra alert only supplies a button with the OK tag. The scene still shows "04", bought
    // in the last round, so the answer must leave the 1050 cocoa as they are.
    info->onAlert(button(stale.get(), MXTextAlertLayer::kOkTag));
    EXPECT_EQ(MXGameConfig::getCocoaCount(), 1050);
}

TEST_F(InfoSceneTest, LeavingSavesTheSelectedHeroExceptByTheBackKey) {
    struct Case {
        const char* how;
        const char* saved;
    };
    // Entered on "02", paged to "03" (unlocked beforehand) each time.
    const Case cases[] = {{"back button", "02"}, {"select", "03"}, {"back key", "01"}};
    for (const Case& c : cases) {
        // A locked hero offers no select button, so "03" is unlocked before the scene is built.
        engine::SettingsStore::shared().setBool(MXGameConfig::characterUnlockedKey("03"), true);
        InfoScene* info = open("02");
        ASSERT_NE(info, nullptr);
        info->getNextButton()->activate();
        // The back key must leave the stored id alone: a different id is stored behind the scene's back.
        MXGameConfig::setCurrentCharacterId("01");
        const int opened = prepareOpened;
        // The back button stores the scene's own selection, still "02" after paging. Select takes
        // the hero on show, "03", and stores that. The back key stores nothing, so the "01"
        // written above remains.
        if (std::string(c.how) == "back button") info->onBackButton(nullptr);
        if (std::string(c.how) == "select") info->getSelectButton()->activate();
        if (std::string(c.how) == "back key") info->keyBackClicked();
        EXPECT_EQ(prepareOpened, opened + 1) << c.how;
        EXPECT_EQ(MXGameConfig::getCurrentCharacterId(), c.saved) << c.how;
    }
}

}  // namespace
