// What a screenshot would show for the result, pause menu (with its question), tutorial, background and
// sticker popup, checked for every language and both design heights: each picture a sprite names is in the
// atlases (a sprite without its picture is empty), and no text runs off the screen.
#include <functional>

#include "../widgets/ScreenFixture.h"
#include "battle/MXBackgroundLayer.h"
#include "battle/MXPauseMenuLayer.h"
#include "battle/MXResultLayer.h"
#include "battle/MXTutorialLayer.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "widgets/MXPopup.h"

namespace {

using BattleStateLayers = ScreenTest;

// Visits a node before its children, to any depth. Visibility is not looked at, so hidden nodes
// are checked too.
void walk(engine::Node* node, const std::function<void(engine::Node*)>& visit) {
    visit(node);
    for (const auto& child : node->getChildren()) walk(child.get(), visit);
}

// The node's box on the screen (world space).
engine::Rect worldBox(engine::Node* node) {
    engine::Rect box = node->getBoundingBox();
    engine::Node* parent = node->getParent();
    // A bounding box is in the parent's space; without a parent there is nothing to convert.
    if (!parent) return box;
    // Two opposite corners are enough as long as no ancestor is rotated.
    engine::Vec2 a = parent->convertToWorldSpace(box.origin);
    engine::Vec2 b = parent->convertToWorldSpace(
        engine::Vec2(box.origin.x + box.size.width, box.origin.y + box.size.height));
    // Keeps the size positive if a parent mirrors the node: corners at x 300 and 100 give an
    // origin of 100 and a width of 200.
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Builds all the screens together for each of the ten pairs of height and language, then walks the
// tree once per pair to check every named picture and every non-empty text.
TEST_F(BattleStateLayers, EveryPictureResolvesAndNoTextLeavesTheScreen) {
    for (float height : {800.0f, 576.0f}) {
        for (int language = 0; language < 5; ++language) {
            engine::Director::shared().setDesignResolutionSize(1024, height,
                                                               engine::ResolutionPolicy::ExactFit);
            MXGameConfig::setLanguage(language);
            // The table must follow the language before any layer is created, so that the layers
            // take their texts from it.
            MXGameConfig::loadTextTable();
            // Removes the last round's screens, whose texts and pictures would otherwise be
            // checked and counted again.
            root->removeAllChildren();

            engine::Ptr<MXBackgroundLayer> background = MXBackgroundLayer::create();
            background->setBackground(20);
            root->addChild(background, 0);
            engine::Ptr<MXResultLayer> result = MXResultLayer::create();
            engine::Ptr<MXResult> record = MXResult::create();
            // Six-digit scores make the number texts long, which is what the edge checks need.
            record->wave = 12;
            record->score = 123456;
            record->best = 123456;
            record->exp = 61728;
            record->isGameEnd = true;
            result->setCharacter(MXGameConfig::getCharacter("02"));
            result->setResult(record);
            root->addChild(result, 6);
            result->show();
            engine::Ptr<MXPauseMenuLayer> pause = MXPauseMenuLayer::create();
            root->addChild(pause, 6);
            // Pressing the home button brings up the menu's question, so its texts and pictures
            // are checked too.
            pause->onItemClicked(pause->getButton(MXPauseMenuLayer::kHomeTag));
            root->addChild(MXTutorialLayer::create(nullptr), 7);
            MXPopup::showStickerPopup(root, 17);
            // Gives whatever the screens set going on opening a second to play before anything is
            // measured.
            step(1);

            std::string where =
                "language " + std::to_string(language) + ", height " + std::to_string(int(height));
            int sprites = 0, labels = 0;
            walk(root, [&](engine::Node* node) {
                if (auto* label = dynamic_cast<engine::Label*>(node)) {
                    if (label->getString().empty()) return;
                    ++labels;
                    engine::Rect box = worldBox(label);
                    // Half a unit of slack on each side absorbs rounding: a text from -0.2 to
                    // 1024.2 passes, one starting at -1 fails.
                    EXPECT_LE(box.size.width, 1024.5f) << where << ": " << label->getString();
                    EXPECT_GE(box.origin.x, -0.5f) << where << ": " << label->getString();
                    EXPECT_LE(box.origin.x + box.size.width, 1024.5f) << where << ": " << label->getString();
                    EXPECT_GE(box.origin.y, -0.5f) << where << ": " << label->getString();
                    EXPECT_LE(box.origin.y + box.size.height, height + 0.5f)
                        << where << ": " << label->getString();
                } else if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
                    const std::string& frame = sprite->getDisplayFrameName();
                    // A sprite that names no frame has nothing to look up in the atlases.
                    if (frame.empty()) return;
                    ++sprites;
                    EXPECT_TRUE(frameExists(frame)) << where << ": " << frame;
                    EXPECT_GT(sprite->getContentSize().width, 0) << where << ": " << frame;
                }
            });
            // Lower bounds, so the test cannot pass just because the screens came up nearly empty
            // and left little to check.
            EXPECT_GT(sprites, 20) << where;
            EXPECT_GT(labels, 6) << where;
        }
    }
    // Design size, language and text table are shared by the process, so they are set back for
    // later tests. The EXPECT checks above do not end the test, so failures among them still lead
    // here.
    engine::Director::shared().setDesignResolutionSize(1024, 800, engine::ResolutionPolicy::ExactFit);
    MXGameConfig::setLanguage(0);
    MXGameConfig::loadTextTable();
}

}  // namespace
