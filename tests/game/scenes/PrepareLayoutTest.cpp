// The prepare scene's screens in every language and at both screen shapes: every picture it names resolves,
// and no text runs past the screen or the board it is written on.
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TtfText.h"
#include "scenes/PrepareScene.h"
#include "state/GameManager.h"

namespace {

// Cleans up after the layout checks: the game manager is a shared instance, so a stamina count
// left running would go on into the next test, and the font metrics are global too.
class PrepareLayoutTest : public ScreenTest {
  protected:
    void TearDown() override {
        GameManager::getInstance()->stopCountStamina();
        engine::FontMetrics::install(nullptr);
        ScreenTest::TearDown();
    }
};

// The node's content box in world space (its horizontal extent is what matters here).
engine::Rect worldBox(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0, 0));
    engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    // Minimum and absolute difference keep the size positive even when a negative scale swaps the
    // corners.
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// True for the four attribute widgets whose texts must stay within the widget's own box.
bool isBadge(const engine::Node* node) {
    return dynamic_cast<const MXLevelAttribute*>(node) || dynamic_cast<const MXRecordAttribute*>(node) ||
           dynamic_cast<const MXAttackAttribute*>(node) || dynamic_cast<const MXExpAttribute*>(node);
}

// Problems are gathered instead of stopping at the first, so one run names each text and picture
// at fault. The counts let the caller see that the walk met something at all.
struct Findings {
    std::vector<std::string> problems;
    int labels = 0, pictures = 0;
};

// Walks the tree from node downwards and adds what it finds to out. board is the nearest badge
// above, or null outside a badge, in which case only the screen limits a text. A badge becomes the
// board for everything below it.
void check(const engine::Node* node, const engine::Node* board, float screenWidth, Findings* out) {
    // A hidden node ends the walk for its whole branch, since its children are not drawn either.
    if (!node->isVisible()) return;
    if (isBadge(node)) board = node;
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
        const std::string& frame = sprite->getDisplayFrameName();
        // Sprites without a frame name are not counted. A named one must be in the frame cache and
        // also have a width.
        if (!frame.empty()) {
            ++out->pictures;
            if (!engine::SpriteFrameCache::shared().getSpriteFrameByName(frame) ||
                sprite->getContentSize().width <= 0)
                out->problems.push_back("no picture " + frame);
        }
    }
    if (auto* label = dynamic_cast<const engine::Label*>(node)) {
        // Empty or fully faded text cannot be seen to overrun, so it is neither counted nor
        // measured.
        if (!label->getString().empty() && label->getDisplayedOpacity() > 0) {
            ++out->labels;
            const engine::Rect box = worldBox(label);
            const float right = box.origin.x + box.size.width;
            // Half a unit is allowed for rounding. On a screen 1024 wide, a text starting at 900
            // and 130 wide ends at 1030, past 1024.5, and is reported.
            if (box.origin.x < -0.5f || right > screenWidth + 0.5f)
                out->problems.push_back("\"" + label->getString() + "\" leaves the screen");
            if (board) {
                const engine::Rect edge = worldBox(board);
                if (right > edge.origin.x + edge.size.width + 0.5f || box.origin.x < edge.origin.x - 0.5f)
                    out->problems.push_back("\"" + label->getString() + "\" leaves its board");
            }
        }
    }
    for (const engine::Ptr<engine::Node>& child : node->getChildren())
        check(child.get(), board, screenWidth, out);
}

// Two screen shapes times five languages make ten rounds, each checking three states in turn: the
// scene as entered, the offer for an item out of stock, and the stamina refill alert.
TEST_F(PrepareLayoutTest, EveryPictureResolvesAndEveryTextStaysOnItsBoardInEveryLanguage) {
    engine::FontMetrics::install(std::make_shared<engine::TtfFontMetrics>());
    struct Shape {
        float width, height;
    };
    for (const Shape shape : {Shape{1024, 800}, Shape{1280, 720}}) {
        engine::Director& director = engine::Director::shared();
        director.setFrameSize(shape.width, shape.height);
        // The design size equals the frame size, so one unit is one pixel and the shape's width
        // can be passed to check() as the screen's right edge.
        director.setDesignResolutionSize(shape.width, shape.height, engine::ResolutionPolicy::ExactFit);
        for (int language = 0; language < 5; ++language) {
            SCOPED_TRACE(std::to_string(int(shape.width)) + "x" + std::to_string(int(shape.height)) +
                         ", language " + std::to_string(language));
            // Language, figures and stock are set before the scene is created, so that it is built
            // with them.
            MXGameConfig::setLanguage(language);
            MXGameConfig::loadTextTable();
            // Figures as long as a player can make them.
            MXGameConfig::setCocoaCount(2147483647);
            engine::SettingsStore::shared().setInt("MXGameRecordKey", 2147483647);
            engine::SettingsStore::shared().setInt("MXStaminaKey", 10);
            // With none in stock, clicking this item further down opens the purchase offer.
            MXGameConfig::setItemCount("02", 0);
            MXGameConfig::recordCurrentTime();
            engine::Ptr<PrepareScene> scene = PrepareScene::create();
            root->addChild(scene);
            step(0.5f);

            Findings hub;
            check(scene.get(), nullptr, shape.width, &hub);
            // An almost empty tree would report no problems, so a minimum of pictures and labels
            // shows that the scene was really there.
            EXPECT_GT(hub.pictures, 20);
            EXPECT_GT(hub.labels, 8);
            EXPECT_TRUE(hub.problems.empty()) << ::testing::PrintToString(hub.problems);

            // Opens the item selection, which the next steps need. Time is stepped after each
            // change so that what it opens has begun to show before it is measured.
            scene->onReady();
            step(0.4f);
            ItemSelectionLayer* items = scene->getItemSelection();
            items->onClickItem(items->getItem(0));
            items->onClickItem(items->getItem(1));  // out of stock: the offer
            ASSERT_NE(items->getPurchaseAlert(), nullptr);
            step(0.5f);
            Findings offer;
            check(scene.get(), nullptr, shape.width, &offer);
            EXPECT_TRUE(offer.problems.empty()) << ::testing::PrintToString(offer.problems);
            const engine::Label* description = items->getDescription()->getDescriptionLabel();
            EXPECT_LE(description->getLayout().size.height, 200) << "the description fits its box";
            EXPECT_LE(description->getLayout().size.width, 350);

            // The offer is turned down through its own cancel button before start is pressed, so
            // that the next check meets the refill alert.
            items->onHealthPackAlert(dynamic_cast<engine::MenuItem*>(
                items->getPurchaseAlert()->getMenu()->getChildByTag(MXAlertLayer::kCancelTag)));
            scene->onMenuItemPressed(scene->getReadyMenu()->getChildByTag(PrepareScene::kStartTag));
            ASSERT_NE(scene->getStaminaAlert(), nullptr) << "no stamina: the refill alert";
            step(0.3f);
            Findings refill;
            check(scene.get(), nullptr, shape.width, &refill);
            EXPECT_TRUE(refill.problems.empty()) << ::testing::PrintToString(refill.problems);
            // Takes this round's scene off the shared root, so that the next one is measured
            // alone.
            scene->removeFromParent();
        }
    }
}

}  // namespace
