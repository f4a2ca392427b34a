#include "scenes/MainMenuScene.h"

#include <algorithm>
#include <climits>

#include "app/Common.h"
#include "app/SceneFlow.h"
#include "engine/core/Log.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/services/Clock.h"
#include "nubrix/Utils.h"
#include "state/MXGameConfig.h"
#include "state/Sound.h"
#include "widgets/MXLabelFit.h"
#include "widgets/MXTextAlertLayer.h"
#include "widgets/MXTextFormat.h"

namespace {

bool isLater(const engine::CalendarDate& today, const MXGameConfig::YearMonthDay& stored) {
    if (today.year != stored.year) return today.year > stored.year;
    if (today.month != stored.month) return today.month > stored.month;
    return today.day > stored.day;
}

}  // namespace

// ---- MenuBackgroundLayer ----

engine::Ptr<MenuBackgroundLayer> MenuBackgroundLayer::create() {
    return engine::makeRef<MenuBackgroundLayer>();
}

bool MenuBackgroundLayer::init() {
    // The shared atlases are not loaded here: the title shows only its own pictures (the armature's atlas),
    // and what else it may show (the daily alert) loads them itself. Decoding them before the first picture
    // took longer than everything the title draws.
    return engine::Layer::init();
}

bool MenuBackgroundLayer::animate(std::function<void()> completion) {
    completion_ = std::move(completion);
    armature_ = Nubrix::Utils::getArmature(kArmatureFile, kArmatureName, kArmatureAtlas, false);
    if (!armature_ || !armature_->getAnimation()) {
        armature_ = nullptr;
        return false;
    }
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    armature_->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
    // The title is drawn for the nominal 1024 x 800; on a wider screen (a shorter design height) it shrinks
    // to the height so that nothing is cut off, while the sky keeps covering the whole screen.
    const float fit = std::min(1.0f, visible.height / float(Common::designHeight));
    armature_->setScale(fit);
    if (engine::Sprite* sky = armature_->getBoneDisplay(kSkyBone)) sky->setScale(1.0f / fit);
    armature_->getAnimation()->setMovementEventCallFunc(
        [this](engine::Armature* armature, engine::MovementEventType type, const std::string& id) {
            armatureAnimationCompleted(armature, type, id);
        });
    addChild(armature_);
    armature_->getAnimation()->playByIndex(0);
    return true;
}

float MenuBackgroundLayer::clearWidthAt(float y, float height) const {
    if (!armature_) return 0;
    const float centre = engine::Director::shared().getVisibleSize().width / 2;
    float half = centre;
    for (const char* bone : {"hero", "monster_a", "monster_b", "monster_c"}) {
        const engine::Sprite* display = armature_->getBoneDisplay(bone);
        if (!display || !display->isVisible()) continue;
        const engine::Size size = display->getContentSize();
        const engine::Vec2 low = display->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 high = display->convertToWorldSpace(engine::Vec2(size.width, size.height));
        if (std::max(low.y, high.y) < y - height / 2 || std::min(low.y, high.y) > y + height / 2) continue;
        const float left = std::min(low.x, high.x), right = std::max(low.x, high.x);
        if (right <= centre)
            half = std::min(half, centre - right);
        else if (left >= centre)
            half = std::min(half, left - centre);
        else
            half = 0;
    }
    return 2 * half;
}

void MenuBackgroundLayer::armatureAnimationCompleted(engine::Armature*, engine::MovementEventType type,
                                                     const std::string&) {
    if (type != engine::MovementEventType::COMPLETE || !completion_) return;
    runAction(engine::CallFunc::create(std::move(completion_)));
    completion_ = nullptr;
}

// ---- MainMenuScene ----

engine::Ptr<engine::Scene> MainMenuScene::scene() {
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<MenuBackgroundLayer> background = MenuBackgroundLayer::create();
    engine::Ptr<MainMenuScene> front = background ? create(background.get()) : nullptr;
    if (!scene || !front) return nullptr;
    scene->addChild(background);
    scene->addChild(front);
    return scene;
}

engine::Ptr<MainMenuScene> MainMenuScene::create(MenuBackgroundLayer* background) {
    engine::Ptr<MainMenuScene> layer(new MainMenuScene());
    return layer->init(background) ? layer : nullptr;
}

bool MainMenuScene::init(MenuBackgroundLayer* background) {
    if (!engine::Layer::init()) return false;
    visibleSize_ = engine::Director::shared().getVisibleSize();
    background_ = background;
    return true;
}

void MainMenuScene::onEnter() {
    engine::Layer::onEnter();
    setKeypadEnabled(true);
    Sound::changeTo(Sound::BGM_UI);
    if (!background_ || !background_->animate([this] { animateCompletion(); })) {
        engine::log("main menu: no title animation in %s; the prompt shows at once",
                    MenuBackgroundLayer::kArmatureFile);
        animateCompletion();
    }
    checkLaunchAppEveryDay();
}

void MainMenuScene::onExit() {
    setKeypadEnabled(false);
    engine::Layer::onExit();
}

void MainMenuScene::keyBackClicked() {
    engine::Director::shared().end();
}

void MainMenuScene::animateCompletion() {
    if (prompt_) return;
    // An invisible button as large as the screen: any touch starts. Its looks are empty nodes (an untextured
    // sprite would draw as a white rectangle).
    engine::Ptr<engine::Node> normal = engine::Node::create();
    engine::Ptr<engine::Node> pressed = engine::Node::create();
    normal->setContentSize(visibleSize_);
    pressed->setContentSize(visibleSize_);
    engine::Ptr<engine::MenuItem> button =
        engine::MenuItemSprite::create(normal, pressed, [this](engine::Ref*) { onScreenTouch(); });
    touchMenu_ = engine::Menu::create({button});
    touchMenu_->setPosition(engine::Vec2(visibleSize_.width / 2, visibleSize_.height / 2));
    addChild(touchMenu_);

    prompt_ = engine::Label::create(MXGameConfig::localizedText("touch_to_start"), Common::getFontName(),
                                    kPromptFontSize);
    prompt_->enableShadow(engine::Vec2(3, -3), 1, 8);
    prompt_->setColor(engine::Color3B::white());
    prompt_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    prompt_->setPosition(engine::Vec2(visibleSize_.width * 0.5f, visibleSize_.height * 0.14f));
    // Between the hero and the monsters, not across them: as large as the gap allows (down to the readable
    // share of its size).
    if (background_) {
        const float clear =
            background_->clearWidthAt(prompt_->getPositionY(), prompt_->getContentSize().height);
        const float room = clear - 2 * kPromptGap;
        if (room > 0) {
            fitLabelToWidth(prompt_.get(), room, 0.6f * kPromptFontSize);
            // Still too wide at the readable size (a long prompt on a wide screen): two lines in the gap,
            // kept off the bottom edge.
            if (prompt_->getContentSize().width > room + 0.5f) {
                prompt_->setDimensions(engine::Size(room, 0));
                prompt_->setHorizontalAlignment(engine::TextHAlignment::Center);
                prompt_->setPositionY(std::max(prompt_->getPositionY(), prompt_->getContentSize().height / 2 +
                                                                            Common::designTopPadding));
            }
        }
    }
    addChild(prompt_);
    prompt_->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::FadeIn::create(0.2f), engine::DelayTime::create(2.0f),
                                  engine::FadeOut::create(0.2f), engine::DelayTime::create(0.5f)})));
}

void MainMenuScene::onScreenTouch() {
    SceneFlow::replaceWith(SceneFlow::kPrepare);
}

std::vector<std::string> MainMenuScene::picturesShownFirst() {
    std::vector<std::string> pictures = {std::string(MenuBackgroundLayer::kArmatureAtlas) + ".png"};
    // The daily alert's board and OK button come from the shared in-game atlas (Common::loadInGame).
    if (isLater(engine::Clock::current().today(), MXGameConfig::getLastLaunchYearMonthDay()))
        pictures.push_back("ingame.png");
    return pictures;
}

bool MainMenuScene::checkLaunchAppEveryDay() {
    const engine::CalendarDate today = engine::Clock::current().today();
    const MXGameConfig::YearMonthDay stored = MXGameConfig::getLastLaunchYearMonthDay();
    if (!isLater(today, stored)) return false;
    // A count at the top of the range (a hand-edited file) stays there instead of wrapping negative.
    const int cocoa = MXGameConfig::getCocoaCount();
    MXGameConfig::setCocoaCount(cocoa > INT_MAX - kDailyCocoa ? INT_MAX : cocoa + kDailyCocoa);
    MXGameConfig::setLastLaunchYearMonthDay(today.year, today.month, today.day);
    const std::string text = formatNumbers(MXGameConfig::localizedText("daily_cocoa"), {kDailyCocoa});
    if (engine::Ptr<MXTextAlertLayer> alert = MXTextAlertLayer::create(text, nullptr, nullptr)) {
        // A present, so it comes on its own framed board rather than the bare band of other messages.
        alert->setBoard("daily_board.png");
        addChild(alert, 10);
        alert->show();
    }
    return true;
}
