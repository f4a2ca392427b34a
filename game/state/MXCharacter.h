// MXCharacter: a hero at run time: its static record joined with the player's progress. It turns
// experience into a level (1..10) and the level into hit points, shot power and area, and hands out the
// five shots of its skill in turn, refusing a shot while the skill cools down.
//
// Levels: with I1..I9 the record's intervals (Ik the experience to pass level k) and Ck = I1 + ... + Ik,
// exp <= 0 is level 1, otherwise 1 + the number of k with Ck <= exp. Within the level: exp - Ck for the
// largest Ck <= exp (INT_MAX at level 10, 0 for exp <= 0). Needed for the next level: I(level), 1 at 10.
//
// Shots: five MXShootAction built for the current level, rebuilt by setExp. getSkillShoot hands out the
// next one in the ring and starts the cooldown: the skill's seconds of game time (the director's clock,
// which stops in the background like any timer), after which cooldown() has run. The end is read from the
// clock when a shot is asked for, not kept in a scheduler timer, so a shot costs no timer entry and the
// cooldown runs whether or not this node is in a scene. A shot whose
// turn comes back while it still plays on the battlefield is taken off its parent and stopped before it is
// handed out, so the caller can always add it again.
//
// Obtained through MXGameConfig::getCharacter (which decides the unlock state) and saved with
// MXGameConfig::updateAndSaveCharacter. Several objects for one id may exist at once.
// Bad table values are mended where they are read, with one log line each: a hit point value below 1
// becomes 1, an interval below 1 becomes 1 (so the experience bar never divides by zero), and a missing
// skill record becomes a plain skill (power 1, a 100 x 100 circle, 0.5 s cooldown).
// Main thread only (the name getters share one static buffer).
#pragma once

#include <string>

#include "data/GameRecords.h"
#include "engine/scene/Node.h"
#include "state/MXShootAction.h"
#include "state/MXSkill.h"

class MXCharacter : public engine::Node {
  public:
    static constexpr int kLevels = CharacterData::kLevels;
    static constexpr int kLevelIntervals = CharacterData::kLevelIntervals;
    static constexpr int kShots = 5;

    // A hero built from the record at experience 0, locked, skill ready, with its remaining hit points at
    // the maximum; null for a null record.
    static engine::Ptr<MXCharacter> create(const CharacterData* data);
    bool init(const CharacterData* data);

    void onEnter() override;

    virtual int getHpRemain() const { return hpRemain; }
    // Stores the value unchanged (no bound).
    virtual void setHpRemain(int hp) { hpRemain = hp; }

    const std::string& getId() const { return id; }
    // The localized "charname_%s" (the record's name when missing), copied into MXCharacter::tmp.
    const char* getName() const;
    // The localized "supername_%s" (the record's super name when missing), copied into MXCharacter::tmp.
    const char* getSuperName() const;
    // The record's "super_function", as the character table gives it (English).
    const std::string& getSuperFunction() const { return superFunction; }
    // The localized "superdesc_%s" (the record's super function when missing), copied into
    // MXCharacter::tmp: what the hero's page shows.
    const char* getSuperDescription() const;
    int getSuper() const { return superType; }
    int getChargeup() const { return chargeup; }
    int getPrice() const { return price; }
    MXSkill* getSkill() const { return skill.get(); }

    long getExp() const { return exp; }
    // Stores exp and rebuilds the five shots for the level it gives (the remaining hit points stay).
    void setExp(long exp);
    int getLevel() const;
    int getExpAtCurrentLevel() const;
    int getNextLvExp() const;
    // The interval to pass level index + 1, index clamped to 0..8.
    int getExpInteval(int index) const;
    // Hit points at the current level; logs "returning hp %d %d" with the level and the value.
    int getHpMax() const;
    // The power of the first shot: the skill's power at the level the shots were built for, at least 1.
    int getAttackPower() const;

    // The next shot of the ring, or null while the skill cools down. Starts the cooldown.
    MXShootAction* getSkillShoot();
    // The end of a cooldown: the skill is ready again.
    void cooldown();
    // True once the cooldown of the last shot has passed (running cooldown() then).
    bool isSkillReady();
    // Seconds of game time until the skill is ready again; 0 when it is ready.
    float getCooldownRemaining();
    // The shot at ring position index (0..4), for the battle's checks and tests.
    MXShootAction* getShot(int index) const;
    int getShotCount() const { return shotCounter; }

    bool isUnlocked() const { return unlocked; }
    void setUnlocked(bool value) { unlocked = value; }

    static char tmp[1000];

  private:
    void buildShots();

    std::string id;
    std::string name;
    long exp = 0;
    engine::Ptr<MXSkill> skill;
    int hp[kLevels] = {};
    int levelIntervals[kLevelIntervals] = {};
    int price = 0;
    int chargeup = 0;
    int superType = 0;
    std::string superName;
    std::string superFunction;
    bool unlocked = false;
    bool skillReady = true;
    double readyAt = 0;  // the director's game time at which the cooldown ends
    engine::Ptr<MXShootAction> shots[kShots];
    int shotCounter = 0;
    int hpRemain = 0;
};
