// Fuzzes the game-data table parser: the input becomes each of the seven XML tables at once, parsed from
// memory, and a full GameData load must survive it (no crash, no sanitizer report), whatever the bytes.
#include <cstdint>

#include "data/GameData.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogToStderr(false);
        return true;
    }();
    (void)quiet;
    const GameData::TableBytes table{data, size};
    GameData::Tables tables;
    tables.paths = tables.items = tables.characters = tables.skills = table;
    tables.enemies = tables.bosses = tables.stages = table;
    engine::Ptr<GameData> loaded = GameData::createFromMemory(tables);
    if (loaded) {
        loaded->getStagesCount();
        loaded->getSkillDataWithKey("01");
    }
    return 0;
}
