// MXSkill: the run-time copy of a hero's skill record: power and shot area at each level, the kind of area
// and the cooldown between two shots.
//
// A plain reference-counted value, filled once from its SkillData and never changed. It does not fire or
// time anything: the hero (MXCharacter) builds its shots from it and runs the cooldown.
// Main thread only (the name getter shares one static buffer).
#pragma once

#include <string>

#include "data/GameRecords.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

class MXSkill : public engine::Ref {
  public:
    static constexpr int kLevels = SkillData::kLevels;

    // A field-by-field copy of the record; null for a null record. A negative cooldown in the table is
    // taken as 0 with one log line.
    static engine::Ptr<MXSkill> create(const SkillData* data);
    bool init(const SkillData* data);

    const std::string& getId() const { return id; }
    int getType() const { return type; }
    float getCooldown() const { return cooldown; }
    // The localized name ("skillname_%s" with the id), copied into MXSkill::tmp; the record's name when
    // the text table has no entry. Each call overwrites the buffer.
    const char* getName() const;
    // The power at level 1..10 (a level outside is taken as the nearest end).
    int getPower(int level) const;
    // The shot's area (width and height in points) at level 1..10 (clamped like getPower).
    engine::Size getEffectiveArea(int level) const;

    static char tmp[1000];

  private:
    std::string id;
    std::string name;
    int powers[kLevels] = {};
    engine::Size areas[kLevels];
    int type = 0;
    float cooldown = 0;
};
