/*
 * Plays a gain of experience as a chain of slides. addExp stores the amount; checkUpdate then
 * slides the stencil to its last stop and runs the completion, or slides it to the end and hands
 * over to levelup, which turns the badge, calls refillExp and returns to checkUpdate with the
 * rest. The rounds share nonadd, current, next and level, which setCharacter loads from the hero
 * during init.
 */
#include "battle/MXExpBar.h"

#include <algorithm>
#include <cmath>

#include "app/Common.h"
#include "engine/core/Log.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "state/MXGameConfig.h"
#include "widgets/MXTextFormat.h"

engine::Ptr<MXExpBar> MXExpBar::create(MXCharacter* hero) {
    return engine::makeRef<MXExpBar>(hero);
}

bool MXExpBar::init(MXCharacter* hero) {
    Common::loadInGame(this);
    if (!initWithSpriteFrameName("exp_bar01d.png") && !Sprite::init()) return false;
    const engine::Size& bar = getContentSize();

    stencil = engine::Sprite::createWithSpriteFrameName("exp_bar01da.png");
    stencil->setAnchorPoint(engine::Vec2(0, 1));
    fill = engine::Sprite::createWithSpriteFrameName("exp_bar01b.png");
    fill->setAnchorPoint(engine::Vec2(0, 1));
    clip = engine::ClippingNode::create(stencil);
    // Inverted, so the fill shows where the stencil is not: anchored at its left edge, the stencil
    // hides what lies right of its x, and moving it right uncovers more.
    clip->setInverted(true);
    clip->setAlphaThreshold(0.7f);
    clip->setAnchorPoint(engine::Vec2(0, 1));
    clip->setPosition(0, bar.height);
    clip->addChild(fill);
    addChild(clip);

    badge = engine::Sprite::createWithSpriteFrameName("battle_win_levelup.png");
    // Over the bar's right end (not centred on it), so it stays on the screen with the bar at the right.
    badge->setPosition(bar.width - badge->getContentSize().width / 2, bar.height / 2);
    badge->setScale(0);
    addChild(badge, 1);

    // FreeSans (Vietnamese) reads larger than the Latin/Thai font: a little smaller, never a tiny size.
    float fontSize = MXGameConfig::getCurrentLanguage() == 4 ? 58 : 70;
    levelLabel = engine::Label::create("", Common::getFontName(), fontSize);
    // Under the bar's right end, so that it grows leftwards towards the hero, not over it.
    levelLabel->setAnchorPoint(engine::Vec2(1, 1));
    levelLabel->setPosition(bar.width - 4, -8);
    levelWidth = bar.width - 8;
    addChild(levelLabel);

    setCharacter(hero);
    return true;
}

float MXExpBar::stencilWidth() const {
    return stencil->getContentSize().width;
}

void MXExpBar::showLevel() {
    levelLabel->setString(formatNumbers(MXGameConfig::localizedText("level", "Level %d"), {level}));
    const float natural = levelLabel->getContentSize().width;
    levelLabel->setScale(natural > levelWidth && natural > 0 ? levelWidth / natural : 1.0f);
}

void MXExpBar::fitLevelTo(float width) {
    levelWidth = std::max(0.0f, std::min(width, getContentSize().width - 8));
    showLevel();
}

void MXExpBar::setCharacter(MXCharacter* hero) {
    character = hero;
    if (!character) return;
    next = character->getNextLvExp();
    current = character->getExpAtCurrentLevel();
    level = character->getLevel();
    if (next < 1) next = 1;
    // 30 of 120 puts the stencil at a quarter of its width; at the top level INT_MAX / 1 would
    // send it far off, hence the fixed 1.
    float fraction = next == 1 && current > next ? 1.0f : static_cast<float>(current) / next;
    stencil->setPositionX(fraction * stencilWidth());
    showLevel();
}

void MXExpBar::addExp(int amount, Completion done) {
    nonadd = amount;
    completion = std::move(done);
    checkUpdate();
}

void MXExpBar::checkUpdate() {
    engine::log("checkUpdate()");
    // finish holds its own copy, so a later addExp that replaces completion does not change what
    // this slide runs at its end.
    Completion done = completion;
    auto finish = engine::CallFunc::create([done] {
        if (done) done();
    });
    float width = stencilWidth();
    float x = stencil->getPositionX();
    if (next < current && next == 1) {
        runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), finish));
    } else if (static_cast<long>(nonadd) < static_cast<long>(next) - current) {
        engine::log("checkUpdate 2 : nonadd = %ld, current = %ld, next = %ld", static_cast<long>(nonadd),
                    static_cast<long>(current), static_cast<long>(next));
        // The branch condition keeps current + nonadd below next, so the int sum cannot overflow:
        // 20 + 30 of 100 on a width of 400 gives 200.
        float target = static_cast<float>(static_cast<double>(current + nonadd) / next * width);
        stencil->runAction(engine::Sequence::create(
            engine::MoveTo::create((width - x) / 200, engine::Vec2(target, stencil->getPositionY())),
            finish));
    } else {
        level = level + 1 > MXCharacter::kLevels ? MXCharacter::kLevels : level + 1;
        // With current 30, next 100 and 250 to add, 70 go into this level and 180 remain for the
        // next round. An amount that just fills the level also lands here, leaving 0 and an empty
        // bar.
        nonadd -= next - current;
        float duration = std::fabs(std::trunc(width - x)) / 200;
        stencil->runAction(engine::Sequence::create(
            engine::MoveTo::create(duration, engine::Vec2(width, stencil->getPositionY())),
            engine::CallFunc::create([this] { levelup(); })));
    }
}

void MXExpBar::levelup() {
    engine::log("levelup");
    ++levelUps;
    badge->runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::RotateBy::create(0.3f, 360), engine::ScaleTo::create(0.3f, 1)}),
         engine::DelayTime::create(1.5f), engine::CallFunc::create([this] {
             // refillExp must come first: checkUpdate reads the stencil's x, current and next, and
             // with the old values would take the same need off nonadd again.
             refillExp();
             checkUpdate();
         })}));
}

void MXExpBar::refillExp() {
    current = 0;
    // checkUpdate has already raised level, so reaching level 2 asks for interval 1.
    next = character ? character->getExpInteval(level - 1) : 1;
    if (next < 1) next = 1;
    badge->setScale(0);
    stencil->setPositionX(0);
    showLevel();
}
