// zilvo-services under load, against the ceiling of a bare cpp-httplib handler, and the rank query's cost
// as the stored scores grow from a thousand to a million.
//
// Load: a second process (this one) sends score submissions and rank queries over HTTPS keep-alive
// connections from 4 threads, 2,000 requests in all (at most 30 s), to (1) a bare cpp-httplib HTTPS server
// in a child process answering a fixed reply, (2) zilvo-services on SQLite, (3) zilvo-services on a
// throwaway PostgreSQL cluster. Each reports requests per second and the p50 and p99 latency, and its
// throughput as a ratio of the bare server's, measured in the same run.
//
// Rank cost: one board of 1,000 and one of 1,000,000 scores (loaded in one transaction each), in SQLite and
// in PostgreSQL; the time of a rank query for the median score through the bucket counts, with a plain
// COUNT over the score index beside it (SQLite). The figure to watch is of_1k, the 1M cost over the 1k
// cost (aim: well within 10).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "../../tests/services/Harness.h"
#include "KeptAliveConnection.h"
#include "SeededBoard.h"
#include "services/logic/Leaderboard.h"
#include "services/server/Certificates.h"
#include "services/store/PostgresDatabase.h"
#include "services/store/Schema.h"
#include "services/store/SqliteDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace services_test;

// Loopback addresses where nothing listens, drawn at start.
std::string kBareAddress, kSqliteAddress, kPostgresAddress;
constexpr int kThreads = 4;
constexpr int kRequestsPerThread = 500;
constexpr auto kTimeCap = std::chrono::seconds(30);

struct LoadResult {
    double requestsPerSecond = 0;
    double p50Us = 0, p99Us = 0;
    int failures = 0;
};

using Connection = bench_services::KeptAliveConnection;

// Registers one device per thread, then alternates submissions and rank queries.
LoadResult runLoad(const std::string& address, const std::string& ca, bool registerFirst) {
    std::string base = "https://" + address + ":10001/leaderboard/";
    std::string game = "game=com.brightmoor.zilvoattack&leaderboard=bench";
    std::vector<std::vector<double>> latencies(kThreads);
    std::atomic<int> failures{0};
    auto started = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Connection connection(ca, 5000);
            std::mt19937 random(static_cast<unsigned>(t + 1));
            std::uniform_int_distribution<int> scores(0, 1000000);
            // A registered device submits by its device name, as the game does after its first score.
            std::string user = "zdbench";
            if (registerFirst) {
                std::string form =
                    game + "&score=1&displayname=Bench" + std::to_string(t) + "&email=&highToLow=1";
                connection.send(base + "score2.php", &form);
                const std::string key = "\"devicename\":\"";
                size_t at = connection.body().find(key);
                if (at != std::string::npos) {
                    at += key.size();
                    user = connection.body().substr(at, connection.body().find('"', at) - at);
                }
            }
            for (int i = 0; i < kRequestsPerThread && Clock::now() - started < kTimeCap; ++i) {
                auto sent = Clock::now();
                long status;
                if (i % 2 == 0) {
                    std::string form =
                        game + "&score=" + std::to_string(scores(random)) + "&user=" + user + "&highToLow=1";
                    status = connection.send(base + "score2.php", &form);
                } else {
                    status = connection.send(base + "leaderboard.php?func=rank&" + game +
                                                 "&score=" + std::to_string(scores(random)) + "&highToLow=1",
                                             nullptr);
                }
                latencies[t].push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
                if (status != 200) ++failures;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    LoadResult r;
    if (all.empty()) return r;
    r.requestsPerSecond = static_cast<double>(all.size()) / seconds;
    r.p50Us = all[all.size() / 2];
    r.p99Us = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    r.failures = failures;
    return r;
}

// The ceiling: cpp-httplib over the same TLS, answering a fixed reply; in a child process of its own.
pid_t startBareServer(const services::TlsFiles& tls) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the bench
    httplib::SSLServer server(tls.cert.c_str(), tls.key.c_str());
    server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server.set_tcp_nodelay(true);  // as zilvo-services does
    auto fixed = [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"data\":{\"rank\":\"1\"}}", "application/json");
    };
    server.Get("/leaderboard/leaderboard.php", fixed);
    server.Post("/leaderboard/score2.php", fixed);
    server.listen(kBareAddress.c_str(), 10001);
    _exit(0);
}

struct Servers {
    TempDir temp;
    services::TlsFiles bareTls;
    pid_t bare = -1;
    std::unique_ptr<TestStore> pgStore;
    std::unique_ptr<ServerProcess> sqlite, postgres;
    std::string pgState;
    LoadResult ceiling;
    bool ceilingMeasured = false;
};
Servers* servers = nullptr;

void waitForPort(const std::string& address, const std::string& ca) {
    Connection probe(ca, 5000);
    for (int i = 0; i < 500; ++i) {
        if (probe.send("https://" + address + ":10001/leaderboard/leaderboard.php?func=rank", nullptr) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void report(benchmark::State& state, const LoadResult& r) {
    state.counters["req_per_s"] = r.requestsPerSecond;
    state.counters["p50_us"] = r.p50Us;
    state.counters["p99_us"] = r.p99Us;
    state.counters["failures"] = r.failures;
    if (servers->ceilingMeasured && servers->ceiling.requestsPerSecond > 0)
        state.counters["of_bare"] = r.requestsPerSecond / servers->ceiling.requestsPerSecond;
}

void BM_LoadBareHttplib(benchmark::State& state) {
    for (auto _ : state) {
        servers->ceiling = runLoad(kBareAddress, servers->temp.path() + "/bare/ca.pem", false);
        servers->ceilingMeasured = true;
    }
    report(state, servers->ceiling);
}

void BM_LoadServicesSqlite(benchmark::State& state) {
    LoadResult r;
    for (auto _ : state) r = runLoad(kSqliteAddress, servers->sqlite->caFile(), true);
    report(state, r);
}

void BM_LoadServicesPostgres(benchmark::State& state) {
    if (!servers->postgres) {
        state.SkipWithError("no PostgreSQL cluster could be started");
        return;
    }
    LoadResult r;
    for (auto _ : state) r = runLoad(kPostgresAddress, servers->postgres->caFile(), true);
    report(state, r);
}

// Rank cost at two sizes. Scores are loaded directly (one transaction) with their bucket counts built by
// GROUP BY, the same keys as Leaderboard::bucketKey; the bench checks one rank against a plain count.
struct RankBoard {
    std::unique_ptr<services::Database> db;
    int32_t median = 0;
};

RankBoard makeBoard(std::unique_ptr<services::Database> database, int64_t rows) {
    RankBoard b;
    b.db = std::move(database);
    services::migrateSchema(*b.db);
    services::Database& db = *b.db;
    bench_services::seedBoard(db, rows);
    services::Rows m = db.query("SELECT score FROM scores WHERE board = 1 ORDER BY score LIMIT 1 OFFSET ?",
                                {services::Param::of(rows / 2)});
    b.median = static_cast<int32_t>(m.at(0).at(0).asInteger());
    return b;
}

// Boards and measured costs by (store, rows); store 0 is SQLite, 1 PostgreSQL.
std::map<std::pair<int, int64_t>, RankBoard>* boards = nullptr;
std::map<std::pair<int, int64_t>, double>* rankCost = nullptr;

RankBoard* board(int store, int64_t rows) {
    auto key = std::make_pair(store, rows);
    auto it = boards->find(key);
    if (it != boards->end()) return &it->second;
    std::unique_ptr<services::Database> db;
    std::string name = "rank" + std::to_string(rows);
    if (store == 0) {
        db = std::make_unique<services::SqliteDatabase>(servers->temp.path() + "/" + name + ".sqlite");
    } else {
        std::string cluster = clusterConninfo();
        if (cluster.empty()) return nullptr;
        services::PostgresDatabase admin(cluster + " dbname=postgres");
        admin.script("DROP DATABASE IF EXISTS " + name);
        admin.script("CREATE DATABASE " + name);
        db = std::make_unique<services::PostgresDatabase>(cluster + " dbname=" + name, 600000);
    }
    return &boards->emplace(key, makeBoard(std::move(db), rows)).first->second;
}

void rankMedian(benchmark::State& state, int store) {
    RankBoard* found = nullptr;
    try {
        found = board(store, state.range(0));
    } catch (const services::StoreError& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (!found) {
        state.SkipWithError("no PostgreSQL cluster could be started");
        return;
    }
    RankBoard& b = *found;
    services::Leaderboard lb(*b.db);
    int64_t counted = b.db->query("SELECT COUNT(*) FROM scores WHERE board = 1 AND score > ?",
                                  {services::Param::of(b.median)})[0][0]
                          .asInteger();
    if (lb.rank("g", "b", b.median, true) != counted + 1) {
        state.SkipWithError("bucket rank differs from a plain count");
        return;
    }
    auto started = Clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lb.rank("g", "b", b.median, true));
        ++n;
    }
    double us =
        std::chrono::duration<double, std::micro>(Clock::now() - started).count() / std::max<int64_t>(n, 1);
    (*rankCost)[{store, state.range(0)}] = us;
    state.counters["rank_us"] = us;
    if (rankCost->count({store, 1000}) && state.range(0) != 1000)
        state.counters["of_1k"] = us / (*rankCost)[{store, 1000}];
}

void BM_RankMedianBucketsSqlite(benchmark::State& state) {
    rankMedian(state, 0);
}
void BM_RankMedianBucketsPostgres(benchmark::State& state) {
    rankMedian(state, 1);
}

// The design it replaces, for scale: COUNT over the score index (SQLite).
void BM_RankMedianPlainCountSqlite(benchmark::State& state) {
    RankBoard& b = *board(0, state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.db->query("SELECT COUNT(*) FROM scores WHERE board = 1 AND score > ?",
                                             {services::Param::of(b.median)}));
    }
}

BENCHMARK(BM_LoadBareHttplib)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadServicesSqlite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadServicesPostgres)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RankMedianBucketsSqlite)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankMedianBucketsPostgres)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankMedianPlainCountSqlite)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Servers s;
    servers = &s;
    std::map<std::pair<int, int64_t>, RankBoard> boardStore;
    std::map<std::pair<int, int64_t>, double> costs;
    boards = &boardStore;
    rankCost = &costs;
    kBareAddress = freeAddress();
    kSqliteAddress = freeAddress();
    kPostgresAddress = freeAddress();
    // The bare server forks before this process starts any thread.
    ::mkdir((s.temp.path() + "/bare").c_str(), 0700);
    s.bareTls = services::ensureCertificates(s.temp.path() + "/bare", kBareAddress);
    s.bare = startBareServer(s.bareTls);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    s.sqlite = std::make_unique<ServerProcess>(kSqliteAddress, s.temp.path() + "/sqlite");
    std::string why;
    if (!s.sqlite->start(&why)) std::fprintf(stderr, "services bench: %s\n", why.c_str());

    s.pgState = s.temp.path() + "/pg.state";
    std::string cluster = std::string(ZILVO_SOURCE_DIR) + "/scripts/postgres-cluster";
    bool pg = std::system((cluster + " start " + s.pgState + " >/dev/null").c_str()) == 0;
    if (pg) {
        setenv("ZILVO_TEST_PG_STATE", s.pgState.c_str(), 1);
        s.pgStore = std::make_unique<TestStore>(StoreKind::Postgres);
        s.postgres =
            std::make_unique<ServerProcess>(kPostgresAddress, s.temp.path() + "/postgres", s.pgStore->args());
        if (!s.postgres->start(&why)) {
            std::fprintf(stderr, "services bench: %s\n", why.c_str());
            s.postgres.reset();
        }
    }
    waitForPort(kBareAddress, s.temp.path() + "/bare/ca.pem");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    boardStore.clear();
    s.sqlite.reset();
    s.postgres.reset();
    s.pgStore.reset();
    if (pg) std::system((cluster + " stop " + s.pgState + " >/dev/null").c_str());
    ::kill(s.bare, SIGKILL);
    ::waitpid(s.bare, nullptr, 0);
    return 0;
}
