/*
 * Turns a hero's data record into a node for battle and works out level, hit points and shots from
 * its experience. init copies and repairs the numbers, finds the skill, then builds the shots. The
 * level is not stored: getLevel derives it from exp on request, and the hit point and progress
 * getters build on it. The shots depend on the level too, which is why setExp rebuilds them.
 * getSkillShoot hands them out in turn and starts a cooldown that is checked against the
 * director's clock.
 */
#include "state/MXCharacter.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "state/MXGameConfig.h"

// One buffer shared by the three text getters and by all characters: the next call of one of them
// overwrites the text, so copy it before asking for another. Longer texts are cut to 999 bytes.
char MXCharacter::tmp[1000];

namespace {

// The skill a hero gets when its record names no skill the table has.
engine::Ptr<MXSkill> plainSkill(const std::string& skillId) {
    engine::Ptr<SkillData> data(new SkillData());
    data->id = skillId;
    for (int i = 0; i < SkillData::kLevels; ++i) {
        data->powers[i] = 1;
        data->areas[i] = engine::Size(100, 100);
    }
    data->cooldown = 0.5f;
    return MXSkill::create(data.get());
}

}  // namespace

engine::Ptr<MXCharacter> MXCharacter::create(const CharacterData* data) {
    return engine::makeRef<MXCharacter>(data);
}

bool MXCharacter::init(const CharacterData* data) {
    if (!data || !Node::init()) return false;
    id = data->id;
    name = data->name;
    price = data->price;
    chargeup = data->superRecharge;
    superName = data->superName;
    superType = data->superType;
    superFunction = data->superFunction;
    for (int i = 0; i < kLevels; ++i) {
        hp[i] = data->hp[i];
        if (hp[i] < 1) {
            engine::log("character %s: hit points %d at level %d taken as 1", id.c_str(), hp[i], i + 1);
            hp[i] = 1;
        }
    }
    for (int i = 0; i < kLevelIntervals; ++i) {
        levelIntervals[i] = data->levelIntervals[i];
        // Intervals of at least 1 make the level thresholds rise strictly, so two levels cannot
        // start at the same experience.
        if (levelIntervals[i] < 1) {
            engine::log("character %s: interval %d of level %d taken as 1", id.c_str(), levelIntervals[i],
                        i + 1);
            levelIntervals[i] = 1;
        }
    }

    GameData* table = GameData::sharedGameData();
    SkillData* skillData = table ? table->getSkillDataWithKey(data->skillId.c_str()) : nullptr;
    skill = MXSkill::create(skillData);
    if (!skill) {
        engine::log("character %s: no skill %s, using a plain one", id.c_str(), data->skillId.c_str());
        skill = plainSkill(data->skillId);
    }
    exp = 0;
    // Needs the skill and exp set above; getHpMax below reads the level from exp as well.
    buildShots();
    skillReady = true;
    hpRemain = getHpMax();
    return true;
}

void MXCharacter::onEnter() {
    Node::onEnter();
}

const char* MXCharacter::getName() const {
    char key[128];
    std::snprintf(key, sizeof key, "charname_%s", id.c_str());
    std::snprintf(tmp, sizeof tmp, "%s", MXGameConfig::localizedText(key, name.c_str()));
    return tmp;
}

const char* MXCharacter::getSuperName() const {
    char key[128];
    std::snprintf(key, sizeof key, "supername_%s", id.c_str());
    std::snprintf(tmp, sizeof tmp, "%s", MXGameConfig::localizedText(key, superName.c_str()));
    return tmp;
}

const char* MXCharacter::getSuperDescription() const {
    char key[128];
    std::snprintf(key, sizeof key, "superdesc_%s", id.c_str());
    std::snprintf(tmp, sizeof tmp, "%s", MXGameConfig::localizedText(key, superFunction.c_str()));
    return tmp;
}

void MXCharacter::setExp(long value) {
    exp = value;
    buildShots();
}

int MXCharacter::getLevel() const {
    if (exp <= 0) return 1;
    long threshold = 0;
    int level = 1;
    // The intervals are costs per level and are summed: with 100 and 200, exp 99 is level 1, 100
    // is level 2 and 300 is level 3.
    for (int k = 0; k < kLevelIntervals; ++k) {
        threshold += levelIntervals[k];
        if (threshold <= exp) ++level;
    }
    return level;
}

int MXCharacter::getExpAtCurrentLevel() const {
    if (exp <= 0) return 0;
    int level = getLevel();
    // The top level has no next step: INT_MAX here against 1 from getNextLvExp reads as more than
    // full. Below it, exp 150 with intervals 100 and 200 gives 50 of 200.
    if (level >= kLevels) return INT_MAX;
    long threshold = 0;
    for (int k = 0; k < level - 1; ++k) threshold += levelIntervals[k];
    return static_cast<int>(exp - threshold);
}

int MXCharacter::getNextLvExp() const {
    int level = getLevel();
    return level >= kLevels ? 1 : levelIntervals[level - 1];
}

int MXCharacter::getExpInteval(int index) const {
    return levelIntervals[std::min(std::max(index, 0), kLevelIntervals - 1)];
}

int MXCharacter::getHpMax() const {
    int level = getLevel();
    int value = hp[level - 1];
    engine::log("returning hp %d %d", level, value);
    return value;
}

int MXCharacter::getAttackPower() const {
    return shots[0] ? std::max(shots[0]->getPower(), 1) : 1;
}

MXShootAction* MXCharacter::getSkillShoot() {
    if (!isSkillReady()) return nullptr;
    MXShootAction* shot = shots[shotCounter % kShots].get();
    ++shotCounter;
    if (shotCounter >= 1000000000) shotCounter -= 1000000000;  // keeps the ring order, never overflows
    // Its previous turn may still be on the battlefield: take it off so that it starts again cleanly.
    shot->stopAllActions();
    // The shots array keeps its own reference, so leaving the parent does not destroy the shot.
    if (shot->getParent()) shot->removeFromParent();
    skillReady = false;
    // No timer runs: at time 10 with a cooldown of 0.5, the first query from 10.5 on finds the
    // skill ready.
    readyAt = engine::Director::shared().totalTime() + skill->getCooldown();
    return shot;
}

void MXCharacter::cooldown() {
    skillReady = true;
}

bool MXCharacter::isSkillReady() {
    if (!skillReady && engine::Director::shared().totalTime() >= readyAt) cooldown();
    return skillReady;
}

float MXCharacter::getCooldownRemaining() {
    if (isSkillReady()) return 0;
    return static_cast<float>(readyAt - engine::Director::shared().totalTime());
}

MXShootAction* MXCharacter::getShot(int index) const {
    if (index < 0 || index >= kShots) return nullptr;
    return shots[index].get();
}

void MXCharacter::buildShots() {
    int level = getLevel();
    for (auto& shot : shots) {
        // Without this an old shot could stay on the battlefield, as its parent still holds it
        // after the array lets go.
        if (shot) {
            shot->stopAllActions();
            if (shot->getParent()) shot->removeFromParent();
        }
        shot = MXShootAction::create(skill.get(), level);
    }
}
