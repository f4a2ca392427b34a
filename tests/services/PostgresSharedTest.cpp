// Several zilvo-services processes on one PostgreSQL database give the same answers.
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "ServiceTest.h"

namespace services_test {
namespace {

// Puts two server processes on one PostgreSQL database, drives both at once from several threads,
// and checks that what they stored adds up. The fixture's server and a second ServerProcess get
// the same store arguments but separate addresses and data folders, so the database is where their
// answers have to meet. Worker threads choose a server by index parity and report through atomics,
// and the lists and ranks are read only after the joins. The first test compares the two servers
// with each other, the second compares ranks with a count made straight in SQL.
TEST_F(ServiceTest, TwoProcessesOnOneDatabaseGiveTheSameAnswers) {
    ASSERT_EQ(command({"add-code", "ONCE", "cocoa", "50"}), 0);
    startServer(10);
    TempDir otherData;
    ServerProcess other(freeAddress(), otherData.path() + "/data", store().args());
    std::string why;
    ASSERT_TRUE(other.start(&why)) << why;
    ServerProcess* servers[] = {&server(), &other};

    // Players register and submit through both, at once.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Four threads of ten make 40 players, with scores t * 100 + i: 0 to 9, 100 to 109, 200 to 209
    // and 300 to 309. No two scores are equal, so ties cannot blur the order compared below.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                ServerProcess& s = *servers[(t + i) % 2];
                std::string body = std::string("game=") + kGame + "&leaderboard=" + kBoard +
                                   "&score=" + std::to_string(t * 100 + i) + "&displayname=P" +
                                   std::to_string(t) + "x" + std::to_string(i) +
                                   "&email=&highToLow=1&platform=android&device=";
                if (post(s.leaderboardUrl("score2.php"), body, s.caFile()).status != 200) ++failures;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(failures, 0);

    // One device, registered on one and improved on the other.
    Player ann = registered("Ann", 5);
    Reply better = post(other.leaderboardUrl("score2.php"),
                        std::string("game=") + kGame + "&leaderboard=" + kBoard +
                            "&score=1000&user=" + ann.devicename + "&highToLow=1&platform=android&device=",
                        other.caFile());
    ASSERT_EQ(better.status, 200) << better.body;

    // Asking for 100 records leaves room for all 41 players (40 from the threads and Ann), so
    // equal bodies mean the whole list agrees, not just its head.
    std::string topQuery = std::string("leaderboard.php?func=bestHighScore&game=") + kGame +
                           "&leaderboard=" + kBoard + "&numOfRecords=100&highToLow=1";
    Reply topA = post(server().leaderboardUrl(topQuery), "", server().caFile());
    Reply topB = post(other.leaderboardUrl(topQuery), "", other.caFile());
    EXPECT_EQ(topA.body, topB.body);
    std::vector<std::string> list = rows(topA);
    ASSERT_EQ(list.size(), 41u);
    EXPECT_EQ(list.front(), "Ann:1000");
    // The probes cover the top score, the best of the threads' scores, a gap between two groups
    // and a value below everyone. For 150 the better ones are Ann and the 20 players of the 200
    // and 300 groups, which makes rank 22.
    for (int score : {1000, 309, 150, -1}) {
        std::string q = std::string("leaderboard.php?func=rank&game=") + kGame + "&leaderboard=" + kBoard +
                        "&score=" + std::to_string(score) + "&highToLow=1";
        EXPECT_EQ(rank(get(server().leaderboardUrl(q), server().caFile())),
                  rank(get(other.leaderboardUrl(q), other.caFile())))
            << score;
    }
    EXPECT_EQ(rank(rankOf(309, true)), "2");

    // A code raced for through both processes is spent exactly once.
    std::atomic<int> granted{0}, used{0};
    threads.clear();
    // Three threads go through each process. One grant and five "0004" replies account for all
    // six, so a double grant or a different error code fails the test.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            ServerProcess& s = *servers[t % 2];
            Reply r =
                post(s.plainUrl("/ziredivizad/redeem.php"), std::string("id=") + kAppId + "&code=ONCE&v=1");
            std::string code = json(r.body)["errcode"].GetString();
            if (code == "0000") ++granted;
            if (code == "0004") ++used;
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(used, 5);
    EXPECT_EQ(other.stop(), 0);
}

// Counts strictly better scores, so equal scores share a rank and the caller gets the rank by
// adding 1. There is no filter on game or leaderboard, so the count matches a rank only while the
// table holds one board's rows. A failed connection or query gives -1, which the caller turns into
// an expected rank of "0".
int64_t plainCountBetter(const std::string& conninfo, int score) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    std::string sql = "SELECT COUNT(*) FROM scores WHERE score > " + std::to_string(score);
    PGresult* res = PQexec(conn, sql.c_str());
    int64_t count = PQresultStatus(res) == PGRES_TUPLES_OK ? std::atoll(PQgetvalue(res, 0, 0)) : -1;
    PQclear(res);
    PQfinish(conn);
    return count;
}

// Has 16 threads raise one player's score through both processes, then checks ranks across the
// whole range against the table itself. A lost or doubly counted update would shift some of them.
TEST_F(ServiceTest, RacingSubmissionsOfOneDeviceThroughTwoProcessesKeepEveryRankExact) {
    startServer(12, {"--register-limit", "0"});
    TempDir otherData;
    ServerProcess other(freeAddress(), otherData.path() + "/data", store().args());
    std::string why;
    ASSERT_TRUE(other.start(&why)) << why;
    ServerProcess* servers[] = {&server(), &other};
    for (int score : {150, 450, 900, 2500}) registered("Fixed" + std::to_string(score), score);
    Player racer = registered("Racer", 0);

    // Rising scores for the one device, from several threads through both processes at once.
    constexpr int kThreads = 16, kEach = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                ServerProcess& s = *servers[(t + i) % 2];
                // Each thread's scores rise by 10, but the threads overlap: t = 15, i = 0 and t =
                // 5, i = 1 both send 15. Late arrivals can therefore be equal to or lower than
                // what is stored, and must not replace a better score.
                int score = 10 * i + t;
                Reply r = post(s.leaderboardUrl("score2.php"),
                               std::string("game=") + kGame + "&leaderboard=" + kBoard +
                                   "&score=" + std::to_string(score) + "&user=" + racer.devicename +
                                   "&highToLow=1&platform=android&device=",
                               s.caFile());
                if (r.status != 200) ++failures;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(failures, 0);

    // The highest score sent is 10 * 39 + 15 = 405, from the last thread's last round. It stays
    // below the fixed 450, 900 and 2500, so Racer ends up fourth of five.
    const int best = 10 * (kEach - 1) + kThreads - 1;
    std::vector<std::string> top = rows(topScores(10, true));
    EXPECT_NE(std::find(top.begin(), top.end(), "Racer:" + std::to_string(best)), top.end())
        << "the best score submitted is the one kept";
    // Steps of 3 run from -1 to 404. At -1 all five players are better and the rank is 6; at 404
    // the better ones are 405, 450, 900 and 2500, giving 5.
    for (int probe = -1; probe <= best + 1; probe += 3) {
        std::string expected = std::to_string(1 + plainCountBetter(store().conninfo(), probe));
        EXPECT_EQ(rank(rankOf(probe, true)), expected) << "rank of " << probe;
    }
    EXPECT_EQ(other.stop(), 0);
}

}  // namespace
}  // namespace services_test
