#include "battle/MXEnemyLayer.h"

#include <algorithm>

#include "battle/MXBattleEffects.h"
#include "battle/MXBoss.h"
#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/services/NotificationCenter.h"
#include "nubrix/Utils.h"
#include "state/MXShootAction.h"

namespace {
// Built once: a post with a literal would build (and allocate) the name's string at every kill.
const std::string& destroyedName() {
    static const std::string name = MXEnemyLayer::kEnemyDidDestroiedNotification;
    return name;
}
// Called on an enemy the registry is about to drop: when nobody else holds it, it lives on until the end of
// the frame, as a node removed from its parent does, so that a pointer the caller still has stays valid.
bool keepUntilFrameEnd(const engine::Ptr<MXEnemy>& enemy) {
    if (enemy->referenceCount() == 1) enemy->autorelease();
    return true;
}
}  // namespace

engine::Ptr<MXEnemyLayer> MXEnemyLayer::create() {
    return engine::makeRef<MXEnemyLayer>();
}

bool MXEnemyLayer::init() {
    if (!Layer::init()) return false;
    visibleSize = engine::Director::shared().getVisibleSize();
    return true;
}

bool MXEnemyLayer::addChild(engine::Ptr<engine::Node> child, int zOrder, int tag) {
    MXEnemy* enemy = dynamic_cast<MXEnemy*>(child.get());
    if (!Layer::addChild(child, zOrder, tag)) return false;
    // An enemy that left by itself and is added again is still registered: once is enough.
    if (enemy && std::find(enemies.begin(), enemies.end(), child) == enemies.end())
        enemies.emplace_back(enemy);
    return true;
}

MXEnemy* MXEnemyLayer::generateEnemy(const MXArrivalCall& arrival) {
    if (!stageData) {
        engine::log("MXEnemyLayer: no stage to generate from");
        return nullptr;
    }
    if (stageData->type == 1) return generateBoss(arrival);
    if (stageData->type == 3) return nullptr;
    return generateNormal(arrival);
}

MXEnemy* MXEnemyLayer::generateBoss(const MXArrivalCall& arrival) {
    const std::string& bossId = stageData->enemies[0].id;
    engine::Ptr<MXBoss> boss = MXBoss::create(GameData::sharedGameData()->getBossDataWithKey(bossId.c_str()));
    if (!boss) {
        engine::log("stage %s: boss %s cannot be built, skipped", stageData->id.c_str(), bossId.c_str());
        return nullptr;
    }
    const engine::Size& size = boss->getPicture()->getContentSize();
    boss->setPosition(visibleSize.width + size.width / 2, bossFloor + size.height / 2);
    boss->setFloor(bossFloor);
    boss->setup(stageData->generateRate);
    boss->setLevel(wave);
    boss->move(arrival);
    addChild(boss);
    return boss.get();
}

MXEnemy* MXEnemyLayer::generateNormal(const MXArrivalCall& arrival) {
    int weights[StageData::kSlots];
    for (int i = 0; i < StageData::kSlots; ++i) weights[i] = stageData->enemies[i].probability;
    int slot = Nubrix::Utils::drawRandomIndex(weights, StageData::kSlots);
    if (slot < 0) {
        engine::log("stage %s: no enemy slot has a positive weight, skipped", stageData->id.c_str());
        return nullptr;
    }
    const std::string& enemyId = stageData->enemies[slot].id;
    engine::log("enemyId %s", enemyId.c_str());
    engine::Ptr<MXEnemy> enemy =
        MXEnemy::create(GameData::sharedGameData()->getEnemyDataWithKey(enemyId.c_str()));
    if (!enemy) {
        engine::log("stage %s: enemy %s cannot be built, skipped", stageData->id.c_str(), enemyId.c_str());
        return nullptr;
    }
    float width = enemy->getPicture()->getContentSize().width;
    enemy->setPosition(visibleSize.width + width / 2, enemy->getPath()->randomHeight(visibleSize.height));
    enemy->setLevel(wave);
    enemy->move(arrival);
    addChild(enemy);
    return enemy.get();
}

int MXEnemyLayer::getEnemiesCount() {
    enemies.erase(std::remove_if(enemies.begin(), enemies.end(),
                                 [](const engine::Ptr<MXEnemy>& enemy) {
                                     return !enemy->getParent() && keepUntilFrameEnd(enemy);
                                 }),
                  enemies.end());
    return static_cast<int>(enemies.size());
}

void MXEnemyLayer::removeEnemey(MXEnemy* enemy) {
    if (!enemy) return;
    engine::Ptr<MXEnemy> keep(enemy);
    enemies.erase(std::remove(enemies.begin(), enemies.end(), keep), enemies.end());
    enemy->removeFromParent();
    keepUntilFrameEnd(keep);
}

void MXEnemyLayer::pause() {
    for (const engine::Ptr<MXEnemy>& enemy : enemies) enemy->pause();
}

void MXEnemyLayer::resume() {
    for (const engine::Ptr<MXEnemy>& enemy : enemies) enemy->resume();
}

void MXEnemyLayer::shootBy(MXShootAction* shot) {
    if (!shot) return;
    shootByArea(shot->getType(), shot->getPower(), shot->getPosition(), shot->getRadius(),
                shot->getBoundingBox());
}

void MXEnemyLayer::shootByArea(int type, int power, const engine::Vec2& centre, float radius,
                               const engine::Rect& area) {
    // Indexing, not iterators: gotDamage runs game code (a boss posts), whose observers must not be able to
    // invalidate the walk. Enemies that already left the field (they arrived) are not there to be hit.
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        MXEnemy* enemy = enemies[i].get();
        if (!enemy->isOnField()) continue;  // it already reached the home and left the field
        bool hit;
        if (type != 0) {
            hit = enemy->getBoundingBox().intersectsRect(area);
        } else {
            float reach = enemy->getRadius() + radius;
            float dx = enemy->getPositionX() - centre.x;
            float dy = enemy->getPositionY() - centre.y;
            hit = reach * reach >= dx * dx + dy * dy;
        }
        if (hit) hitEnemy(enemy, power);
        if (enemy->isDead()) deadList.push_back(enemies[i]);
    }
    removeDead();
}

void MXEnemyLayer::hitEnemy(MXEnemy* enemy, int power) {
    const int before = enemy->getHp();
    enemy->gotDamage(power);
    // A boss still entering takes nothing: no spark either.
    if (effects && enemy->getHp() != before) effects->hitAt(enemy->getPosition());
}

void MXEnemyLayer::ShootAllBy(int power) {
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        if (!enemies[i]->getParent()) continue;  // it already reached the home and left the field
        hitEnemy(enemies[i].get(), power);
        if (enemies[i]->isDead()) deadList.push_back(enemies[i]);
    }
    removeDead();
}

void MXEnemyLayer::removeDead() {
    if (deadList.empty()) return;
    // Out of the registry before anyone hears of them, and the list swapped out: an observer of the post
    // that shoots again (or fires the super skill) can neither hit nor count these enemies a second time.
    enemies.erase(std::remove_if(enemies.begin(), enemies.end(),
                                 [](const engine::Ptr<MXEnemy>& enemy) {
                                     return enemy->getParent() && enemy->isDead();
                                 }),
                  enemies.end());
    std::vector<engine::Ptr<MXEnemy>> dead;
    dead.swap(deadList);
    for (const engine::Ptr<MXEnemy>& enemy : dead) {
        engine::NotificationCenter::shared().postNotification(destroyedName(), enemy.get());
        if (effects)
            effects->destroyedAt(enemy->getPosition(), enemy->getScore(), dynamic_cast<MXBoss*>(enemy.get()));
        enemy->stopAllActions();
        enemy->removeFromParent();
        keepUntilFrameEnd(enemy);
    }
    dead.clear();
    if (deadList.empty()) deadList.swap(dead);  // keeps the capacity: the next shot allocates nothing
}
