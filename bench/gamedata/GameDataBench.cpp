// The first load of the game data (seven tables, seven atlases with their textures, the animations)
// against a baseline that only parses the same seven XML files with pugixml. Both run in the same process
// on the same files, so the ratio between them is the figure to read; absolute times vary with the machine.
//
// Uses the built resources (large set) when present, otherwise the shipped tables alone (then the atlas
// part of the load finds nothing, and the label says so).
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/nodes/AnimationCache.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/TextureCache.h"
#include "engine/services/FileUtils.h"

namespace {

const char* const kTables[] = {"XML/path.xml",   "XML/items.xml",        "XML/character.xml",
                               "XML/skills.xml", "XML/enemy_normal.xml", "XML/enemy_boss.xml",
                               "XML/stages.xml"};

// Points the file look-up at the resources; returns a label for the report.
const char* useResources() {
    engine::FileUtils& files = engine::FileUtils::shared();
    files.setResourceRoot(ZILVO_BINARY_DIR "/resources");
    files.setSearchPaths({"1024", ""});
    if (files.isFileExist("XML/path.xml") && files.isFileExist("enemy.plist")) return "built resources";
    files.setResourceRoot(ZILVO_SOURCE_DIR "/assets/data");
    files.setSearchPaths({""});
    return "tables only (no built resources)";
}

// The game logs every record as it loads; both runs send their lines to the same discarding sink.
void quietLog() {
    engine::setLogToStderr(false);
    engine::setLogSink([](const std::string&) {});
}

void forgetLoadedResources() {
    engine::SpriteFrameCache::shared().removeSpriteFrames();
    engine::AnimationCache::shared().removeAll();
    engine::TextureCache::shared().removeAll();
}

void BM_ParseSevenTablesOnly(benchmark::State& state) {
    state.SetLabel(useResources());
    quietLog();
    for (auto _ : state) {
        for (const char* table : kTables) {
            std::vector<unsigned char> bytes = engine::FileUtils::shared().getFileData(table);
            pugi::xml_document document;
            pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size());
            benchmark::DoNotOptimize(result);
            benchmark::DoNotOptimize(document.first_child());
        }
    }
}
BENCHMARK(BM_ParseSevenTablesOnly)->Unit(benchmark::kMicrosecond);

void BM_FirstGameDataLoad(benchmark::State& state) {
    state.SetLabel(useResources());
    quietLog();
    std::size_t frames = 0;
    std::size_t animations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        forgetLoadedResources();
        state.ResumeTiming();
        engine::Ptr<GameData> data = GameData::create();
        benchmark::DoNotOptimize(data.get());
        frames = engine::SpriteFrameCache::shared().count();
        animations = engine::AnimationCache::shared().count();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["animations"] = static_cast<double>(animations);
}
BENCHMARK(BM_FirstGameDataLoad)->Unit(benchmark::kMicrosecond);

// The resource part of the first load alone, to show where the time of the whole goes.
void BM_AtlasesAndAnimationsOnly(benchmark::State& state) {
    state.SetLabel(useResources());
    quietLog();
    for (auto _ : state) {
        state.PauseTiming();
        forgetLoadedResources();
        state.ResumeTiming();
        GameData::loadResourses();
    }
}
BENCHMARK(BM_AtlasesAndAnimationsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
