// The cost of making the settings store durable, against the floor set by the disk: one plain write and
// fsync of the same bytes, measured side by side in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/services/PropertyList.h"
#include "engine/services/SettingsStore.h"

namespace {

using engine::SettingsStore;
using Clock = std::chrono::steady_clock;

// A store shaped like the game's: counters, flags and short texts, 200 keys in all.
struct Fixture {
    Fixture() {
        engine::setLogToStderr(false);
        char pattern[] = "/tmp/zilvo-bench-XXXXXX";
        folder = ::mkdtemp(pattern) ? pattern : "/tmp";
        SettingsStore& store = SettingsStore::shared();
        store.open(folder + "/settings.plist");
        for (int i = 0; i < 200; ++i) {
            std::string id = std::to_string(i);
            switch (i % 4) {
                case 0:
                    store.setInt("MXGameCharacterExpKey_" + id, i * 137);
                    break;
                case 1:
                    store.setBool("MXGameCharacterUnlockedKey_" + id, i % 3 == 0);
                    break;
                case 2:
                    store.setString("MXUserNameKey_" + id, "player name " + id);
                    break;
                default:
                    store.setFloat("MXVolumeKey_" + id, static_cast<float>(i) / 7.0f);
                    break;
            }
        }
        store.flush();
    }
    ~Fixture() {
        std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    }
    std::string folder;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// One change and a flush: the store writes path.tmp, syncs, keeps the backup, renames, syncs the folder.
bool flushOnce(int i) {
    SettingsStore& store = SettingsStore::shared();
    store.setInt("MXGameCharacterExpKey_0", i);
    return store.flush();
}

// The baseline: the same bytes with one fwrite and one fsync over a file of its own.
bool plainWrite(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0 &&
              ::fsync(::fileno(file)) == 0;
    return std::fclose(file) == 0 && ok;
}

std::string currentBytes() {
    return SettingsStore::encode(SettingsStore::shared().snapshot());
}

void BM_SettingsFlush200Keys(benchmark::State& state) {
    fixture();
    int i = 0;
    for (auto _ : state)
        if (!flushOnce(++i)) state.SkipWithError("flush failed");
    state.counters["bytes"] = static_cast<double>(currentBytes().size());
}

void BM_PlainWriteFsyncSameBytes(benchmark::State& state) {
    std::string path = fixture().folder + "/plain.bin";
    std::string bytes = currentBytes();
    for (auto _ : state)
        if (!plainWrite(path, bytes)) state.SkipWithError("write failed");
}

// Both, alternating within one loop so that the disk's mood affects them alike; reports the ratio.
void BM_FlushAgainstPlainWrite(benchmark::State& state) {
    std::string path = fixture().folder + "/plain.bin";
    std::string bytes = currentBytes();
    double flushSeconds = 0, plainSeconds = 0;
    int i = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (!flushOnce(++i)) state.SkipWithError("flush failed");
        auto t1 = Clock::now();
        if (!plainWrite(path, bytes)) state.SkipWithError("write failed");
        auto t2 = Clock::now();
        flushSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["flush_us"] = flushSeconds / n * 1e6;
    state.counters["plain_us"] = plainSeconds / n * 1e6;
    state.counters["ratio"] = plainSeconds > 0 ? flushSeconds / plainSeconds : 0;
}

// The in-memory part alone: serializing the 200 keys (the flush writes its map the same way).
void BM_EncodeStore200Keys(benchmark::State& state) {
    fixture();
    engine::ValueDict values = SettingsStore::shared().snapshot();
    for (auto _ : state) {
        engine::plist::DictWriter writer;
        for (const auto& entry : values) writer.add(entry.first, entry.second);
        benchmark::DoNotOptimize(writer.finish());
    }
}

}  // namespace

BENCHMARK(BM_SettingsFlush200Keys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWriteFsyncSameBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlushAgainstPlainWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeStore200Keys)->Unit(benchmark::kMicrosecond);
