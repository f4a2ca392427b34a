/*
 * Tests the help pages: turning them with the arrows, refusing page numbers out of range, and
 * going back to the menu by button or key. The fixture installs real font metrics and a menu
 * factory before it creates the scene, and takes both away afterwards. Expected words are looked
 * up in the same text table by key, so the tests hold for whatever wording is loaded.
 */
#include "scenes/HelpScene.h"

#include <memory>
#include <string>

#include "../widgets/ScreenFixture.h"
#include "app/SceneFlow.h"
#include "data/MXStaticData.h"
#include "engine/render/TtfText.h"
#include "widgets/MXPageControl.h"

namespace {

// Lets a test recognise the menu scene built by the factory in SetUp through a dynamic_cast,
// without building the real menu.
class MenuMark : public engine::Layer {};

class Help : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        // Real glyph widths, so that "fits its box" means what the player sees.
        engine::FontMetrics::install(std::make_shared<engine::TtfFontMetrics>());
        SceneFlow::setFactory(SceneFlow::kMenu, [] {
            engine::Ptr<engine::Scene> scene = engine::Scene::create();
            scene->addChild(engine::makeRef<MenuMark>());
            return scene;
        });
        // Created after the metrics are installed, so that its labels are measured with them.
        help = HelpScene::create();
        ASSERT_NE(help, nullptr);
        root->addChild(help);
    }
    void TearDown() override {
        // The factory and the metrics are set through static calls and would outlast this test, so
        // both are reset here.
        SceneFlow::setFactory(SceneFlow::kMenu, nullptr);
        engine::FontMetrics::install(nullptr);
        ScreenTest::TearDown();
    }
    engine::Ptr<HelpScene> help;
};

TEST_F(Help, ArrowsPageThroughFivePagesThatFitTheirBoxes) {
    const char* titles[] = {"help_lb_go_title", "help_lb_gm_title", "help_lb_itm01_title",
                            "help_lb_itm02_title", "help_lb_about_title"};
    const char* textKeys[] = {"help_lb_go_text", "help_lb_gm_text", "help_lb_itm01_text",
                              "help_lb_itm02_text", "help_lb_about_text"};
    MXPageControl* arrows = help->getPageControl();
    ASSERT_NE(arrows, nullptr);
    EXPECT_EQ(help->getPage(), 0) << "entering shows the first page";
    // Page 0 is checked as entered; each later round presses next once. The last index is 4, so
    // the next arrow shows on pages 0 to 3.
    for (int p = 0; p < HelpScene::kPageCount; ++p) {
        if (p > 0) arrows->getNextButton()->activate();
        EXPECT_EQ(help->getPage(), p);
        EXPECT_EQ(arrows->getPreviousButton()->isVisible(), p > 0) << "page " << p;
        EXPECT_EQ(arrows->getNextButton()->isVisible(), p <= 3) << "page " << p;
        const std::string title = MXStaticData::sharedData()->stringFromKey(titles[p]);
        const std::string text = MXStaticData::sharedData()->stringFromKey(textKeys[p]);
        // An empty text would fit any box, so it is ruled out before the sizes are compared.
        ASSERT_FALSE(title.empty() || text.empty()) << "page " << p << " has words";
        EXPECT_EQ(help->getTitleLabel()->getString(), title);
        EXPECT_EQ(help->getTextLabel()->getString(), text);
        const engine::Label* body = help->getTextLabel();
        // The layout is the room the set text takes up; the dimensions are the box it was given.
        EXPECT_LE(body->getLayout().size.height, body->getDimensions().height) << "page " << p;
        EXPECT_LE(body->getLayout().size.width, body->getDimensions().width) << "page " << p;
        EXPECT_LE(help->getTitleLabel()->getContentSize().width, 1024) << "page " << p;
    }
    // Four presses, for p from 4 down to 1, lead from the last page back to page 0.
    for (int p = HelpScene::kPageCount - 1; p > 0; --p) arrows->getPreviousButton()->activate();
    EXPECT_EQ(help->getPage(), 0);
    EXPECT_FALSE(arrows->getPreviousButton()->isVisible());
}

TEST_F(Help, PagesOutsideTheRangeChangeNothing) {
    help->setPage(2);
    // -1 and 5 lie just outside the five pages. Starting from page 2 also shows up a clamp, which
    // would land on page 0 or 4.
    for (int p : {-1, 5, 1000}) {
        help->setPage(p);
        EXPECT_EQ(help->getPage(), 2) << p;
        EXPECT_EQ(help->getTitleLabel()->getString(),
                  MXStaticData::sharedData()->stringFromKey("help_lb_itm01_title"));
    }
}

TEST_F(Help, BackButtonAndBackKeyReturnToTheTitle) {
    for (const char* how : {"button", "key"}) {
        // Each way out gets its own running scene, because the back key is sent through the
        // director. The steps around it give first this scene and then the menu time to take over.
        engine::Ptr<engine::Scene> scene = engine::Scene::create();
        engine::Ptr<HelpScene> page = HelpScene::create();
        scene->addChild(page);
        engine::Director::shared().replaceScene(scene);
        step(0.1f);
        if (std::string(how) == "key")
            engine::Director::shared().dispatchKeyBack();
        else
            page->backButtonPress(nullptr);
        step(0.1f);
        engine::Scene* running = engine::Director::shared().getRunningScene();
        ASSERT_NE(running, nullptr);
        ASSERT_FALSE(running->getChildren().empty());
        EXPECT_NE(dynamic_cast<MenuMark*>(running->getChildren().back().get()), nullptr) << how;
    }
}

}  // namespace
