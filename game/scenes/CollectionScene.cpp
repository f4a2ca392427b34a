/*
 * Shows the sticker album as two pages laid over each other, with one visible at a time.
 * CollectionScene::init builds both pages in full, with every sticker locked, and the control that
 * turns them. onEnter reads the unlocked count, returns to the first page and passes the same
 * count to both pages, each of which works out its own share. Page turns go through
 * showCollectionLayer, which keeps pageIndex, the pages' visibility and the arrow buttons in step.
 * The title's button and the back key both end in leave.
 */
#include "scenes/CollectionScene.h"

#include <algorithm>
#include <cstdio>

#include "app/Common.h"
#include "app/SceneFlow.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "state/MXGameConfig.h"
#include "widgets/MXTopNavigator.h"

namespace {

// kx runs from -1 at the left edge to 1 at the right, ky from -1 at the bottom to 1 at the top. On
// a width of 1000, kx -0.63 gives x = 500 - 315 = 185.
struct StickerPoint {
    float kx;
    float ky;
};

// Where each sticker sits, as fractions of half the screen from its centre; one column per page. Scattered
// as on an album's page, but in three loose rows and columns so that no sticker covers another, and clear
// of the page arrows at the sides.
constexpr StickerPoint kPoints[MXCollectedLayer::kStickersPerPage][2] = {
    {{-0.63f, 0.35f}, {-0.61f, 0.40f}},   {{-0.02f, 0.50f}, {-0.18f, 0.48f}},
    {{-0.36f, -0.08f}, {-0.51f, -0.50f}}, {{-0.51f, -0.55f}, {-0.41f, -0.03f}},
    {{0.09f, -0.18f}, {0.29f, 0.40f}},    {{-0.16f, -0.60f}, {0.66f, 0.25f}},
    {{0.54f, 0.40f}, {0.48f, -0.25f}},    {{0.35f, -0.53f}, {0.00f, -0.18f}},
    {{0.56f, -0.08f}, {0.09f, -0.65f}},
};

}  // namespace

// ---- MXCollectedLayer ----

engine::Ptr<MXCollectedLayer> MXCollectedLayer::create(MXCollectedLayerType type, int count) {
    return engine::makeRef<MXCollectedLayer>(type, count);
}

bool MXCollectedLayer::init(MXCollectedLayerType pageType, int count) {
    if (!engine::Layer::init()) return false;
    // Anything but kTypeB becomes kTypeA. type serves as the column index into kPoints, so it has
    // to be one of the two.
    type = pageType == kTypeB ? kTypeB : kTypeA;
    Common::loadInGame(this);
    const engine::Size size = engine::Director::shared().getVisibleSize();
    const engine::Vec2 centre(size.width / 2, size.height / 2);

    if (engine::Ptr<engine::Sprite> background =
            engine::Sprite::create(type == kTypeA ? "collection_bg01.jpg" : "collection_bg02.jpg")) {
        background->setPosition(centre);
        addChild(background);
    }
    const char* set = type == kTypeA ? "a" : "b";
    // The album is laid out for the design height. A shorter (wider) screen keeps the stickers below the
    // title bar: the layout shrinks from the bottom edge in the room the bar leaves; at the design height it
    // is exactly the one of the table.
    const float room = Common::designHeight - kTitleBarRoom;
    // If the bar leaves 400 of a room of 500, shrink is 0.8 and a sticker at design height 300
    // moves to 240. The cap of 1 keeps taller screens from enlarging the layout; the floor of 0.1
    // keeps the scale positive when the bar takes up the whole height.
    const float shrink = std::min(1.0f, std::max(0.1f, (size.height - kTitleBarRoom) / room));
    // Clamped because the loop indexes kPoints: a negative count gives an empty page, one that is
    // too large a full page.
    const int stickers = std::min(std::max(count, 0), kStickersPerPage);
    for (int i = 0; i < stickers; ++i) {
        const StickerPoint& point = kPoints[i][type];
        const float designY = Common::designHeight / 2.0f * (1 + point.ky);
        // x follows the real width, while y is worked out on the design height and then shrunk
        // towards the bottom edge.
        const engine::Vec2 at(centre.x + point.kx * size.width / 2, shrink * designY);
        char frame[48];
        std::snprintf(frame, sizeof frame, "collection_%s_%02ia.png", set, i + 1);
        // Both pictures of a sticker are pushed in the same pass, so locked[i] and unlocked[i] are
        // the same sticker. For i = 0 on page "a" they are "collection_a_01a.png" and
        // "collection_a_01.png".
        locked.push_back(engine::Sprite::createWithSpriteFrameName(frame));
        locked.back()->setPosition(at);
        locked.back()->setScale(shrink);
        addChild(locked.back(), kLockedDepth);
        std::snprintf(frame, sizeof frame, "collection_%s_%02i.png", set, i + 1);
        unlocked.push_back(engine::Sprite::createWithSpriteFrameName(frame));
        unlocked.back()->setPosition(at);
        unlocked.back()->setScale(shrink);
        unlocked.back()->setVisible(false);
        addChild(unlocked.back(), kUnlockedDepth);
    }
    return true;
}

// Reveals the first stickers of this page for a total of n. With n = 12, page "a" shows 9 and page
// "b" 3; with n = 5, page "b" gets -4 and its loop does not run. Nothing is locked again, so a
// smaller n later changes nothing.
void MXCollectedLayer::enableSticker(int n) {
    // Page "b" starts at sticker 9; a count above the album's size unlocks the whole page.
    const long onPage = type == kTypeA ? n : static_cast<long>(n) - kStickersPerPage;
    const int shown = static_cast<int>(std::min<long>(onPage, static_cast<long>(locked.size())));
    for (int i = 0; i < shown; ++i) {
        locked[i]->setVisible(false);
        unlocked[i]->setVisible(true);
    }
}

// ---- CollectionScene ----

engine::Ptr<engine::Scene> CollectionScene::scene() {
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<CollectionScene> layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

engine::Ptr<CollectionScene> CollectionScene::create() {
    return engine::makeRef<CollectionScene>();
}

bool CollectionScene::init() {
    if (!engine::Layer::init()) return false;
    const engine::Size size = engine::Director::shared().getVisibleSize();
    const float w = size.width;
    const float h = size.height;

    // The background and the navigator may be missing and the scene still opens; a missing page or
    // page control makes init fail, since showCollectionLayer needs them.
    if (engine::Ptr<engine::Sprite> background = engine::Sprite::create("menu_bg02.jpg")) {
        background->setPosition(w / 2, h / 2);
        addChild(background);
    }
    Common::loadInGame(this);
    if (engine::Ptr<MXTopNavigator> navigator = MXTopNavigator::create(
            "collection_title.png", this, [this](engine::Ref* sender) { backButtonPress(sender); })) {
        navigator->setPosition(-w / 2, h / 2);
        addChild(navigator, 1);
    }
    // The order of this list is the page order: index 0 is kTypeA, index 1 is kTypeB.
    for (MXCollectedLayer::MXCollectedLayerType type : {MXCollectedLayer::kTypeA, MXCollectedLayer::kTypeB}) {
        engine::Ptr<MXCollectedLayer> page =
            MXCollectedLayer::create(type, MXCollectedLayer::kStickersPerPage);
        if (!page) return false;
        addChild(page);
        pages.push_back(page);
    }
    // The callbacks hold a bare `this`, so they must not be called once this layer is gone.
    pageControl = MXPageControl::create(
        this, [this](engine::Ref* sender) { pageControlBack(sender); },
        [this](engine::Ref* sender) { pageControlNext(sender); });
    if (!pageControl) return false;
    pageControl->setPosition(0, 0);
    addChild(pageControl, 2);
    return true;
}

void CollectionScene::onEnter() {
    engine::Layer::onEnter();
    setKeypadEnabled(true);
    // Read on each entry, so stickers unlocked since the last visit appear.
    const int count = MXGameConfig::getCollectionUnlocked();
    pageIndex = 0;
    showCollectionLayer(0);
    for (const engine::Ptr<MXCollectedLayer>& page : pages) page->enableSticker(count);
}

void CollectionScene::onExit() {
    setKeypadEnabled(false);
    engine::Layer::onExit();
}

void CollectionScene::showCollectionLayer(int page) {
    const int count = static_cast<int>(pages.size());
    // A page outside the range is ignored and pageIndex stays, so the two button handlers can add
    // or subtract 1 without checking.
    if (page < 0 || page >= count) return;
    pageIndex = page;
    for (int i = 0; i < count; ++i) pages[i]->setVisible(i == page);
    // An arrow shows only where there is a page to go to: with two pages, page 0 hides the
    // previous button and page 1 (1 + 1 == 2) the next one.
    pageControl->getPreviousButton()->setVisible(page != 0);
    pageControl->getNextButton()->setVisible(page + 1 != count);
}

void CollectionScene::pageControlNext(engine::Ref*) {
    showCollectionLayer(pageIndex + 1);
}

void CollectionScene::pageControlBack(engine::Ref*) {
    showCollectionLayer(pageIndex - 1);
}

void CollectionScene::backButtonPress(engine::Ref*) {
    leave();
}

void CollectionScene::keyBackClicked() {
    leave();
}

void CollectionScene::leave() {
    // The lambda receives the next scene and wraps it in the flip, handing its reference over to
    // the transition.
    SceneFlow::replaceWith(SceneFlow::kPrepare,
                           [](engine::Ptr<engine::Scene> next) -> engine::Ptr<engine::Scene> {
                               return engine::TransitionFlipX::create(kFlipSeconds, std::move(next));
                           });
}
