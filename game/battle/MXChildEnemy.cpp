/*
 * Builds a full enemy from the record that the child's id names and keeps the child's weight; init
 * fails if the record, its path or its picture is missing.
 */
#include "battle/MXChildEnemy.h"

#include "data/GameData.h"
#include "engine/core/Log.h"

engine::Ptr<MXChildEnemy> MXChildEnemy::create(const ChildEnemyData& data) {
    return engine::makeRef<MXChildEnemy>(data);
}

bool MXChildEnemy::init(const ChildEnemyData& data) {
    engine::log("data %s", data.id.c_str());
    GameData* tables = GameData::sharedGameData();
    const EnemyData* record = tables->getEnemyDataWithKey(data.id.c_str());
    if (!record) return false;
    if (!MXEnemy::init(record, tables->getPathDataWithKey(record->pathId.c_str()))) return false;
    probability = data.probability;
    return true;
}
