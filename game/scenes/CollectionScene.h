// The sticker album: two pages of nine stickers, eighteen in all, won one per battle at most. The album only
// shows the stored count (MXGameConfig::getCollectionUnlocked): stickers 0 .. count - 1 are unlocked. It is
// opened from the prepare scene and returns there (back button or back key) through a 0.4 s flip.
//
// Sticker k is picture k + 1 of the first set ("a", page 0) for k <= 8 and picture k - 8 of the second set
// ("b", page 1) for k >= 9, as in the battle's sticker popup, which shows the same unlocked pictures:
// "collection_a_NN.png" is a sticker won, "collection_a_NNa.png" its locked look.
//
// MXCollectedLayer is one page: its background, and for each sticker both pictures at one point, the locked
// one in front of nothing and the unlocked one above it, hidden until enableSticker shows it (and hides the
// locked one, so a won sticker never shows its locked look). The scene shows one page at a time and hides
// the page arrow at either end; the count is read once, when the scene is entered. On a screen shorter than
// the design height the stickers shrink, and close up from the bottom, to stay below the title bar.
// Main thread only.
#pragma once

#include <vector>

#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "widgets/MXPageControl.h"

class MXCollectedLayer : public engine::Layer {
  public:
    enum MXCollectedLayerType { kTypeA = 0, kTypeB = 1 };
    static constexpr int kStickersPerPage = 9;
    static constexpr int kLockedDepth = 1000;
    static constexpr int kUnlockedDepth = 1001;
    // The height the top navigator takes at the top of the screen, which stickers stay below.
    static constexpr float kTitleBarRoom = 100;

    // count is clamped to 0..9 (the page's positions).
    static engine::Ptr<MXCollectedLayer> create(MXCollectedLayerType type, int count);
    bool init(MXCollectedLayerType type, int count);

    // Shows the stickers that an album count of n unlocks on this page; never locks one again.
    void enableSticker(int n);

    MXCollectedLayerType getType() const { return type; }
    const std::vector<engine::Ptr<engine::Sprite>>& getLockedStickers() const { return locked; }
    const std::vector<engine::Ptr<engine::Sprite>>& getUnlockedStickers() const { return unlocked; }

  private:
    MXCollectedLayerType type = kTypeA;
    std::vector<engine::Ptr<engine::Sprite>> locked;
    std::vector<engine::Ptr<engine::Sprite>> unlocked;
};

class CollectionScene : public engine::Layer {
  public:
    static constexpr int kPages = 2;
    static constexpr float kFlipSeconds = 0.4f;

    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<CollectionScene> create();
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    void backButtonPress(engine::Ref* sender);
    void pageControlNext(engine::Ref* sender);
    void pageControlBack(engine::Ref* sender);
    // Shows page p; an index outside the pages changes nothing.
    void showCollectionLayer(int page);

    int getPageIndex() const { return pageIndex; }
    const std::vector<engine::Ptr<MXCollectedLayer>>& getPages() const { return pages; }
    MXPageControl* getPageControl() const { return pageControl.get(); }

  private:
    void leave();

    engine::Ptr<MXPageControl> pageControl;
    std::vector<engine::Ptr<MXCollectedLayer>> pages;
    int pageIndex = 0;
};
