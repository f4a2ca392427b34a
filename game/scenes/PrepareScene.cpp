/*
 * Builds the hub's picture once in init, then keeps it current through notifications. The stored
 * stamina clock and cocoa count are the source of truth: the change handlers copy them into the
 * labels and call updateUI, which formats and fits the text. All buttons report to
 * onMenuItemPressed, which opens another screen or moves towards a battle through onReady, start
 * and onStartGame. Time away is credited before the stamina tick starts, and the tick stops before
 * the time is recorded, so no second should count twice.
 */
#include "scenes/PrepareScene.h"

#include <algorithm>
#include <cstdio>

#include "app/Common.h"
#include "app/GameApplication.h"
#include "app/SceneFlow.h"
#include "battle/GameScene.h"
#include "engine/core/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "engine/services/NotificationCenter.h"
#include "nubrix/NativeBridge.h"
#include "state/GameManager.h"
#include "state/MXGameConfig.h"
#include "state/Sound.h"
#include "widgets/MXLabelFit.h"
#include "widgets/MXTextFormat.h"

// Static, so the place in the interstitial cycle outlives any one PrepareScene and carries over to
// the next.
int PrepareScene::showCB = 0;

namespace {

// How far the ready and start buttons keep from the screen's bottom and right edges.
constexpr float kCornerMargin = 12;
constexpr int kTopBarDepth = 6;

// The tag is the button's only identity: callers share one callback and onMenuItemPressed switches
// on the tag, so each button needs a different one.
engine::Ptr<engine::MenuItem> button(const char* normal, const char* pressed, int tag,
                                     engine::MenuItem::Callback callback) {
    engine::Ptr<engine::MenuItem> item = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName(normal), engine::Sprite::createWithSpriteFrameName(pressed),
        std::move(callback));
    item->setTag(tag);
    return item;
}

// The template argument picks the transition class. SceneFlow is handed a function that wraps the
// next scene in it, and seconds is captured by value so that the function does not depend on this
// call's stack.
template <typename Transition>
bool openWith(const char* screen, float seconds) {
    return SceneFlow::replaceWith(screen,
                                  [seconds](engine::Ptr<engine::Scene> next) -> engine::Ptr<engine::Scene> {
                                      return Transition::create(seconds, next);
                                  });
}

}  // namespace

engine::Ptr<engine::Scene> PrepareScene::scene() {
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<PrepareScene> layer = create();
    // A layer that could not be built gives no scene at all rather than an empty one, so a caller
    // must be ready for null.
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

engine::Ptr<PrepareScene> PrepareScene::create() {
    return engine::makeRef<PrepareScene>();
}

bool PrepareScene::init() {
    if (!Layer::init()) return false;
    // Has to come before the bar and the buttons, which are looked up by sprite frame name; the
    // bar is used below without a null check.
    Common::loadInGame(this);
    const engine::Size size = engine::Director::shared().getVisibleSize();
    const engine::Vec2 centre(size.width / 2, size.height / 2);

    // Both backgrounds are optional: a missing picture only leaves its depth empty, and init goes
    // on.
    if (engine::Ptr<engine::Sprite> back = engine::Sprite::create("menu_bg01a.jpg")) {
        back->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        back->setPosition(centre);
        addChild(back, 1);
    }
    if (engine::Ptr<engine::Sprite> glow = engine::Sprite::create("menu_bg01b.jpg")) {
        glow->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        glow->setPosition(centre);
        addChild(glow, 2);
        // One round takes 4 seconds: 1.5 fading in, 1.5 fading out and 1 with only the plain
        // background showing.
        glow->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::FadeIn::create(1.5f), engine::FadeOut::create(1.5f), engine::DelayTime::create(1.0f)})));
    }

    engine::Ptr<engine::Sprite> bar = engine::Sprite::createWithSpriteFrameName("title_bar.png");
    bar->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Puts the bar's top edge designTopPadding below the top of the screen. Both labels and the
    // countdown take the same height, so they stay centred on the bar.
    const float barY = size.height - Common::designTopPadding - bar->getContentSize().height / 2;
    bar->setPosition(size.width / 2, barY);
    // The top bar (6) and its figures (7) lie over the hero panel (5): the hero's aura reaches up to it on a
    // wide screen and must pass behind it.
    addChild(bar, kTopBarDepth);

    staminaLabel = ImageLabel::create("menu_stamina01.png");
    cocoaLabel = ImageLabel::create("menu_cocoa01.png");
    if (!staminaLabel || !cocoaLabel) return false;
    staminaLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    staminaLabel->setPosition(size.width * 0.7f, barY);
    addChild(staminaLabel, kTopBarDepth + 1);
    cocoaLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    cocoaLabel->setPosition(size.width * 0.86f, barY);
    addChild(cocoaLabel, kTopBarDepth + 1);
    // Kept in a field because updateUI returns to this size before each fit.
    countdownFontSize = staminaLabel->getFontSize() * 0.7f;
    countdownLabel = engine::Label::create("", Common::getFontName(), countdownFontSize);
    countdownLabel->enableShadow(engine::Vec2(2, -2), 0.8f, 2);
    // Anchored at its right end, so a longer time grows to the left, away from the stamina icon.
    countdownLabel->setAnchorPoint(engine::Vec2(1, 0.5f));
    addChild(countdownLabel, kTopBarDepth + 1);

    auto press = [this](engine::Ref* item) { onMenuItemPressed(item); };
    buttonRow =
        engine::Menu::create({button("btn_info.png", "btn_infoa.png", kInfoTag, press),
                              button("btn_collection.png", "btn_collection_a.png", kCollectionTag, press),
                              button("btn_leaderboard.png", "btn_leaderboarda.png", kLeaderboardTag, press),
                              button("btn_shop.png", "btn_shopa.png", kShopTag, press),
                              button("btn_set.png", "btn_seta.png", kSettingsTag, press)});
    buttonRow->alignItemsHorizontallyWithPadding(20);
    // At 0.3 w, moved right only as far as keeps the whole row on a narrow screen.
    float rowWidth = -20;
    // Each button adds its width and one gap of 20, and the starting -20 cancels the gap after the
    // last. Five buttons 100 wide give -20 + 5 * 120 = 580, which is 500 of buttons and four gaps.
    // The 20 must match the padding given to the alignment above.
    for (const engine::Ptr<engine::Node>& item : buttonRow->getChildren())
        rowWidth += item->getContentSize().width + 20;
    // The position is the middle of the row, so half the row plus the left padding is the smallest
    // x that keeps the first button on the screen.
    buttonRow->setPosition(std::max(size.width * 0.3f, rowWidth / 2 + Common::designLeftPadding),
                           centre.y - 194);
    addChild(buttonRow, 7);

    // Ready in the bottom-right corner, a margin in from both edges; start waiting wholly beyond the right
    // edge (a margin further out, so none of it shows) until ready swaps them.
    readyButton = button("btn_gogame01a.png", "btn_gogame01a2.png", kReadyTag, press);
    readyButton->setAnchorPoint(engine::Vec2(1, 0));
    startButton = button("btn_gogame01b.png", "btn_gogame01b2.png", kStartTag, press);
    startButton->setAnchorPoint(engine::Vec2(0, 0));
    // Relative to the menu, which itself sits one margin in from the right edge, so the two
    // margins cancel. On a screen 1024 wide the menu is at 1012 and this button's left edge at
    // 1012 + 12 = 1024, just outside.
    startButton->setPosition(kCornerMargin, 0);
    readyMenu = engine::Menu::create({readyButton, startButton});
    readyMenu->setPosition(size.width - kCornerMargin, kCornerMargin);
    addChild(readyMenu, 7);

    characterLayer = CharacterLayer::create();
    itemSelection = ItemSelectionLayer::create();
    if (!characterLayer || !itemSelection) return false;
    engine::Ptr<MXCharacter> hero = MXGameConfig::getCharacter(MXGameConfig::getCurrentCharacterId());
    if (!hero) {
        // A stored id outside the table (an edited file): the starter, as the hero screen and the battle
        // show.
        engine::log("prepare: no hero \"%.8s\"; showing the starter",
                    MXGameConfig::getCurrentCharacterId().c_str());
        hero = MXGameConfig::getCharacter("02");
    }
    characterLayer->setCharacter(hero);
    addChild(characterLayer, 5);
    // Waits one full screen width to the right until onReady brings it to (0, 0).
    itemSelection->setPosition(size.width, 0);
    addChild(itemSelection, 5);

    cocoaLabel->setCount(MXGameConfig::getCocoaCount(), false);
    // Must precede updateUI, which takes the stamina points from the label's own count and not
    // from the clock.
    staminaLabel->setCount(GameManager::staminaPoints(MXGameConfig::getStaminaTime()), false);
    updateUI();
    return true;
}

void PrepareScene::onEnter() {
    Layer::onEnter();
    if (showCB == 0)
        Nubrix::showCBAds();
    else
        Nubrix::showFullScreenAds();
    // Runs 0, 1, 2, 3 and back to 0.
    showCB = (showCB + 1) % kAdCycle;

    setKeypadEnabled(true);
    Sound::changeTo(Sound::BGM_UI);
    // Credited before the tick starts, so that ticking goes on from a clock that already includes
    // the time away.
    creditTimeAway();

    engine::NotificationCenter& centre = engine::NotificationCenter::shared();
    centre.addObserver(this, MXGameConfig::kCocoaCountChangedNotification,
                       [this](engine::Ref* object) { onCocoaChanged(object); });
    centre.addObserver(this, MXGameConfig::kStaminaChangedNotification,
                       [this](engine::Ref* object) { onStaminaChanged(object); });
    centre.addObserver(this, GameApplication::kEnterBackgroundNotification,
                       [this](engine::Ref* object) { appDidEnterBackground(object); });
    centre.addObserver(this, GameApplication::kEnterForegroundNotification,
                       [this](engine::Ref* object) { appDidEnterForeground(object); });
    // The credit above was posted before anybody here listened: show its points now, not a second later.
    onStaminaChanged(nullptr);
    GameManager::getInstance()->startCountStamina();
}

void PrepareScene::onExit() {
    setKeypadEnabled(false);
    // The observers hold a bare pointer to this layer, so they must be gone before it can be
    // destroyed.
    engine::NotificationCenter::shared().removeAllObservers(this);
    GameManager::getInstance()->stopCountStamina();
    // Recorded after the tick has stopped: a tick later than the recorded time would be credited
    // again on the next entry.
    MXGameConfig::recordCurrentTime();
    Layer::onExit();
}

void PrepareScene::keyBackClicked() {
    SceneFlow::replaceWith(SceneFlow::kMenu);
}

// The span begins at the time that onExit and appDidEnterBackground record. It can be negative
// when the device clock was set back, and is passed on as it is.
void PrepareScene::creditTimeAway() {
    MXGameConfig::fillStaminaTime(MXGameConfig::secondsSinceLastRecord());
}

void PrepareScene::appDidEnterBackground(engine::Ref*) {
    GameManager::getInstance()->stopCountStamina();
    MXGameConfig::recordCurrentTime();
}

void PrepareScene::appDidEnterForeground(engine::Ref*) {
    // Same order as on entering: the credit first, then the tick.
    creditTimeAway();
    GameManager::getInstance()->startCountStamina();
}

void PrepareScene::updateUI() {
    // Both labels are anchored at their centres, so half the width is taken off to reach the left
    // edge. The inner label's x is relative to that edge.
    const float cocoaIconLeft = cocoaLabel->getPositionX() - cocoaLabel->getContentSize().width / 2;
    const float staminaTextLeft = staminaLabel->getPositionX() - staminaLabel->getContentSize().width / 2 +
                                  staminaLabel->getLabel()->getPositionX();
    char text[32];
    std::snprintf(text, sizeof text, "%i/%i", staminaLabel->getCount(), kMaxStamina);
    // The points may reach up to 10 short of the cocoa icon. If their text starts at 650 and the
    // icon at 800, they get 140.
    staminaLabel->setText(text, cocoaIconLeft - staminaTextLeft - 10);

    const int clock = MXGameConfig::getStaminaTime();
    // The time to the next point is the shortfall from a full clock, modulo one point. With 300
    // seconds to a point, a clock 425 short leaves 425 % 300 = 125 and shows 2:05. This relies on
    // a full clock being a whole number of points.
    if (clock < GameManager::kStaminaFull) {
        // A clock below 0 (a file written before the floor) still shows a time within one point.
        int s = (GameManager::kStaminaFull - clock) % GameManager::kStaminaPerPoint;
        if (s < 0) s += GameManager::kStaminaPerPoint;
        std::snprintf(text, sizeof text, " %i:%.02i", s / 60, s % 60);
        countdownLabel->setString(text);
    } else {
        countdownLabel->setString("");
        // A full clock has nothing left to gain, so the tick ends here; entering the scene or
        // returning to the foreground starts it again.
        GameManager::getInstance()->stopCountStamina();
    }
    // The countdown reads just left of the stamina icon, in the bar: at 70 right of the icon's centre, where
    // smaller pictures would leave room, it runs into the points and the cocoa with this game's icons.
    const float staminaIconLeft = staminaLabel->getPositionX() - staminaLabel->getContentSize().width / 2;
    // Undoes the shrinking of an earlier fit; without it a label once made small for a long text
    // would stay small.
    countdownLabel->setFontSize(countdownFontSize);
    countdownLabel->setPosition(staminaIconLeft - 6, staminaLabel->getPositionY());
    // The room runs from the middle of the screen to 6 left of the icon. With a width of 1000 and
    // the icon's edge at 600 that is 594 - 500 = 94.
    fitLabelToWidth(countdownLabel.get(),
                    staminaIconLeft - 6 - engine::Director::shared().getVisibleSize().width / 2);

    // A large count is drawn smaller rather than past the screen's edge.
    const float cocoaTextLeft = cocoaIconLeft + cocoaLabel->getLabel()->getPositionX();
    cocoaLabel->setText(
        std::to_string(MXGameConfig::getCocoaCount()),
        engine::Director::shared().getVisibleSize().width - cocoaTextLeft - Common::designLeftPadding);
}

void PrepareScene::onStaminaChanged(engine::Ref*) {
    // Reads the stored clock instead of the notification's object, which is why onEnter can call
    // this with null.
    staminaLabel->setCount(GameManager::staminaPoints(MXGameConfig::getStaminaTime()), false);
    updateUI();
}

void PrepareScene::onCocoaChanged(engine::Ref*) {
    cocoaLabel->setCount(MXGameConfig::getCocoaCount(), true);
    updateUI();
}

void PrepareScene::onMenuItemPressed(engine::Ref* sender) {
    // Yields null for a null sender or one that is not a menu item, and then neither a sound nor
    // an action follows.
    auto* item = dynamic_cast<engine::MenuItem*>(sender);
    if (!item) return;
    Sound::playSFX(Sound::SFX_BUTTON);
    switch (item->getTag()) {
        case kInfoTag:
            SceneFlow::replaceWith(SceneFlow::kInfo);
            break;
        case kCollectionTag:
            openWith<engine::TransitionFlipX>(SceneFlow::kCollection, 0.4f);
            break;
        case kShopTag:
            openWith<engine::TransitionFlipX>(SceneFlow::kShop, 0.2f);
            break;
        case kLeaderboardTag:
            openWith<engine::TransitionSlideInB>(SceneFlow::kLeaderboard, 0.2f);
            break;
        case kSettingsTag:
            openWith<engine::TransitionSlideInB>(SceneFlow::kSettings, 0.2f);
            break;
        case kReadyTag:
            onReady();
            break;
        case kStartTag:
            start();
            break;
        default:
            break;
    }
}

// Mirrors the corner layout from init: ready takes start's place beyond the right edge, and start
// takes the corner. Nothing in this class swaps them back.
void PrepareScene::onReady() {
    characterLayer->setVisible(false);
    buttonRow->setVisible(false);
    readyButton->setAnchorPoint(engine::Vec2(0, 0));
    readyButton->setPosition(kCornerMargin, 0);
    startButton->setAnchorPoint(engine::Vec2(1, 0));
    startButton->setPosition(0, 0);
    itemSelection->fadeMoveIn(engine::Vec2(0, 0));
}

void PrepareScene::start() {
    // Tests the points on the label, so it depends on onStaminaChanged having kept them in step
    // with the clock.
    if (staminaLabel->getCount() > 0) {
        // A negative fill takes time off the clock. It is done before the battle replaces this
        // scene, so the lowered clock is in place when onExit records the time.
        MXGameConfig::fillStaminaTime(-kStaminaPerBattle);
        onStartGame();
        return;
    }
    // The field doubles as the "alert is open" flag, so pressing start again does not stack a
    // second one.
    if (!staminaAlert) openStaminaAlert();
}

void PrepareScene::openStaminaAlert() {
    const std::string text = formatNumbers(kStaminaAlertFormat, {kRefillPrice});
    staminaAlert =
        MXTextAlertLayer::create(text, this, [this](engine::MenuItem* pressed) { onStaminaAlert(pressed); });
    // The field is then still null, so the next press of start tries again.
    if (!staminaAlert) return;
    addChild(staminaAlert, 8);
    staminaAlert->show();
}

void PrepareScene::onStaminaAlert(engine::MenuItem* pressed) {
    // Cleared whatever the answer, so that start can open a new alert later.
    staminaAlert = nullptr;  // the alert removes itself after this call
    if (!pressed || pressed->getTag() != MXTextAlertLayer::kOkTag) return;
    const int cocoa = MXGameConfig::getCocoaCount();
    // Exactly the price is enough: 5 cocoa leave 0 and refill the clock, while 4 are kept and the
    // shop opens.
    if (cocoa >= kRefillPrice) {
        MXGameConfig::setCocoaCount(cocoa - kRefillPrice);
        MXGameConfig::fillStaminaTime(kRefillSeconds);
    } else {
        openWith<engine::TransitionFlipX>(SceneFlow::kShop, 0.2f);
    }
}

void PrepareScene::onStartGame() {
    // Comes before the loop lowers the stock, so the item view does not react to those changes
    // while its selection is being used up.
    itemSelection->stopObserving();
    GameManager::ItemList items = itemSelection->getSelectedItems();
    for (const engine::Ptr<ItemData>& item : items) {
        // The count is read afresh for each entry, so an id selected twice from a stock of 3 goes
        // to 2 and then to 1.
        const int n = MXGameConfig::getItemCount(item->id.c_str());
        engine::log("PrepareScene::onStartGame Item Id = %s, count = %i", item->id.c_str(), n);
        MXGameConfig::setItemCount(item->id.c_str(), n - 1);
    }
    // Handed over before GameScene::scene() runs, so the selection is already there while the
    // battle is being built.
    GameManager::getInstance()->setItemsSelected(items);
    if (engine::Ptr<engine::Scene> battle = GameScene::scene())
        engine::Director::shared().replaceScene(battle);
}
