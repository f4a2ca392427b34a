/*
 * Turns an enemy record into an animated node that travels to the home and reports its arrival.
 * init builds the picture and path and copies the record's numbers; setLevel then raises the hit
 * points and passes the level to the path, and move turns start position, path and level into one
 * tagged action. Travel runs on the enemy itself, while the frame animation and the hit flash run
 * on its picture. So position and level must be set before move, and pause and resume treat the
 * picture's animation separately.
 */
#include "battle/MXEnemy.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/core/Saturate.h"
#include "engine/nodes/Animate.h"
#include "engine/nodes/AnimationCache.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "state/Sound.h"

engine::Ptr<MXEnemy> MXEnemy::create(const EnemyData* data) {
    if (!data) return nullptr;
    const PathData* path = GameData::sharedGameData()->getPathDataWithKey(data->pathId.c_str());
    return create(data, path);
}

engine::Ptr<MXEnemy> MXEnemy::create(const EnemyData* data, const PathData* path) {
    return engine::makeRef<MXEnemy>(data, path);
}

int MXEnemy::pictureNumber(const std::string& img) {
    // Reads the leading digits only: "07.png" gives 7, and a text that does not start with a
    // number gives 0.
    return std::atoi(img.c_str());
}

bool MXEnemy::init(const EnemyData* data, const PathData* pathData) {
    if (!data || !Node::init()) return false;
    visibleSize = engine::Director::shared().getVisibleSize();
    int number = pictureNumber(data->img);
    char name[32];
    // Pads to two digits, so picture 7 looks up "enemy_07".
    std::snprintf(name, sizeof name, "enemy_%02d", number);
    animation = engine::AnimationCache::shared().getAnimation(name);
    if (!animation || animation->frameCount() == 0) {
        engine::log("animation null");
        return false;
    }
    engine::log("animatin ok %d", static_cast<int>(animation->frameCount()));
    if (!pathData) {
        engine::log("enemy %s: path %s not found", data->id.c_str(), data->pathId.c_str());
        return false;
    }
    path = MXPath::create(pathData);

    engine::Ptr<engine::Sprite> sprite =
        engine::Sprite::createWithSpriteFrame(animation->frames().front()->spriteFrame());
    if (!sprite) return false;
    picture = sprite.get();
    // Hands the picture a pointer to a member of this enemy, which is why the destructor takes it
    // back.
    picture->mirrorContentSize(&pictureSize);
    setContentSize(picture->getContentSize());
    addChild(sprite);
    // Comes after picture is set, so that the override below also anchors and places the picture.
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    startAnimation();

    id = data->id;
    hp = data->hp;
    score = data->score;
    type = data->type;
    damage = data->damage;
    if (hp < 1) {
        engine::log("enemy %s: hit points %d raised to 1", id.c_str(), hp);
        hp = 1;
    }
    setScale(number <= 25 ? 1.2f : 1.0f);
    return true;
}

MXEnemy::~MXEnemy() {
    // The picture (a child, still held here) must not write into this enemy once it is gone.
    if (picture) picture->mirrorContentSize(nullptr);
}

void MXEnemy::setParent(engine::Node* parent) {
    Node::setParent(parent);
    onField = parent != nullptr;
}

void MXEnemy::setAnchorPoint(const engine::Vec2& anchor) {
    Node::setAnchorPoint(anchor);
    // Until init has made the picture, only the node's own anchor changes.
    if (!picture) return;
    picture->setAnchorPoint(anchor);
    picture->setPosition(getAnchorPointInPoints());
}

void MXEnemy::startAnimation() {
    // Stopping by tag first keeps a repeated call from running two animations on one picture.
    picture->stopActionByTag(kAnimationTag);
    engine::Ptr<engine::Animate> animate = engine::Animate::create(animation);
    animate->setTag(kAnimationTag);
    picture->runAction(animate);
}

// The bonus grows in steps and levels off: level 3 gives 0 (9 / 49 * 4 = 0.73, cut to 0), level 4
// gives 1, level 7 gives 2 and level 11 gives 3.
int MXEnemy::hpBonusForLevel(int value) {
    float square = static_cast<float>(value) * static_cast<float>(value);
    float q = square / (square + 40.0f);
    return static_cast<int>(q * 4.0f);
}

void MXEnemy::setLevel(int value) {
    level = value;
    // Added to the current hit points, not worked out from the record, so each further call adds
    // another bonus.
    hp += hpBonusForLevel(value);
    path->setLevel(value);
}

float MXEnemy::travelSpeed(int pathSpeed, int value) {
    float square = static_cast<float>(value) * static_cast<float>(value);
    float fraction = square / (5.0f - square);
    return static_cast<float>(pathSpeed + 0.6 * static_cast<double>(fraction));
}

void MXEnemy::move(MXArrivalCall arrival) {
    stopActionByTag(kTravelTag);  // a second call replaces the travel instead of running two
    const float height = visibleSize.height;
    const engine::Vec2 from = getPosition();
    float distance = std::fabs(std::trunc(kHomeX - from.x));
    float speed = travelSpeed(path->getSpeed(), level);
    // A zero, negative or NaN speed would spoil the division below, so the enemy then crawls at 1
    // point a second.
    if (!(speed > 0)) {
        engine::log("enemy %s: travel speed %f raised to 1", id.c_str(), speed);
        speed = 1;
    }
    float duration = distance / speed;
    // The peak counts in tenths of the screen height: a peak of 2 on a height of 640 gives a rise
    // of 128.
    float rise = path->getPeak() * height / 10;

    engine::Ptr<engine::FiniteTimeAction> travel;
    switch (path->getType()) {
        case 2:
            if (rise > 0) {
                // Each hop is about four times as long as half its height, or twice its rise: a
                // distance of 1000 with a rise of 50 gives 10 hops. The check above keeps a zero
                // rise out of the division; such a path goes straight.
                int hops = static_cast<int>(distance / (2 * rise));
                travel = engine::JumpTo::create(duration, engine::Vec2(kHomeX, from.y), rise, hops);
            }
            break;
        case 3:
            travel =
                engine::JumpTo::create(duration, engine::Vec2(kHomeX, path->randomHeight(height)), rise, 1);
            break;
        case 1:
            travel = engine::MoveTo::create(duration, engine::Vec2(kHomeX, from.y - rise));
            break;
        default:
            break;
    }
    // Unknown path types and a type 2 without a rise end up here and travel level to the home.
    if (!travel) travel = engine::MoveTo::create(duration, engine::Vec2(kHomeX, from.y));

    engine::Ptr<engine::Action> sequence =
        engine::Sequence::create(travel, engine::CallFunc::create([this, arrival]() {
                                     // Leaving the parent may drop the last other reference, so
                                     // this one keeps the enemy alive until the arrival call
                                     // returns. The call therefore gets an enemy already off the
                                     // field.
                                     engine::Ptr<MXEnemy> keep(this);
                                     removeFromParent();
                                     if (arrival) arrival(this);
                                 }));
    sequence->setTag(kTravelTag);
    runAction(sequence);
}

void MXEnemy::flash() {
    // One flash per enemy, restarted in place at each hit: a shot that hits many enemies builds no actions.
    if (!flashAction) {
        flashAction =
            engine::Sequence::create({engine::FadeTo::create(0.01f, 128), engine::DelayTime::create(0.2f),
                                      engine::FadeTo::create(0.01f, 255)});
        flashAction->setTag(kFlashTag);
    }
    picture->restartAction(flashAction);
}

void MXEnemy::gotDamage(int d) {
    flash();
    hp = takeHitPoints(hp, d);
    Sound::playSFX(Sound::SFX_MINION);
}

int MXEnemy::takeHitPoints(int hp, int d) {
    // Subtracting in 64 bits avoids int overflow: -10 minus 2147483647 is held at the lowest int
    // instead of wrapping to a positive value.
    return engine::saturate<int>(static_cast<long long>(hp) - d);
}

void MXEnemy::pause() {
    pauseSchedulerAndActions();
    // The animation belongs to the picture, not to this node, so it is stopped by its tag.
    picture->stopActionByTag(kAnimationTag);
}

void MXEnemy::resume() {
    resumeSchedulerAndActions();
    // Builds a new animation, so the frames begin again from the first, while the paused travel
    // goes on from where it was.
    startAnimation();
}
