/*
 * Copies a skill record into its own arrays, so later look-ups need only a level, which levelIndex
 * clamps before each array access.
 */
#include "state/MXSkill.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "state/MXGameConfig.h"

char MXSkill::tmp[1000];

namespace {

// Level 1 is index 0; a level of 0 also gives index 0, and with ten levels 12 gives index 9.
int levelIndex(int level) {
    return std::min(std::max(level, 1), MXSkill::kLevels) - 1;
}

}  // namespace

engine::Ptr<MXSkill> MXSkill::create(const SkillData* data) {
    return engine::makeRef<MXSkill>(data);
}

bool MXSkill::init(const SkillData* data) {
    if (!data) return false;
    id = data->id;
    name = data->name;
    std::copy(data->powers, data->powers + kLevels, powers);
    std::copy(data->areas, data->areas + kLevels, areas);
    type = data->type;
    cooldown = data->cooldown;
    // Negated so that NaN, which fails >= as well as <, is also taken as 0.
    if (!(cooldown >= 0)) {
        engine::log("skill %s: cooldown %f taken as 0", id.c_str(), static_cast<double>(cooldown));
        cooldown = 0;
    }
    return true;
}

const char* MXSkill::getName() const {
    char key[128];
    std::snprintf(key, sizeof key, "skillname_%s", id.c_str());
    std::snprintf(tmp, sizeof tmp, "%s", MXGameConfig::localizedText(key, name.c_str()));
    return tmp;
}

int MXSkill::getPower(int level) const {
    return powers[levelIndex(level)];
}

engine::Size MXSkill::getEffectiveArea(int level) const {
    return areas[levelIndex(level)];
}
