/*
 * Builds the controls and gauges drawn over the battle and turns taps into notifications. Calls
 * from outside feed the counter, the two bars and the charge; enough charge enables the super
 * button and slides it in. A tap posts the clicked item, and a super skill is closed by a second
 * notification, sent when its armature ends or at once when there is none. init must run first,
 * then setupCharacter, since without a hero the charge never enables the button.
 */
#include "battle/MXPanelLayer.h"

#include <cstdio>

#include "app/Common.h"
#include "battle/MXBoss.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Log.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/services/NotificationCenter.h"
#include "nubrix/Utils.h"
#include "state/MXCharacter.h"
#include "state/Sound.h"

namespace {

constexpr int kSlideActionTag = 0x5e1;
constexpr const char* kSuperArmature = "atk_super04";

engine::Ptr<engine::MenuItemSprite> frameButton(const std::string& frame, engine::MenuItem::Callback action) {
    // Two sprites of the same frame, since a node can have one parent at a time.
    return engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName(frame),
                                          engine::Sprite::createWithSpriteFrameName(frame),
                                          std::move(action));
}

}  // namespace

engine::Ptr<MXPanelLayer> MXPanelLayer::create() {
    return engine::makeRef<MXPanelLayer>();
}

MXPanelLayer::~MXPanelLayer() {
    // The callback captures this, and the armature can outlive the layer when something else still
    // holds it.
    if (superAnimation && superAnimation->getAnimation())
        superAnimation->getAnimation()->setMovementEventCallFunc(nullptr);
}

bool MXPanelLayer::init() {
    if (!engine::Layer::init()) return false;
    enable = true;
    charge = 0;
    const engine::Size size = engine::Director::shared().getVisibleSize();
    const float w = size.width, h = size.height;
    Common::loadInGame(this);

    engine::Ptr<engine::Sprite> title = engine::Sprite::createWithSpriteFrameName("title_bar.png");
    title->setAnchorPoint(engine::Vec2(0.5f, 1));
    title->setPosition(w / 2, h - Common::designTopPadding);
    addChild(title, 0);

    pauseButton = frameButton("btn_battle_pause.png", [this](engine::Ref* item) { onPause(item); });
    pauseButton->setAnchorPoint(engine::Vec2(0, 1));
    pauseButton->setTag(kPauseTag);
    pauseButton->setPosition(Common::designLeftPadding, h - Common::designTopPadding);
    engine::Ptr<engine::Menu> pauseMenu = engine::Menu::create({pauseButton});
    pauseMenu->setPosition(0, 0);
    addChild(pauseMenu, 1);

    superButton = frameButton("super_button01.png", [this](engine::Ref* item) { onSuperSkill(item); });
    superButton->setAnchorPoint(engine::Vec2(1, 0));
    superButton->setEnabled(false);
    superButton->setTag(kSuperSkillTag);
    // Anchored at its right edge and put at x 0, the button waits just outside the left edge until
    // slideSuperButton moves it in by its own width.
    superButton->setPosition(0, h / 2);
    engine::Ptr<engine::Menu> superMenu = engine::Menu::create({superButton});
    superMenu->setPosition(0, 0);
    addChild(superMenu, 1);

    counter = MXPanelScoreNode::create();
    counter->setAnchorPoint(engine::Vec2(0, 0.5f));
    counter->setPosition(107, h - Common::designTopPadding - title->getContentSize().height / 2);
    counter->setScore(0);
    addChild(counter, 3);

    heroBar = MXCharacterHpBar::create();
    heroBar->setAnchorPoint(engine::Vec2(0, 1));
    heroBar->setMax(0);
    heroBar->setCurrent(0);
    heroBar->setPosition(counter->getPositionX() + counter->getContentSize().width,
                         title->getPositionY() - 2);
    addChild(heroBar, 2);

    bossBar = MXBossHpBar::create();
    bossBar->setVisible(false);
    bossBar->setAnchorPoint(engine::Vec2(0.5f, 0));
    bossBar->setMax(0);
    bossBar->setCurrent(0);
    bossBar->setPosition(w / 2, Common::designTopPadding);
    // A margin in from both sides, as it is from the bottom: drawn across the whole width it ran off both.
    const float barWidth = bossBar->getContentSize().width;
    // With w 640, a padding of 10 and a bar 700 wide the scale is 620 / 700, about 0.89; a bar
    // that fits keeps its scale.
    if (barWidth > w - 2 * Common::designTopPadding && barWidth > 0)
        bossBar->setScaleX((w - 2 * Common::designTopPadding) / barWidth);
    addChild(bossBar, 2);

    // Has to come before setupCharacter, which asks for kSuperArmature by name.
    engine::ArmatureDataManager::shared().addArmatureFileInfo("ingame.png", "ingame.plist",
                                                              "atk_super04.json");
    return true;
}

void MXPanelLayer::setupCharacter(MXCharacter* hero) {
    character = hero;
    if (!hero) return;
    heroBar->setMax(hero->getHpMax());
    heroBar->setCurrent(hero->getHpMax());
    char frame[32];
    // Super 1 gives super_button01.png. The longest int takes 11 characters, so the name needs at
    // most 28 of the 32 bytes.
    std::snprintf(frame, sizeof frame, "super_button%02i.png", hero->getSuper());
    if (engine::SpriteFrameCache::shared().findSpriteFrame(frame)) {
        superButton->setNormalImage(engine::Sprite::createWithSpriteFrameName(frame));
    } else {
        engine::log("panel: no picture %s for the super button; keeping super_button01.png", frame);
    }
    if (superAnimation) {
        // Silenced before it is removed, so the previous hero's armature cannot report an end to a
        // panel already set up for the next one.
        if (superAnimation->getAnimation()) superAnimation->getAnimation()->setMovementEventCallFunc(nullptr);
        superAnimation->removeFromParent();
        superAnimation = nullptr;
    }
    superPlaying = false;
    if (hero->getSuper() == 1) {
        superAnimation = Nubrix::Utils::getArmature(kSuperArmature);
        if (superAnimation) {
            superAnimation->setPosition(getContentSize().width / 2, getContentSize().height / 2);
            superAnimation->getAnimation()->setMovementEventCallFunc(
                [this](engine::Armature* armature, engine::MovementEventType type, const std::string& id) {
                    armatureCallback(armature, type, id);
                });
        } else {
            engine::log("panel: armature %s is not registered; the super skill plays without it",
                        kSuperArmature);
        }
    }
}

void MXPanelLayer::updateCharacterHp(int hp) {
    heroBar->setCurrent(hp);
}

void MXPanelLayer::setupBoss(MXBoss* boss) {
    if (!boss) return;
    // The hit points at this moment become the full bar, so call this before the boss is hurt; a
    // later call would show a wounded boss as full. Visibility is left as it is.
    bossBar->setMax(boss->getHp());
    bossBar->setCurrent(boss->getHp());
}

void MXPanelLayer::updateBossHp(int hp) {
    bossBar->setCurrent(hp);
}

void MXPanelLayer::chargeup(int n) {
    // With a need of 10, three calls of 4 enable the button at 12. Further charge still adds up
    // but does not start the slide again, and a tap drops the surplus, as it sets the charge back
    // to 0.
    charge += n;
    if (character && charge >= character->getChargeup() && !superButton->isEnabled()) {
        superButton->setEnabled(true);
        slideSuperButton(true, 0.1f);
    }
}

void MXPanelLayer::setEnemiesNumber(int n) {
    counter->setScore(n);
}

void MXPanelLayer::setEnable(bool value) {
    enable = value;
}

void MXPanelLayer::onPause(engine::Ref* item) {
    if (!enable) return;
    engine::NotificationCenter::shared().postNotification(kPanelDidClickButtonNotification, item);
}

void MXPanelLayer::slideSuperButton(bool in, float duration) {
    // A slide still running would pull the button towards the other end; the new one starts from
    // wherever the button is now.
    superButton->stopActionByTag(kSlideActionTag);
    const float x = in ? superButton->getContentSize().width : 0.0f;
    engine::Ptr<engine::MoveTo> slide =
        engine::MoveTo::create(duration, engine::Vec2(x, superButton->getPositionY()));
    slide->setTag(kSlideActionTag);
    superButton->runAction(slide);
}

void MXPanelLayer::onSuperSkill(engine::Ref* item) {
    if (!enable) return;
    engine::Ref* sender = item;
    // A null item means the skill was not started from the button: charge and button stay as they
    // are, and an item with the same tag, built once and reused, is posted so that observers can
    // tell which control it stands for.
    if (item) {
        charge = 0;
        superButton->setEnabled(false);
        slideSuperButton(false, 0.2f);
    } else {
        if (!itemStandIn) {
            itemStandIn = engine::MenuItem::create();
            itemStandIn->setTag(kSuperSkillTag);
        }
        sender = itemStandIn.get();
    }
    const bool animated = character && character->getSuper() == 1 && superAnimation;
    if (character && character->getSuper() == 1) Sound::playSFX(Sound::SFX_ELEMENTAL_SPLIT);
    if (animated) {
        // After a release without the button the armature may still be on the layer; it is then
        // not added twice, and its first movement is started again.
        if (!superAnimation->getParent()) addChild(superAnimation, 10);
        superAnimation->getAnimation()->playByIndex(0);
        superPlaying = true;
    }
    // Holds the sender while observers run, even if one of them drops the last other reference.
    engine::Ptr<engine::Ref> keep(sender);
    engine::NotificationCenter::shared().postNotification(kPanelDidClickButtonNotification, sender);
    // Without an animation nothing would ever end the release: it completes at once.
    if (!animated)
        engine::NotificationCenter::shared().postNotification(kPanelSuperSkillCompleteNotification);
}

void MXPanelLayer::armatureCallback(engine::Armature* armature, engine::MovementEventType type,
                                    const std::string&) {
    if (type != engine::MovementEventType::COMPLETE) return;
    if (armature) {
        armature->getAnimation()->stop();
        // superAnimation still holds the armature, so the next release can add it again.
        armature->removeFromParent(false);
    }
    finishSuperSkill();
}

void MXPanelLayer::finishSuperSkill() {
    // Cleared before the post: an observer that starts the next release sets it again, and
    // clearing it afterwards would lose that.
    superPlaying = false;
    engine::NotificationCenter::shared().postNotification(kPanelSuperSkillCompleteNotification);
}
