/*
 * Builds the settings layer and turns presses into stored choices. init creates the pictures and
 * buttons once; onEnter then paints them from the saved language and sound switch, so the look
 * follows the stored state. A language button's tag is its language number, which ties the button
 * table, the kept buttons and the press handler together. A press stores the choice first and
 * repaints afterwards; language and back presses also hand over to SceneFlow for the next scene.
 */
#include "scenes/SettingScene.h"

#include "app/Common.h"
#include "app/SceneFlow.h"
#include "data/Languages.h"
#include "data/MXStaticData.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "state/MXGameConfig.h"
#include "state/Sound.h"
#include "widgets/MXTopNavigator.h"

// Adding a row adds a button, provided both its pictures are among the loaded frames: init makes
// one item per row and uses the row's number as the tag. The static table is built on the first
// call, and the reference stays valid afterwards.
const std::vector<SettingScene::LanguageButton>& SettingScene::languageButtons() {
    static const std::vector<LanguageButton> buttons = {
        {0, "language_ena.png", "language_enb.png"},
        {1, "language_mya.png", "language_myb.png"},
        {2, "language_tha.png", "language_thb.png"},
        {3, "language_ida.png", "language_idb.png"},
    };
    return buttons;
}

engine::Ptr<engine::Scene> SettingScene::scene() {
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<SettingScene> layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

// A layer whose init fails is dropped here, so a non-null result has been through the whole build.
engine::Ptr<SettingScene> SettingScene::create() {
    engine::Ptr<SettingScene> layer(new SettingScene());
    return layer->init() ? layer : nullptr;
}

bool SettingScene::init() {
    if (!engine::Layer::init()) return false;
    setKeypadEnabled(true);
    const engine::Size size = engine::Director::shared().getVisibleSize();
    const engine::Vec2 centre(size.width / 2, size.height / 2);

    engine::Ptr<engine::Sprite> background = engine::Sprite::create("menu_bg04.jpg");
    if (background) {
        background->setPosition(centre);
        addChild(background);
    }
    Common::loadInGame(this);

    engine::Ptr<MXTopNavigator> navigator = MXTopNavigator::create(
        "setting_title.png", this, [this](engine::Ref* sender) { backButtonPress(sender); });
    if (navigator) {
        navigator->setPosition(-size.width / 2, size.height / 2);
        addChild(navigator);
    }

    engine::Ptr<engine::Sprite> band =
        engine::Sprite::createColorRect(engine::Size(1024, 385), engine::Color3B(3, 3, 3));
    band->setOpacity(153);
    band->setPosition(centre);
    addChild(band);

    std::vector<engine::Ptr<engine::MenuItem>> items;
    for (const LanguageButton& button : languageButtons()) {
        engine::Ptr<engine::MenuItemSprite> item =
            engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName(button.normalFrame),
                                           engine::Sprite::createWithSpriteFrameName(button.selectedFrame),
                                           [this](engine::Ref* sender) { languageButtonPress(sender); });
        item->setTag(button.language);
        languageButtons_.push_back(item);
        items.push_back(item);
    }
    engine::Ptr<engine::Menu> menu = engine::Menu::create(items);
    menu->alignItemsHorizontallyWithPadding(kLanguageGap);
    menu->setPosition(size.width / 2, size.height / 2 + 64);

    soundButton_ = engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName(kSoundOnFrame),
                                                  engine::Sprite::createWithSpriteFrameName(kSoundOffFrame),
                                                  [this](engine::Ref* sender) { soundButtonPress(sender); });
    // Added after the alignment, so the sound button keeps its own place instead of joining the
    // language row. Its position counts from the menu: h/2 + 64 - 128 puts it 64 below the
    // screen's centre, while the language row sits 64 above.
    soundButton_->setPosition(0, -128);
    menu->addChild(soundButton_);
    addChild(menu);
    return true;
}

void SettingScene::onEnter() {
    engine::Layer::onEnter();
    // onExit gives the back key up, so it is asked for again here in case the layer is entered
    // more than once.
    setKeypadEnabled(true);
    showSelectedLanguage(MXGameConfig::getCurrentLanguage());
    showSoundSwitch();
}

void SettingScene::onExit() {
    MXGameConfig::loadTextTable();
    setKeypadEnabled(false);
    engine::Layer::onExit();
}

void SettingScene::keyBackClicked() {
    backButtonPress(this);
}

// The pointer is borrowed from languageButtons_; a language without a button, such as 4, gives
// null.
engine::MenuItemSprite* SettingScene::getLanguageButton(int language) const {
    for (const engine::Ptr<engine::MenuItemSprite>& button : languageButtons_)
        if (button->getTag() == language) return button.get();
    return nullptr;
}

// Visits the whole row rather than just the new choice, so the button selected before is cleared
// too.
void SettingScene::showSelectedLanguage(int language) {
    for (const engine::Ptr<engine::MenuItemSprite>& button : languageButtons_) {
        if (button->getTag() == language) {
            button->selected();
        } else {
            button->unselected();
        }
    }
}

// Swaps the normal picture alone; the selected picture given in init stays the sound-off one.
void SettingScene::showSoundSwitch() {
    soundButton_->setNormalImage(
        engine::Sprite::createWithSpriteFrameName(Sound::isOn() ? kSoundOnFrame : kSoundOffFrame));
}

void SettingScene::languageButtonPress(engine::Ref* sender) {
    engine::MenuItem* button = dynamic_cast<engine::MenuItem*>(sender);
    if (!button) return;
    // Read before setLanguage overwrites it; afterwards the old atlas could no longer be named.
    const int previous = MXGameConfig::getCurrentLanguage();
    MXGameConfig::setLanguage(button->getTag());
    MXGameConfig::loadTextTable();
    MXStaticData::sharedData()->update();
    // The next screen is built before this one leaves: its words must come from the new atlas already.
    engine::SpriteFrameCache::shared().removeSpriteFramesFromFile(languageFiles(previous).atlasPlist);
    showSelectedLanguage(button->getTag());
    SceneFlow::replaceWith(SceneFlow::kMenu);
}

void SettingScene::soundButtonPress(engine::Ref*) {
    Sound::playSFX(Sound::SFX_BUTTON);
    Sound::setSoundOn(!Sound::isOn());
    showSoundSwitch();
}

void SettingScene::backButtonPress(engine::Ref*) {
    Sound::playSFX(Sound::SFX_BUTTON);
    SceneFlow::replaceWith(SceneFlow::kPrepare,
                           [](engine::Ptr<engine::Scene> next) -> engine::Ptr<engine::Scene> {
                               return engine::TransitionSlideInT::create(kSlideSeconds, next);
                           });
}
