/*
 * Builds the overlay once and afterwards only toggles its visibility. A press goes through
 * onItemClicked, which first tells the observers and then handles home and sound itself. Home
 * swaps the button row for a question, and alertButtonCallback or hide brings the row back. The
 * alert pointer is set only while a question is open, so it also guards against opening a second
 * one.
 */
#include "battle/MXPauseMenuLayer.h"

#include "app/Common.h"
#include "battle/MXBattleExits.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/services/NotificationCenter.h"
#include "state/MXGameConfig.h"
#include "state/Sound.h"

namespace {

engine::Ptr<engine::MenuItemSprite> button(const char* normal, const char* pressed, int tag,
                                           engine::MenuItem::Callback callback) {
    engine::Ptr<engine::MenuItemSprite> item = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName(normal), engine::Sprite::createWithSpriteFrameName(pressed),
        std::move(callback));
    item->setTag(tag);
    return item;
}

// Picks the picture from Common::soundOn, so that flag must be current before each call.
const char* soundFrame() {
    return Common::soundOn ? "btn_sound.png" : "btn_sound_a.png";
}

}  // namespace

engine::Ptr<MXPauseMenuLayer> MXPauseMenuLayer::create() {
    return engine::makeRef<MXPauseMenuLayer>();
}

bool MXPauseMenuLayer::init() {
    if (!Layer::init()) return false;
    Common::loadInGame(this);
    engine::Size size = engine::Director::shared().getVisibleSize();

    engine::Ptr<engine::GradientLayer> shade =
        engine::GradientLayer::create(engine::Color4B(0, 0, 0, 180), engine::Color4B(0, 0, 0, 50));
    shade->setContentSize(size);
    addChild(shade, 0);

    engine::Ptr<engine::Sprite> band =
        engine::Sprite::createColorRect(engine::Size(1024, 385), engine::Color3B(3, 3, 3));
    band->setOpacity(153);
    band->setPosition(size.width / 2, size.height / 2);
    addChild(band, 1);

    // Refreshes the shared flag before soundFrame reads it below; otherwise the button could start
    // with a stale picture.
    Common::soundOn = Sound::isOn();
    auto clicked = [this](engine::Ref* sender) { onItemClicked(sender); };
    homeButton = button("btn_home.png", "btn_home_a.png", kHomeTag, clicked);
    resumeButton = button("btn_resume.png", "btn_resume_a.png", kResumeTag, clicked);
    soundButton = button(soundFrame(), soundFrame(), kSoundTag, clicked);

    menu = engine::Menu::create({homeButton, resumeButton, soundButton});
    menu->alignItemsHorizontallyWithPadding(60);
    menu->setPosition(size.width / 2, size.height / 2);
    addChild(menu, 1);
    return true;
}

void MXPauseMenuLayer::show() {
    setVisible(true);
}

// Also undoes what the home press did, so the next show starts with the three buttons and no
// question.
void MXPauseMenuLayer::hide() {
    setVisible(false);
    if (alert) {
        alert->removeFromParent();
        alert.reset();
    }
    menu->setVisible(true);
}

engine::MenuItemSprite* MXPauseMenuLayer::getButton(int tag) const {
    switch (tag) {
        case kHomeTag:
            return homeButton.get();
        case kResumeTag:
            return resumeButton.get();
        case kSoundTag:
            return soundButton.get();
        default:
            return nullptr;
    }
}

void MXPauseMenuLayer::onItemClicked(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::MenuItem*>(sender);
    // A sender that is not a menu item is dropped before any sound or notification.
    if (!item) return;
    Sound::playSFX(Sound::SFX_BUTTON);
    engine::Ptr<engine::Ref> keep(this);  // an observer may hide or remove this layer
    // Observers run before the switch, so their changes, such as a call to hide, are already in
    // place when the tag is handled.
    engine::NotificationCenter::shared().postNotification(kButtonClickNotification, item);

    switch (item->getTag()) {
        case kHomeTag:
            if (!alert) {
                alert = MXTextAlertLayer::create(
                    MXGameConfig::localizedText("warning", "Leave the battle?"), this,
                    [this](engine::MenuItem* pressed) { alertButtonCallback(pressed); });
                addChild(alert, 2);
                alert->show();
                menu->setVisible(false);  // the question sits where the buttons are
            }
            break;
        case kSoundTag:
            Common::soundOn = !Common::soundOn;
            Sound::setSoundOn(Common::soundOn);
            // Reads the setting back after storing it, so the flag and the picture follow what the
            // configuration reports rather than the requested value.
            Common::soundOn = MXGameConfig::isSoundOn();
            showSoundState();
            break;
        // Resume ends here: its whole effect comes from the notification's observers.
        default:
            break;
    }
}

// Restores the row for either answer; a null button counts as a refusal, and only the OK tag
// leaves the battle.
void MXPauseMenuLayer::alertButtonCallback(engine::MenuItem* pressed) {
    alert.reset();  // the alert removes itself once this returns
    menu->setVisible(true);
    if (pressed && pressed->getTag() == MXTextAlertLayer::kOkTag) MXBattleExits::openPrepareScene();
}

void MXPauseMenuLayer::showSoundState() {
    // The normal and pressed states each get a new sprite of the same frame, so the picture does
    // not change while the button is held.
    soundButton->setNormalImage(engine::Sprite::createWithSpriteFrameName(soundFrame()));
    soundButton->setSelectedImage(engine::Sprite::createWithSpriteFrameName(soundFrame()));
}
