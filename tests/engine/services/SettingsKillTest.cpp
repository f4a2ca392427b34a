// A writer killed at random instants never leaves a torn store nor loses a flush that had returned, and
// never leaves the store without its backup.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/services/SettingsStore.h"

using engine::SettingsStore;
using engine::ValueDict;
using servicestest::LogCapture;
using servicestest::TempFolder;

namespace {

constexpr int kBatch = 40;

std::string batchKey(int i) {
    return "MXGameCharacterExpKey_" + std::to_string(i);
}

// The child: continues the counter found in the store, writes it and a batch derived from it, flushes, and
// reports each counter whose flush returned through the pipe. Runs until killed (or ten seconds pass).
[[noreturn]] void writeUntilKilled(const std::string& path, int reportFd) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    engine::setLogToStderr(false);
    SettingsStore& store = SettingsStore::shared();
    store.open(path);
    int counter = store.getInt("counter");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        ++counter;
        store.setInt("counter", counter);
        for (int i = 0; i < kBatch; ++i) store.setInt(batchKey(i), counter * 7 + i);
        store.setString("MXUserNameKey", "player-" + std::to_string(counter));
        if (store.flush()) {
            if (::write(reportFd, &counter, sizeof counter) != sizeof counter) break;
        }
    }
    ::_exit(0);
}

// The last counter the child reported, or `previous` when it reported none.
int lastReported(int fd, int previous) {
    int value = previous, counter = 0;
    while (::read(fd, &counter, sizeof counter) == static_cast<ssize_t>(sizeof counter)) value = counter;
    return value;
}

// How long a fresh child takes to start and report its first few flushes here (sanitizer builds and loaded
// machines are slower), so that the kill instants cover a writer's whole life at any speed.
std::chrono::microseconds calibrate(const std::string& path) {
    int fds[2];
    if (::pipe(fds) != 0) return std::chrono::microseconds(5000);
    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        writeUntilKilled(path, fds[1]);
    }
    ::close(fds[1]);
    int counter = 0;
    for (int i = 0; i < 3 && child > 0; ++i)
        if (::read(fds[0], &counter, sizeof counter) != static_cast<ssize_t>(sizeof counter)) break;
    auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::close(fds[0]);
    return elapsed;
}

}  // namespace

TEST(SettingsStoreKill, EveryFlushedValueSurvivesAKillAtAnyInstant) {
    TempFolder folder;
    const std::string path = folder.file("settings.plist");
    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Kills land anywhere from before the child has opened the store to several flushes in.
    const auto life = calibrate(path);
    std::uniform_int_distribution<long> delayMicros(0, static_cast<long>(life.count()) * 2);

    int flushed = 0;
    int roundsWithProgress = 0;
    const int rounds = 200;
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeUntilKilled(path, fds[1]);
        }
        ::close(fds[1]);
        ::usleep(static_cast<useconds_t>(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        int reported = lastReported(fds[0], flushed);
        ::close(fds[0]);
        if (reported > flushed) ++roundsWithProgress;

        // The file must be whole: decoded directly, not through the store's fallbacks.
        std::string bytes = folder.read("settings.plist");
        if (reported > 0) {
            ValueDict values;
            std::string error;
            ASSERT_TRUE(SettingsStore::decode(bytes.data(), bytes.size(), values, error))
                << "round " << round << ": " << error;
        }
        LogCapture quiet;  // the first rounds may find no file yet
        SettingsStore& store = SettingsStore::shared();
        store.open(path);
        int counter = store.getInt("counter");
        ASSERT_GE(counter, reported) << "round " << round << ": a flushed counter was lost";
        for (int i = 0; i < kBatch; ++i)
            ASSERT_EQ(store.getInt(batchKey(i), -1), counter == 0 ? -1 : counter * 7 + i)
                << "round " << round << ": key " << i << " does not belong with counter " << counter;
        if (counter > 0) {
            EXPECT_EQ(store.getString("MXUserNameKey"), "player-" + std::to_string(counter));
        }
        for (const std::string& name : folder.list())
            ASSERT_EQ(name.find(".corrupt"), std::string::npos) << "round " << round << ": " << name;
        // Once the file has been replaced, the older copy must be there at every instant as well: whole,
        // and no newer than the file.
        if (counter >= 2) {
            std::string backup = folder.read("settings.plist.bak");
            ValueDict values;
            std::string error;
            ASSERT_TRUE(SettingsStore::decode(backup.data(), backup.size(), values, error))
                << "round " << round << ": the backup is missing or torn: " << error;
            const int older = values.get("counter").asInt(-1);
            ASSERT_GE(older, 1) << "round " << round;
            ASSERT_LE(older, counter) << "round " << round;
            ASSERT_EQ(values.get(batchKey(kBatch - 1)).asInt(-1), older * 7 + kBatch - 1)
                << "round " << round;
        }
        flushed = counter;
    }
    // The kills must have hit a writer at work, not only children that had not started.
    EXPECT_GT(roundsWithProgress, rounds / 4);
    RecordProperty("flushes", flushed);
    RecordProperty("rounds_with_progress", roundsWithProgress);
    RecordProperty("calibrated_life_us", static_cast<int>(life.count()));
}
