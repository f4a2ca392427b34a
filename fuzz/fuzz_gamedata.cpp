// Fuzzes the game-data table loader: the input becomes each of the seven XML tables at once, and a full
// GameData load must survive it (no crash, no sanitizer report), whatever the bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"

namespace {

const char* const kTables[] = {"path.xml",         "items.xml",      "character.xml", "skills.xml",
                               "enemy_normal.xml", "enemy_boss.xml", "stages.xml"};

const std::string& resourceFolder() {
    static std::string folder = [] {
        char pattern[] = "/tmp/zilvo-fuzz-gamedata-XXXXXX";
        std::string root = mkdtemp(pattern);
        std::string xml = root + "/XML";
        std::string command = "mkdir -p '" + xml + "'";
        if (std::system(command.c_str()) != 0) std::abort();
        engine::FileUtils::shared().setResourceRoot(root);
        engine::FileUtils::shared().setSearchPaths({""});
        engine::setLogToStderr(false);
        return root;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& root = resourceFolder();
    for (const char* table : kTables) {
        std::string path = root + "/XML/" + table;
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return 0;
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    engine::Ptr<GameData> loaded = GameData::create();
    if (loaded) {
        loaded->getStagesCount();
        loaded->getSkillDataWithKey("01");
    }
    return 0;
}
