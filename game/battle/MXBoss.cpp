/*
 * Runs a boss from its entry to its stream of children. init builds the enemy part and the child
 * templates, setup sets the firing interval, and move starts both the entry and the schedule that
 * calls fire. The appeared flag, set when the entry ends, is what lets gotDamage take effect.
 * setup, setFloor and setLevel belong before move, which reads the interval and the floor; each
 * child takes the boss's level at the moment it is sent.
 */
#include "battle/MXBoss.h"

#include <string>

#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/services/NotificationCenter.h"
#include "nubrix/Utils.h"
#include "state/Sound.h"

namespace {
// Built once: a post with a literal would build (and allocate) the name's string at every hit.
const std::string& hpChangedName() {
    static const std::string name = MXBoss::kHpDidChangedNotification;
    return name;
}
}  // namespace

engine::Ptr<MXBoss> MXBoss::create(const BossData* data) {
    return engine::makeRef<MXBoss>(data);
}

bool MXBoss::init(const BossData* data) {
    if (!data) return false;
    GameData* tables = GameData::sharedGameData();
    if (!MXEnemy::init(data, tables->getPathDataWithKey(data->pathId.c_str()))) return false;
    for (int i = 0; i < kChildren; ++i) {
        children[i] = MXChildEnemy::create(data->children[i]);
        // A slot without a template keeps its weight: the ticks that draw it send nothing.
        probabilities[i] = data->children[i].probability;
    }
    return true;
}

void MXBoss::setup(float interval) {
    // The negated test also catches a NaN, which a plain "less than" would let through.
    if (!(interval >= kMinimumFireInterval)) {
        engine::log("boss %s: fire interval %g raised to %g", id.c_str(), static_cast<double>(interval),
                    static_cast<double>(kMinimumFireInterval));
        interval = kMinimumFireInterval;
    }
    fireInterval = interval;
}

MXChildEnemy* MXBoss::getChild(int index) const {
    // An index out of range gives null just like an empty slot, so fire needs only one check for
    // both.
    return index >= 0 && index < kChildren ? children[index].get() : nullptr;
}

void MXBoss::move(MXArrivalCall call) {
    arrival = std::move(call);
    stopActionByTag(kTravelTag);
    const engine::Size& size = picture->getContentSize();
    // The centre of the picture goes half its width in from the right edge: with a screen 960 wide
    // and a picture 200 wide, x is 860.
    engine::Vec2 stand(visibleSize.width - size.width / 2, floor + size.height / 2);
    engine::Ptr<engine::Action> entry = engine::Sequence::create(
        engine::MoveTo::create(kEntryDuration, stand), engine::CallFunc::create([this]() {
            // Set before the post, so observers already find the boss able to be hurt.
            appeared = true;
            engine::NotificationCenter::shared().postNotification(kDidAppearNotification, this);
        }));
    entry->setTag(kTravelTag);
    runAction(entry);
    schedule([this](float) { fire(); }, fireInterval, engine::Scheduler::kRepeatForever, kFirstFireDelay,
             kFireKey);
}

void MXBoss::stopFire() {
    unschedule(kFireKey);
}

MXEnemy* MXBoss::fire() {
    engine::Node* field = getParent();
    if (!field) return nullptr;
    int slot = Nubrix::Utils::drawRandomIndex(probabilities, kChildren);
    MXChildEnemy* child = getChild(slot);
    if (!child) return nullptr;
    const EnemyData* record = GameData::sharedGameData()->getEnemyDataWithKey(child->getId().c_str());
    engine::Ptr<MXEnemy> enemy = MXEnemy::create(record);
    if (!enemy) return nullptr;
    // Position and level come before move, which takes the travel's start and length from the
    // position and its speed from the level.
    enemy->setPosition(visibleSize.width, enemy->getPath()->randomHeight(visibleSize.height));
    enemy->setLevel(level);
    enemy->move(arrival);
    field->addChild(enemy);
    return enemy.get();
}

void MXBoss::gotDamage(int d) {
    if (!appeared) return;
    flash();
    // Lowered before the post, so observers read the new hit points. The value may fall below
    // zero, and nothing here removes the boss.
    hp = takeHitPoints(hp, d);
    engine::log("BOss gotDamage");
    engine::NotificationCenter::shared().postNotification(hpChangedName(), this);
    Sound::playSFX(Sound::SFX_MONSTER);
}
