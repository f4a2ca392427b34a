/*
 * Walks the tutorial from its first page to the start of the battle, and checks its layout and its
 * behaviour when pages cannot be shown. The layer is created with a callback; each tap takes a
 * page away, and the tap that leaves none removes the layer and calls the callback. Page names
 * come from the shared text table, so the tests of missing or refused pages swap that table before
 * they create the layer.
 */
#include "../widgets/ScreenFixture.h"
#include "battle/MXTutorialLayer.h"

namespace {

using TutorialTest = ScreenTest;

TEST_F(TutorialTest, TwoTapsTwoPagesThenTheBattle) {
    int started = 0;
    // The callback counts by reference, so a second start would be noticed and not just the first.
    engine::Ptr<MXTutorialLayer> tutorial = MXTutorialLayer::create([&] { ++started; });
    root->addChild(tutorial, 7);
    ASSERT_EQ(tutorial->getPages().size(), 2u);
    EXPECT_EQ(tutorial->getPages().back()->getTexture() != nullptr, true);
    EXPECT_EQ(tutorial->getHint()->getString(), MXGameConfig::localizedText("touch_to_next"));
    // Which picture a page shows: the texture cache gives each file one texture.
    engine::Texture* pageOne =
        engine::Sprite::create(MXGameConfig::localizedText("tutorial_1"))->getTexture();
    engine::Texture* pageTwo =
        engine::Sprite::create(MXGameConfig::localizedText("tutorial_2"))->getTexture();
    // If both names led to one texture, the checks of the page order below would pass without
    // proving anything.
    ASSERT_NE(pageOne, pageTwo);
    engine::Texture* onTop = nullptr;  // the last page among the children is drawn over the other
    // Later children are drawn over earlier ones, so `onTop` is overwritten at each match and ends
    // as the page the player sees.
    for (const auto& child : tutorial->getChildren())
        for (const auto& page : tutorial->getPages())
            if (child == page) onTop = page->getTexture();
    EXPECT_EQ(onTop, pageOne) << "the player reads page 1 first";

    tap(100, 100);
    ASSERT_EQ(tutorial->getPages().size(), 1u);
    EXPECT_EQ(tutorial->getPages().back()->getTexture(), pageTwo) << "the tap took page 1 away";
    EXPECT_EQ(started, 0);
    tap(900, 700);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(tutorial->getParent(), nullptr);
    // The layer has left the scene, but the test's own pointer keeps it alive, so one more `next`
    // can be tried.
    tutorial->next();
    EXPECT_EQ(started, 1) << "the battle starts once";
}

TEST_F(TutorialTest, PagesStayOnScreenAboveTheHintWhichStaysClearOfThePanel) {
    // The design heights of 1024 x 800, 4:3 and a 1280 x 720 phone.
    for (float height : {800.0f, 768.0f, 576.0f}) {
        // The design size is set before the layer is created, so each layer is laid out for the
        // height under test.
        engine::Director::shared().setDesignResolutionSize(1024, height, engine::ResolutionPolicy::ExactFit);
        engine::Ptr<MXTutorialLayer> tutorial = MXTutorialLayer::create(nullptr);
        ASSERT_EQ(tutorial->getPages().size(), 2u);
        engine::Rect hint = tutorial->getHint()->getBoundingBox();
        EXPECT_GE(hint.origin.y, 0) << height;
        // The hint's top edge must lie in the lowest quarter: below 200, 192 and 144 for the three
        // heights.
        EXPECT_LT(hint.origin.y + hint.size.height, height / 4) << height << ": far below the top bar";
        for (const auto& page : tutorial->getPages()) {
            engine::Rect box = page->getBoundingBox();
            // The half unit of slack lets a page touch the hint or the top edge despite rounding.
            EXPECT_GE(box.origin.y, hint.origin.y + hint.size.height - 0.5f) << height;
            EXPECT_LE(box.origin.y + box.size.height, height + 0.5f) << height;
            EXPECT_LE(box.size.width, 1024) << height;
        }
    }
    engine::Director::shared().setDesignResolutionSize(1024, 800, engine::ResolutionPolicy::ExactFit);
}

TEST_F(TutorialTest, MissingPagesNeverHoldTheBattle) {
    MXGameConfig::pText.reset();  // no text table: no page names
    int started = 0;
    engine::Ptr<MXTutorialLayer> tutorial = MXTutorialLayer::create([&] { ++started; });
    root->addChild(tutorial, 7);
    EXPECT_TRUE(tutorial->getPages().empty());
    EXPECT_TRUE(logged("MXTutorialLayer: no page for tutorial_2"));
    // With no page to remove, the first tap goes straight to the battle, so the player is not
    // stuck.
    tap(500, 400);
    EXPECT_EQ(started, 1);
}

TEST_F(TutorialTest, APageNamedByAPathIsRefused) {
    std::string plist = directory + "/texts.plist";
    FILE* out = std::fopen(plist.c_str(), "w");
    ASSERT_NE(out, nullptr);
    // The first name climbs out of its folder and the second is a plain file name, so one table
    // covers both the refused and the accepted case.
    std::fputs(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>tutorial_1</key><string>../1024/tutorial_1_en.png</string>"
        "<key>tutorial_2</key><string>tutorial_2_en.png</string></dict></plist>\n",
        out);
    // Closing writes the buffered text to disk, which has to happen before the table is read from
    // that path.
    std::fclose(out);
    MXGameConfig::pText = Nubrix::StaticText::create(plist);
    ASSERT_TRUE(MXGameConfig::pText);
    engine::Ptr<MXTutorialLayer> tutorial = MXTutorialLayer::create(nullptr);
    EXPECT_EQ(tutorial->getPages().size(), 1u) << "only the page with a plain name";
    EXPECT_TRUE(logged("MXTutorialLayer: no page for tutorial_1"));
    // The text table is static and outlives the test, so the regular one is loaded again.
    MXGameConfig::loadTextTable();
}

}  // namespace
