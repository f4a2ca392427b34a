// The static balance records read from the seven XML tables. Plain data: every field is public, filled once
// by GameData while loading and never changed afterwards. Records are reference counted so that screens and
// battles may hold one (an alert keeps the ItemData it was opened for) while GameData keeps them all.
//
// Numbers default to 0 and texts to "" when a table omits a tag.
#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

// A path that enemies travel along (meaning of the values belongs to the battle's path model).
class PathData : public engine::Ref {
  public:
    std::string id;
    int peak = 0;
    int type = 0;
    int speed = 0;
    int y2 = 0;
    int y1 = 0;
};

// A playable hero.
class CharacterData : public engine::Ref {
  public:
    static constexpr int kLevels = 10;
    static constexpr int kLevelIntervals = 9;

    std::string id;
    std::string name;
    std::string skillId;                       // key into the skills table
    int superRecharge = 0;                     // destroyed enemies the super skill needs
    int hp[kLevels] = {};                      // hit points at levels 1..10
    int levelIntervals[kLevelIntervals] = {};  // experience to pass levels 1..9
    int price = 0;                             // cocoa to unlock
    int superType = 0;                         // kind of super skill
    std::string superName;
    std::string superFunction;
};

// A hero's skill: what one shot does at each level.
class SkillData : public engine::Ref {
  public:
    static constexpr int kLevels = 10;

    std::string id;
    std::string name;
    int powers[kLevels] = {};     // damage per hit at levels 1..10
    engine::Size areas[kLevels];  // effective area of a shot at levels 1..10, in points
    int type = 0;                 // 0 circular area, otherwise rectangular
    float cooldown = 0;           // seconds between two shots
};

// A normal enemy.
class EnemyData : public engine::Ref {
  public:
    std::string id;
    std::string img;     // picture and animation number ("enemy_%02d")
    std::string pathId;  // key into the paths table
    int type = 0;
    int hp = 0;
    int score = 0;
    int damage = 0;  // hit points the hero loses when it reaches the home
};

// One child that a boss sends, with its weight.
struct ChildEnemyData {
    std::string id;  // key into the enemies table
    int probability = 0;
};

// A boss: an enemy that stays at the right edge and sends children. Its damage is never read (stays 0).
class BossData : public EnemyData {
  public:
    static constexpr int kChildren = 5;
    ChildEnemyData children[kChildren];
};

// One enemy slot of a stage, with its weight.
struct StageEnemySlot {
    std::string id;  // key into the enemies (or, on a boss stage, the bosses) table
    int probability = 0;
};

// One wave of the battle.
class StageData : public engine::Ref {
  public:
    static constexpr int kSlots = 5;

    std::string id;
    float generateRate = 0;  // seconds between two generation ticks
    int totalEnemies = 0;
    int type = 0;  // 1 boss stage, 3 a pause without enemies, otherwise normal
    StageEnemySlot enemies[kSlots];
    int itemRate = 0;
    int scoresFactor = 0;
};

// An item that can be taken into a battle.
class ItemData : public engine::Ref {
  public:
    std::string id;
    std::string name;
    std::string description;  // the "function" tag
    int price = 0;            // cocoa
    int type = 0;             // 1 health pack, 2 super-skill release
};
