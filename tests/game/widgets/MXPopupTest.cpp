/*
 * Tests the popup that announces an unlocked sticker. The index is first mapped to a picture name;
 * showStickerPopup then adds four nodes straight to the given parent, and they take themselves
 * away when their time is over. The tests check the mapping alone, the picture behind each name,
 * and the clearing by counting root's children.
 */
#include "ScreenFixture.h"
#include "engine/nodes/Sprite.h"
#include "widgets/MXPopup.h"

namespace {

using PopupTest = ScreenTest;

// A plain test without the screen, so it runs even when the resources are not built. Indexes 0 to
// 8 give a_01 to a_09 and 9 to 17 give b_01 to b_09; larger ones stay at b_09 and negative ones
// give an empty name.
TEST(MXPopupStickers, IndexPicksTheUnlockedPictureOfItsSet) {
    const std::pair<int, const char*> cases[] = {
        {0, "collection_a_01.png"},
        {8, "collection_a_09.png"},
        {9, "collection_b_01.png"},
        {17, "collection_b_09.png"},
        {18, "collection_b_09.png"},
        {40, "collection_b_09.png"},
        {-1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MXPopup::stickerFrameName(c.first), c.second) << c.first;
}

TEST_F(PopupTest, EveryStickerShownHasItsPicture) {
    for (int index = 0; index <= 18; ++index) {
        std::size_t before = root->getChildrenCount();
        MXPopup::showStickerPopup(root, index);
        ASSERT_EQ(root->getChildrenCount(), before + 4) << index;
        auto* content = dynamic_cast<engine::Sprite*>(root->getChildren().back().get());
        bool seen = false;
        for (const auto& child : root->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
            // The picture is found by its depth and frame name, since the order of the children
            // does not tell which one it is.
            if (sprite && sprite->getLocalZOrder() == MXPopup::kContentDepth &&
                sprite->getDisplayFrameName() == MXPopup::stickerFrameName(index)) {
                seen = true;
                EXPECT_GT(sprite->getContentSize().width, 0) << "picture of " << index;
            }
        }
        EXPECT_TRUE(seen) << index;
        EXPECT_NE(content, nullptr);
        // No time passes in this loop, so the nodes are removed by hand before the next index.
        root->removeAllChildren();
    }
    const char* frames[] = {"battle_win_tvl02.png", "battle_fail_01.png", "unlock_stickerA.png",
                            "unlock_stickerB.png", "battle_bar_bg01.png"};
    for (const char* frame : frames) EXPECT_TRUE(frameExists(frame)) << frame;
}

TEST_F(PopupTest, ThePopupLeavesNothingBehindAfterItsTime) {
    MXPopup::showStickerPopup(root, -1);
    EXPECT_EQ(root->getChildrenCount(), 0u) << "a negative index shows nothing";
    MXPopup::showStickerPopup(root, 3);
    ASSERT_EQ(root->getChildrenCount(), 4u);
    step(10.0f / 24);
    EXPECT_EQ(root->getChildrenCount(), 4u);
    for (const auto& child : root->getChildren())
        EXPECT_GT(child->getScaleY(), 0.85f) << child->getLocalZOrder();
    // The steps add up to 25 and 78 frames, about 1.72 s, just past 40/24 s.
    step(30.0f / 24 + 0.05f);
    EXPECT_EQ(root->getChildrenCount(), 0u) << "gone after 40/24 s";
}

}  // namespace
