/*
 * Builds a shot whose size on screen equals the skill's area, then plays it once per turn. init
 * fixes power, picture and scale for one level, so another level needs a new shot; shoot can run
 * repeatedly on the same object, since it ends by taking the node off its parent.
 */
#include "state/MXShootAction.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/nodes/Animate.h"
#include "engine/nodes/AnimationCache.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "state/MXSkill.h"
#include "state/Sound.h"

engine::Ptr<MXShootAction> MXShootAction::create(const MXSkill* skill, int level) {
    return engine::makeRef<MXShootAction>(skill, level);
}

bool MXShootAction::init(const MXSkill* skill, int level) {
    if (!skill) return false;
    // Its frames are Sprite's own (no setSpriteFrame of its own), so its hit animation steps sealed.
    showsFrameLooks(this);
    skillId = skill->getId();
    type = skill->getType();
    power = skill->getPower(level);
    if (power < 1) power = 1;

    animationName = "skill_hit_" + skillId;
    engine::log("skillId %s", animationName.c_str());
    animation = engine::AnimationCache::shared().getAnimation(animationName);
    bool pictured = false;
    if (animation && animation->frameCount() > 0 && animation->frames()[0]->spriteFrame()) {
        pictured = initWithSpriteFrame(animation->frames()[0]->spriteFrame());
    }
    if (!pictured) {
        // A null animation is what shoot reads as no picture, so one whose first frame is unusable
        // is dropped too.
        animation.reset();
        if (!Sprite::init()) return false;
    }
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));

    engine::Size area = skill->getEffectiveArea(level);
    const engine::Size& picture = getContentSize();
    if (picture.width > 0 && picture.height > 0) {
        // A 200 x 100 picture for a 100 x 100 area gets scales 0.5 and 1, and getRadius then gives
        // 200 * 0.5 / 2 = 50.
        setScaleX(area.width / picture.width);
        setScaleY(area.height / picture.height);
    } else {
        // No picture to scale: the area itself is the content, so hits are the same as with one.
        setContentSize(area);
        setScale(1);
    }
    return true;
}

void MXShootAction::shoot() {
    stopAllActions();
    // Parsed as a number so that "02" and "2" both match; an id without leading digits gives 0 and
    // the ordinary sound.
    long number = std::strtol(skillId.c_str(), nullptr, 10);
    Sound::playSFX(number == 2 ? Sound::SFX_SLASH : Sound::SFX_SHOOT);
    if (!animation) {
        removeFromParent();
        return;
    }
    runAction(engine::Sequence::create(engine::Animate::create(animation), engine::RemoveSelf::create()));
}

float MXShootAction::getRadius() const {
    return getContentSize().width * getScaleX() / 2;
}
