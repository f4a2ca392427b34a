/*
 * Builds every effect node in init and afterwards only restarts them. Sparks, bursts and point
 * labels each sit in a ring with an index to the next node, while the boss burst and the stopwatch
 * have one node each. The public calls choose a node and pass it to play, which resets it and runs
 * its action. An Effect holds a bare node pointer, so the sprite and label members must keep those
 * nodes alive. The stopwatch's action is the exception to building ahead: it depends on the
 * cooldown left, so coolingAt makes it when needed.
 */
#include "battle/MXBattleEffects.h"

#include <cmath>
#include <cstdio>

#include "app/Common.h"
#include "engine/core/Log.h"
#include "engine/scene/ActionInterval.h"

namespace {

// Pictures: the hit flash's brightest frame, a monster's beaten puff, the boss burst at its widest, and
// the cooldown stopwatch (ingame atlas).
constexpr const char* kSparkFrame = "enemy_def2_1.png";
constexpr const char* kBurstFrame = "enemy_def1_2.png";
constexpr const char* kBossBurstFrame = "enemy_def3_3.png";
constexpr const char* kCoolingFrame = "battle_fx_cooling.png";
constexpr float kPointsSize = 40;
const engine::Color3B kPointsColour(255, 221, 61);

// The result is never null: a missing frame gives an empty sprite, so init can add it and take its
// pointer without a check. Scale 0 is the waiting state, to which each pop action also returns.
engine::Ptr<engine::Sprite> waitingSprite(const char* frame) {
    engine::Ptr<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) {
        engine::log("battle effects: no picture %s; that effect shows a blank", frame);
        sprite = engine::Sprite::create();
    }
    sprite->setScale(0);
    return sprite;
}

// Pops up, holds a moment and shrinks away, turning as it goes.
engine::Ptr<engine::Action> popAction(float up, float hold, float down, float size, float turn) {
    // The turn runs beside the three scale steps and lasts exactly as long as they do. For a spark
    // that is 0.05 + 0.06 + 0.12 = 0.23 s for 45 degrees.
    return engine::Spawn::create(
        {engine::Sequence::create({engine::ScaleTo::create(up, size), engine::DelayTime::create(hold),
                                   engine::ScaleTo::create(down, 0)}),
         engine::RotateBy::create(up + hold + down, turn)});
}

}  // namespace

engine::Ptr<MXBattleEffects> MXBattleEffects::create() {
    return engine::makeRef<MXBattleEffects>();
}

bool MXBattleEffects::init() {
    if (!Layer::init()) return false;
    Common::loadInGame(this);
    for (int i = 0; i < kSparks; ++i) {
        sparks.push_back(waitingSprite(kSparkFrame));
        addChild(sparks.back(), 1);
        // Nodes and effects are pushed in the same order, so index i means the same spark in both
        // vectors. The bursts and the point labels below follow the same rule.
        sparkEffects.push_back({sparks.back().get(), popAction(0.05f, 0.06f, 0.12f, 0.9f, 45)});
    }
    for (int i = 0; i < kBursts; ++i) {
        bursts.push_back(waitingSprite(kBurstFrame));
        addChild(bursts.back(), 0);
        burstEffects.push_back({bursts.back().get(), popAction(0.08f, 0.1f, 0.2f, 1.1f, 60)});
    }
    bossBurst = waitingSprite(kBossBurstFrame);
    addChild(bossBurst, 0);
    bossBurstEffect = {bossBurst.get(), popAction(0.12f, 0.3f, 0.35f, 1.4f, 40)};
    for (int i = 0; i < kPoints; ++i) {
        engine::Ptr<engine::Label> label = engine::Label::create("", Common::getFontName(), kPointsSize);
        label->setColor(kPointsColour);
        label->enableShadow(engine::Vec2(2, -2), 0.9f, 3);
        label->setScale(0);
        points.push_back(label);
        shownPoints.push_back(0);
        addChild(label, 2);
        // Rises while it pops up, holds and shrinks away.
        pointEffects.push_back(
            {label.get(),
             engine::Spawn::create({engine::MoveBy::create(0.9f, engine::Vec2(0, 70)),
                                    engine::Sequence::create({engine::ScaleTo::create(0.1f, 1),
                                                              engine::DelayTime::create(0.55f),
                                                              engine::ScaleTo::create(0.25f, 0)})})});
    }
    cooling = waitingSprite(kCoolingFrame);
    addChild(cooling, 3);
    return true;
}

void MXBattleEffects::play(const Effect& effect, const engine::Vec2& where) {
    // The same action object is run again, so its earlier run has to end first. An interrupted run
    // leaves the node part-way, and even a finished one leaves it turned, as RotateBy adds to the
    // current angle; hence the reset of scale and rotation before the restart.
    effect.node->stopAction(effect.action.get());
    effect.node->setPosition(where);
    effect.node->setScale(0);
    effect.node->setRotation(0);
    effect.node->runAction(effect.action);
}

void MXBattleEffects::hitAt(const engine::Vec2& where) {
    play(sparkEffects[nextSpark], where);
    // Moves round the ring, so the next hit takes the spark that was started longest ago: after
    // index 15 comes 0.
    nextSpark = (nextSpark + 1) % sparkEffects.size();
}

void MXBattleEffects::destroyedAt(const engine::Vec2& where, int value, bool boss) {
    if (boss) {
        // There is a single boss burst, so a second call while it plays starts it again at the new
        // place.
        play(bossBurstEffect, where);
    } else {
        play(burstEffects[nextBurst], where);
        nextBurst = (nextBurst + 1) % burstEffects.size();
    }
    // A kill that gives no points still bursts, but uses up no label.
    if (value <= 0) return;
    const std::size_t i = nextPoints;
    nextPoints = (nextPoints + 1) % pointEffects.size();
    if (shownPoints[i] != value || points[i]->getString().empty()) {
        char text[24];
        std::snprintf(text, sizeof text, "+%d", value);
        points[i]->setString(text);
        shownPoints[i] = value;
    }
    // The label starts 30 above the burst and its MoveBy adds 70, so it ends 100 above the place
    // of the kill. Its scale steps, 0.1 + 0.55 + 0.25 s, fill the same 0.9 s as the rise.
    play(pointEffects[i], where + engine::Vec2(0, 30));
}

void MXBattleEffects::coolingAt(const engine::Vec2& where, float remaining) {
    // Written as a negation so that a NaN is turned away together with zero and negative times.
    if (!(remaining > 0)) return;
    // The shrink follows the cooldown left; the action is rebuilt only when that time changes noticeably.
    const float shrink = std::max(0.05f, remaining - 0.08f);
    if (!coolingAction || std::fabs(shrink - coolingDuration) > 0.02f) {
        // play stops only the action it is given, so the old one must be stopped here, or both
        // would scale and turn the stopwatch at once.
        if (coolingAction) cooling->stopAction(coolingAction.get());
        // The turns cancel out (-12 + 24 - 12), so the stopwatch ends upright. With 1.0 s
        // remaining, shrink is 0.92 and the steps last 0.08 + 0.2 + 0.72 = 1.0 s. The lower limits
        // keep the last step at 0.05 s or more, so the cue lasts at least 0.33 s even when less
        // cooldown is left.
        coolingAction = engine::Sequence::create(
            {engine::ScaleTo::create(0.08f, 1), engine::RotateBy::create(0.05f, -12),
             engine::RotateBy::create(0.1f, 24), engine::RotateBy::create(0.05f, -12),
             engine::ScaleTo::create(std::max(0.05f, shrink - 0.2f), 0)});
        coolingDuration = shrink;
    }
    play({cooling.get(), coolingAction}, where);
}
