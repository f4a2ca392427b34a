/*
 * Runs the album scene and checks which sticker pictures show for a stored count, how its two
 * pages turn, how it is left, and whether the stickers fit on screens of different shapes. Every
 * case starts with open(), which writes the count to the shared settings store and then builds and
 * runs a fresh scene, so a loop can open the album again with other settings. The picture checks
 * go through sticker(), which turns an album-wide index into a page and a slot on it.
 */
#include "scenes/CollectionScene.h"

#include "SceneTestSupport.h"
#include "engine/scene/Transition.h"
#include "engine/services/SettingsStore.h"
#include "widgets/MXPopup.h"

namespace {

class CollectionSceneTest : public MenuSceneTest {
  protected:
    // The album's layer, entered with the stored count.
    CollectionScene* open(int count) {
        // The count is stored before scene() builds the album, so that the new layer comes up with
        // it.
        engine::SettingsStore::shared().setInt("MXCollectionItemUnlockedCount", count);
        engine::Ptr<engine::Scene> scene = CollectionScene::scene();
        // A fatal ASSERT cannot be used in a function that returns a value, so callers check the
        // returned layer themselves.
        EXPECT_NE(scene, nullptr);
        run(scene);
        return childOf<CollectionScene>(scene.get());
    }
};

// Sticker k's two pictures: the locked look and the won picture.
struct StickerPictures {
    engine::Sprite* locked;
    engine::Sprite* unlocked;
};

StickerPictures sticker(CollectionScene* album, int k) {
    // The quotient picks the page and the remainder the slot. Neither is range-checked here, so k
    // must stay below the number of pages times kStickersPerPage.
    MXCollectedLayer* page = album->getPages()[k / MXCollectedLayer::kStickersPerPage].get();
    const int i = k % MXCollectedLayer::kStickersPerPage;
    return {page->getLockedStickers()[i].get(), page->getUnlockedStickers()[i].get()};
}

TEST_F(CollectionSceneTest, TheStoredCountUnlocksThatManyStickersInAlbumOrder) {
    // A count of 10 must show stickers 0 to 9 as won and 10 to 17 as locked. 40 exceeds the 18
    // stickers and unlocks them all, while -3 unlocks none, since no k is below it.
    const int counts[] = {0, 1, 9, 10, 17, 18, 40, -3};
    for (int count : counts) {
        CollectionScene* album = open(count);
        ASSERT_NE(album, nullptr);
        ASSERT_EQ(album->getPages().size(), 2u);
        for (int k = 0; k < 18; ++k) {
            const StickerPictures pictures = sticker(album, k);
            const bool won = k < count;
            // Exactly one look shows: a won sticker never shows its locked picture.
            EXPECT_EQ(pictures.unlocked->isVisible(), won) << "count " << count << ", sticker " << k;
            EXPECT_EQ(pictures.locked->isVisible(), !won) << "count " << count << ", sticker " << k;
        }
    }
}

TEST_F(CollectionSceneTest, StickersShowTheSamePicturesAsTheBattlesPopup) {
    CollectionScene* album = open(18);
    ASSERT_NE(album, nullptr);
    for (int k = 0; k < 18; ++k) {
        const StickerPictures pictures = sticker(album, k);
        EXPECT_EQ(pictures.unlocked->getDisplayFrameName(), MXPopup::stickerFrameName(k));
        // The locked look is the won picture's name with "a" before the extension.
        std::string locked = MXPopup::stickerFrameName(k);
        // The extension is taken to be four characters, dot included: "x.png" has size 5, so the
        // insert at 1 gives "xa.png".
        locked.insert(locked.size() - 4, "a");
        EXPECT_EQ(pictures.locked->getDisplayFrameName(), locked);
        // Both are real pictures of the atlases.
        EXPECT_GT(pictures.unlocked->getContentSize().width, 0) << pictures.unlocked->getDisplayFrameName();
        EXPECT_GT(pictures.locked->getContentSize().width, 0) << locked;
        // The two pictures share one spot, and the won one must have the higher z order.
        EXPECT_EQ(pictures.unlocked->getPosition(), pictures.locked->getPosition());
        EXPECT_GT(pictures.unlocked->getLocalZOrder(), pictures.locked->getLocalZOrder());
    }
}

TEST_F(CollectionSceneTest, PagingShowsOnePageAndHidesTheArrowAtEachEnd) {
    CollectionScene* album = open(0);
    ASSERT_NE(album, nullptr);
    MXPageControl* control = album->getPageControl();
    // With two pages, the arrow toward a missing page is hidden: page 0 keeps only next, page 1
    // only previous.
    auto expectPage = [&](int page) {
        EXPECT_EQ(album->getPageIndex(), page);
        EXPECT_EQ(album->getPages()[0]->isVisible(), page == 0);
        EXPECT_EQ(album->getPages()[1]->isVisible(), page == 1);
        EXPECT_EQ(control->getPreviousButton()->isVisible(), page != 0);
        EXPECT_EQ(control->getNextButton()->isVisible(), page != 1);
    };
    expectPage(0);
    control->getNextButton()->activate();
    expectPage(1);
    // The indexes just outside 0 and 1 must be ignored, leaving page 1 on show.
    album->showCollectionLayer(2);
    album->showCollectionLayer(-1);
    expectPage(1);
    control->getPreviousButton()->activate();
    expectPage(0);
}

TEST_F(CollectionSceneTest, BackButtonAndBackKeyFlipToThePrepareScene) {
    for (bool key : {false, true}) {
        CollectionScene* album = open(0);
        ASSERT_NE(album, nullptr);
        // Compared as a difference, because the first round has already raised the counter when
        // the second one starts.
        const int opened = prepareOpened;
        if (key) {
            album->keyBackClicked();
        } else {
            album->backButtonPress(nullptr);
        }
        EXPECT_EQ(prepareOpened, opened + 1);
        // One short frame is enough to make the transition itself the running scene; the prepare
        // scene takes its place only after the flip time, with 0.1 s to spare.
        step(1.0f / 60);
        EXPECT_NE(dynamic_cast<engine::TransitionFlipX*>(engine::Director::shared().getRunningScene()),
                  nullptr);
        step(CollectionScene::kFlipSeconds + 0.1f);
        EXPECT_EQ(engine::Director::shared().getRunningScene(), prepareScene);
    }
}

}  // namespace

namespace {

TEST_F(CollectionSceneTest, StickersStayBetweenTheTitleBarAndTheBottomOnEveryScreen) {
    struct Frame {
        float width, height;
    };
    const Frame frames[] = {{1024, 800}, {1280, 720}, {1024, 768}, {2048, 1536}, {2400, 1080}};
    for (const Frame& frame : frames) {
        engine::Director::shared().setFrameSize(frame.width, frame.height);
        engine::Director::shared().setDesignResolutionSize(1024, 800, engine::ResolutionPolicy::FixedWidth);
        // Fixed width keeps 1024 units across and lets the height follow the frame, about 576 for
        // 1280x720. The height is therefore read, and the album opened, after the resolution is
        // set.
        const float h = engine::Director::shared().getVisibleSize().height;
        CollectionScene* album = open(18);
        ASSERT_NE(album, nullptr);
        for (int k = 0; k < 18; ++k) {
            const engine::Sprite* picture = sticker(album, k).unlocked;
            // Half the height as drawn, scale included. Adding it to and taking it from the
            // position gives the edges of a picture anchored at its centre.
            const float half = picture->getContentSize().height * picture->getScaleY() / 2;
            EXPECT_LE(picture->getPositionY() + half, h - MXCollectedLayer::kTitleBarRoom)
                << frame.width << "x" << frame.height << " sticker " << k;
            EXPECT_GE(picture->getPositionY() - half, 0)
                << frame.width << "x" << frame.height << " sticker " << k;
        }
    }
}

}  // namespace
