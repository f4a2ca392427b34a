// The bucketed rank equals a plain count of the better scores, for any spread of scores.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "Harness.h"
#include "services/logic/Leaderboard.h"
#include "services/store/Schema.h"
#include "services/store/SqliteDatabase.h"

namespace services {
namespace {

// Compares Leaderboard::rank with ranks worked out by other means: a recount over a local copy of
// the scores in the first test, numbers fixed by hand in the second. Both open a new SQLite file
// in a temporary folder and run migrateSchema before the board is used, since its tables must
// exist. Scores go in through submit, whose result tells whether the stored score was replaced.
TEST(LeaderboardRank, MatchesACountOfBetterScoresInBothOrders) {
    services_test::TempDir temp;
    SqliteDatabase db(temp.path() + "/rank.sqlite");
    migrateSchema(db);
    Leaderboard board(db);

    // A fixed seed draws the same scores on each run with one standard library, so a failure can
    // be repeated.
    std::mt19937 random(7);
    std::vector<int32_t> spreads[] = {
        {INT32_MIN, INT32_MAX, 0, -1, 1, 255, 256, 65535, 65536, -256, -257},  // bucket edges and extremes
        {},
    };
    std::uniform_int_distribution<int32_t> narrow(-300, 300);  // many ties inside one coarse bucket
    for (int i = 0; i < 150; ++i) spreads[1].push_back(narrow(random));
    std::uniform_int_distribution<int32_t> wide(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 50; ++i) spreads[1].push_back(wide(random));

    int boardNumber = 0;
    for (std::vector<int32_t>& scores : spreads) {
        std::string name = "b" + std::to_string(++boardNumber);
        std::vector<Device> devices;
        for (int32_t s : scores) {
            devices.push_back(board.registerDevice({"g", "P", "", "android", ""}));
            ASSERT_TRUE(board.submit(devices.back(), name, s, true));
        }
        // Every third player improves (or fails to improve) on a nearby score: counts move between buckets.
        std::uniform_int_distribution<int32_t> step(-400, 400);
        for (size_t i = 0; i < scores.size(); i += 3) {
            // The sum is made in 64 bits because a step from an extreme leaves the 32-bit range:
            // INT32_MIN with step -10 gives -2147483658, is clamped back to INT32_MIN, and so
            // counts as no improvement.
            int64_t next = std::clamp<int64_t>(int64_t{scores[i]} + step(random), INT32_MIN, INT32_MAX);
            bool better = next > scores[i];
            ASSERT_EQ(board.submit(devices[i], name, static_cast<int32_t>(next), true), better);
            if (better) scores[i] = static_cast<int32_t>(next);
        }
        // Each score is probed with its two neighbours, where an off-by-one at a bucket edge would
        // show; the guards avoid overflow at the extremes.
        std::vector<int32_t> probes = scores;
        for (int32_t s : scores) {
            if (s > INT32_MIN) probes.push_back(s - 1);
            if (s < INT32_MAX) probes.push_back(s + 1);
        }
        for (int32_t probe : probes) {
            int64_t higher =
                std::count_if(scores.begin(), scores.end(), [&](int32_t s) { return s > probe; });
            int64_t lower = std::count_if(scores.begin(), scores.end(), [&](int32_t s) { return s < probe; });
            // Only strictly better scores count, so ties share a rank: with 5, 5 and 3, high
            // first, 5 ranks 1 and 3 ranks 3.
            ASSERT_EQ(board.rank("g", name, probe, true), 1 + higher) << name << " high " << probe;
            ASSERT_EQ(board.rank("g", name, probe, false), 1 + lower) << name << " low " << probe;
        }
    }
}

TEST(LeaderboardRank, FollowsReplacedScores) {
    services_test::TempDir temp;
    SqliteDatabase db(temp.path() + "/rank.sqlite");
    migrateSchema(db);
    Leaderboard board(db);
    Device a = board.registerDevice({"g", "A", "", "android", ""});
    Device b = board.registerDevice({"g", "B", "", "android", ""});
    board.submit(a, "b", 10, true);
    board.submit(b, "b", 20, true);
    EXPECT_EQ(board.rank("g", "b", 15, true), 2);
    EXPECT_TRUE(board.submit(a, "b", 30, true));  // 10 leaves the counts, 30 joins them
    EXPECT_EQ(board.rank("g", "b", 15, true), 3);
    EXPECT_EQ(board.rank("g", "b", 10, true), 3);
    // 5 does not beat the stored 20, so it is refused; above 25 there is then only 30, which gives
    // rank 2.
    EXPECT_FALSE(board.submit(b, "b", 5, true));
    EXPECT_EQ(board.rank("g", "b", 25, true), 2);
}

}  // namespace
}  // namespace services
