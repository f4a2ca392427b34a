// The demo playing one long headless battle (10 minutes of game time by default, no screenshots), beside an
// idle headless run of the same build for the same game time (the engine's sample scene, which draws and
// plays nothing). Each is a whole `zilvo` process, run three times; the fastest run of each counts.
//
// Reports: game seconds per wall-clock second of the battle; its frame cost against the idle frame; the
// peak resident memory of the battle (the child's rusage) and its resident memory at minute 10 against
// minute 2 (the demo samples it each minute). Usage: demo_bench [game seconds]
#include <rapidjson/document.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Run {
    double wall = 0;  // seconds
    long peakKb = 0;  // the child's peak resident memory
    std::string out;  // its stdout
};

Run runZilvo(const std::string& arguments) {
    char dir[] = "/tmp/zilvo-demo-bench-XXXXXX";
    if (!mkdtemp(dir)) std::perror("mkdtemp");
    const std::string outPath = std::string(dir) + "/out.json";
    const std::string command = std::string(ZILVO_BINARY_DIR) + "/zilvo --headless --data-dir " + dir + " " +
                                arguments + " >" + outPath + " 2>/dev/null";
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The shell's own children are waited for by the shell; their peak shows in RUSAGE_CHILDREN.
    struct rusage children {};
    getrusage(RUSAGE_CHILDREN, &children);
    run.peakKb = children.ru_maxrss;
    if (FILE* f = std::fopen(outPath.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) run.out.append(buffer, n);
        std::fclose(f);
    }
    const std::string cleanup = std::string("rm -rf '") + dir + "'";
    if (std::system(cleanup.c_str()) != 0) std::perror("rm");
    return run;
}

Run fastest(const std::string& arguments, int times) {
    Run best;
    for (int i = 0; i < times; ++i) {
        Run run = runZilvo(arguments);
        if (i == 0 || run.wall < best.wall) best = run;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // bench/run passes Google Benchmark's flags to every benchmark; only a plain number is ours.
    double seconds = 600;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-' && std::atof(argv[i]) > 0) seconds = std::atof(argv[i]);
    const std::string time = " --seconds " + std::to_string(int(seconds));
    const Run idle = fastest("--start sample" + time, 3);
    const Run battle = fastest("--seed 1 --start battle --demo" + time, 3);
    const double frames = seconds * 60;

    rapidjson::Document summary;
    summary.Parse(battle.out.c_str());
    if (!summary.IsObject() || !summary.HasMember("resident_kb_by_minute")) {
        std::fprintf(stderr, "demo_bench: the demo printed no summary: %s\n", battle.out.c_str());
        return 1;
    }
    const auto& minutes = summary["resident_kb_by_minute"].GetArray();
    const long at2 = minutes.Size() >= 2 ? minutes[1].GetInt64() : 0;
    const long at10 = minutes.Size() >= 10 ? minutes[9].GetInt64() : minutes[minutes.Size() - 1].GetInt64();

    std::printf("demo battle of %.0f game seconds (waves reached %d, score %d)\n", seconds,
                summary["waves"].GetInt(), summary["score"].GetInt());
    std::printf("  speed:          %.0f game seconds per wall-clock second (aim: at least 500)\n",
                seconds / battle.wall);
    std::printf("  frame:          %.2f us a frame, idle headless frame %.2f us: %.2fx the idle frame\n",
                battle.wall / frames * 1e6, idle.wall / frames * 1e6, battle.wall / idle.wall);
    std::printf("  frame budget:   %.4f%% of 16.7 ms\n", battle.wall / frames / (1.0 / 60) * 100);
    std::printf("  peak resident:  %ld kB (idle run %ld kB)\n", battle.peakKb, idle.peakKb);
    std::printf(
        "  resident:       %ld kB at minute 2, %ld kB at minute 10: %+.2f%% (aim: no more than +5%%)\n", at2,
        at10, at2 > 0 ? (double(at10) / double(at2) - 1) * 100 : 0.0);
    return 0;
}
