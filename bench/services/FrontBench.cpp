// The services as scripts/serve runs them: nginx in front of 1, 2 and 4 zilvo-services processes on one
// PostgreSQL database (a throwaway cluster), under 200 concurrent clients (threads of 4 client processes)
// that keep their HTTPS connections alive. Each run lasts ZILVO_BENCH_SECONDS (default 10) and reports
// requests per second and the p99 latency of rank queries.
//
// Baselines in the same run: the 2- and 4-process figures as ratios of the 1-process one (of_1proc; aim for
// 4 processes: at least 2.5), and each against nginx in front of 4 processes of a bare fixed reply
// (services_bare_reply: the same listener, no store; of_bare, aim at least 0.5). Then the rank over HTTP
// with 1,000 and 1,000,000 scores on the board (4 processes; of_1k for the larger).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "../../tests/services/Harness.h"
#include "KeptAliveConnection.h"
#include "SeededBoard.h"
#include "services/store/PostgresDatabase.h"
#include "services/store/Schema.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace services_test;

constexpr int kClients = 200;
constexpr int kClientProcesses = 4;            // kClients / kClientProcesses threads each
constexpr int kMaxRequestsPerClient = 200000;  // with the time, the bound of every load loop

struct LoadResult {
    double requestsPerSecond = 0, p50Us = 0, p99Us = 0;
    int failures = 0;
    bool ran = false;
};

double benchSeconds() {
    const char* text = std::getenv("ZILVO_BENCH_SECONDS");
    double s = text ? std::atof(text) : 10.0;
    return s > 0 ? s : 10.0;
}

// One client process's share of the load: `threads` threads, each on one kept-alive HTTPS connection,
// sending rank queries until the run's time is up. Their latencies (µs) go into `latencies`.
int clientLoad(const std::string& address, const std::string& ca, int process, int threads,
               std::vector<double>* latencies) {
    std::vector<std::vector<double>> perThread(static_cast<size_t>(threads));
    std::atomic<int> failures{0};
    auto duration = std::chrono::duration<double>(benchSeconds());
    auto started = Clock::now();
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            bench_services::KeptAliveConnection connection(ca, 10000);
            std::mt19937 random(static_cast<unsigned>(process * threads + t + 1));
            std::uniform_int_distribution<int> scores(0, 9999999);
            perThread[t].reserve(4096);
            for (int i = 0; i < kMaxRequestsPerClient && Clock::now() - started < duration; ++i) {
                std::string url = "https://" + address +
                                  ":10001/leaderboard/leaderboard.php?func=rank&game=g&leaderboard=b&score=" +
                                  std::to_string(scores(random)) + "&highToLow=1";
                auto sent = Clock::now();
                const long status = connection.send(url, nullptr);
                perThread[t].push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
                if (status != 200) ++failures;
            }
        });
    }
    for (std::thread& th : running) th.join();
    for (auto& l : perThread) latencies->insert(latencies->end(), l.begin(), l.end());
    return failures;
}

// kClients clients spread over kClientProcesses processes (one process of 200 threads, TLS included,
// saturates before the front does). Each child writes its failures and latencies to a file in `dir`.
LoadResult runLoad(const std::string& address, const std::string& ca, const std::string& dir) {
    auto started = Clock::now();
    std::vector<pid_t> children;
    for (int p = 0; p < kClientProcesses; ++p) {
        std::string path = dir + "/client-" + std::to_string(p);
        pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<double> latencies;
            int failures = clientLoad(address, ca, p, kClients / kClientProcesses, &latencies);
            FILE* out = std::fopen(path.c_str(), "wb");
            bool ok =
                out && std::fwrite(&failures, sizeof failures, 1, out) == 1 &&
                std::fwrite(latencies.data(), sizeof(double), latencies.size(), out) == latencies.size();
            if (out) std::fclose(out);
            ::_exit(ok ? 0 : 1);
        }
        if (pid > 0) children.push_back(pid);
    }
    std::vector<double> all;
    int failures = 0;
    for (size_t p = 0; p < children.size(); ++p) {
        if (waitForExit(children[p], benchSeconds() + 60) != 0) {
            std::fprintf(stderr, "front bench: client process %zu failed\n", p);
            continue;
        }
        std::string data = readFile(dir + "/client-" + std::to_string(p));
        if (data.size() < sizeof(int)) continue;
        int f = 0;
        std::memcpy(&f, data.data(), sizeof f);
        failures += f;
        size_t n = (data.size() - sizeof f) / sizeof(double);
        size_t at = all.size();
        all.resize(at + n);
        std::memcpy(all.data() + at, data.data() + sizeof f, n * sizeof(double));
    }
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::sort(all.begin(), all.end());
    LoadResult r;
    if (all.empty()) return r;
    r.ran = true;
    r.requestsPerSecond = static_cast<double>(all.size() - static_cast<size_t>(failures)) / seconds;
    r.p50Us = all[all.size() / 2];
    r.p99Us = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    r.failures = failures;
    return r;
}

struct Run {
    TempDir temp;
    std::string clusterState;
    std::string conninfo1k, conninfo1m;
    std::map<std::string, LoadResult> results;
};
Run* run = nullptr;

// Fills a database with `rows` pseudo-random scores on board ("g", "b") and their bucket counts.
std::string makeDatabase(const std::string& name, int64_t rows) {
    std::string cluster = clusterConninfo();
    services::PostgresDatabase admin(cluster + " dbname=postgres");
    admin.script("DROP DATABASE IF EXISTS " + name);
    admin.script("CREATE DATABASE " + name);
    std::string conninfo = cluster + " dbname=" + name;
    services::PostgresDatabase store(conninfo, 600000);
    services::Database& db = store;  // the interface's default arguments
    services::migrateSchema(db);
    bench_services::seedBoard(db, rows);
    return conninfo;
}

// scripts/serve with `processes` of `program` on `conninfo`; the load; then SIGTERM.
LoadResult throughFront(const std::string& program, int processes, const std::string& conninfo) {
    std::string address = freeAddress();
    std::string data = run->temp.path() + "/serve-" + std::to_string(processes) + "-" + address;
    std::string log = data + ".log";
    ::setenv("ZILVO_SERVICES", program.c_str(), 1);
    pid_t serve = spawnProgram(std::string(ZILVO_SOURCE_DIR) + "/scripts/serve",
                               {"--address", address, "--data-dir", data, "--processes",
                                std::to_string(processes), "--database", conninfo},
                               log);
    auto until = Clock::now() + std::chrono::seconds(60);
    while (readFile(log).find("serve: ready") == std::string::npos && Clock::now() < until &&
           waitForExit(serve, 0) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    LoadResult r;
    if (readFile(log).find("serve: ready") != std::string::npos) {
        r = runLoad(address, data + "/ca.pem", data);
    } else {
        std::fprintf(stderr, "front bench: scripts/serve did not come up:\n%s\n", readFile(log).c_str());
    }
    ::kill(serve, SIGTERM);
    if (waitForExit(serve, 15) < 0) ::kill(serve, SIGKILL);
    return r;
}

void report(benchmark::State& state, const std::string& key, const LoadResult& r) {
    if (!r.ran) {
        state.SkipWithError("the run did not take place (see stderr)");
        return;
    }
    run->results[key] = r;
    state.counters["req_per_s"] = r.requestsPerSecond;
    state.counters["p50_us"] = r.p50Us;
    state.counters["p99_us"] = r.p99Us;
    state.counters["failures"] = r.failures;
    auto ratio = [&](const char* name, const std::string& base) {
        auto it = run->results.find(base);
        if (it != run->results.end() && it->second.requestsPerSecond > 0)
            state.counters[name] = r.requestsPerSecond / it->second.requestsPerSecond;
    };
    ratio("of_bare", "bare");
    ratio("of_1proc", "services1");
    if (key == "rank1m") ratio("of_1k", "services4");
}

std::string servicesProgram() {
    return servicesBinary();
}
std::string bareProgram() {
    return std::string(ZILVO_BINARY_DIR) + "/bench/services/services_bare_reply";
}

void BM_FrontBareFixedReply4(benchmark::State& state) {
    LoadResult r;
    for (auto _ : state) r = throughFront(bareProgram(), 4, run->conninfo1k);
    report(state, "bare", r);
}

void BM_FrontServicesPostgres(benchmark::State& state) {
    int processes = static_cast<int>(state.range(0));
    LoadResult r;
    for (auto _ : state) r = throughFront(servicesProgram(), processes, run->conninfo1k);
    report(state, "services" + std::to_string(processes), r);
}

void BM_FrontRankOf1MScores(benchmark::State& state) {
    LoadResult r;
    for (auto _ : state) r = throughFront(servicesProgram(), 4, run->conninfo1m);
    report(state, "rank1m", r);
}

BENCHMARK(BM_FrontBareFixedReply4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrontServicesPostgres)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FrontRankOf1MScores)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (::access("/usr/sbin/nginx", X_OK) != 0) {
        std::fprintf(stderr, "front bench: nginx is not installed (scripts/setup)\n");
        return 0;
    }
    Run r;
    run = &r;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    r.clusterState = r.temp.path() + "/pg.state";
    std::string cluster = std::string(ZILVO_SOURCE_DIR) + "/scripts/postgres-cluster";
    if (std::system((cluster + " start " + r.clusterState + " >/dev/null").c_str()) != 0) {
        std::fprintf(stderr, "front bench: no PostgreSQL cluster\n");
        return 0;
    }
    ::setenv("ZILVO_TEST_PG_STATE", r.clusterState.c_str(), 1);
    try {
        r.conninfo1k = makeDatabase("front1k", 1000);
        r.conninfo1m = makeDatabase("front1m", 1000000);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "front bench: %s\n", e.what());
    }
    if (!r.conninfo1m.empty()) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::system((cluster + " stop " + r.clusterState + " >/dev/null").c_str());
    return 0;
}
