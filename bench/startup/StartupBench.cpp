// Start-up to the title's first frame: `zilvo --headless --start menu` running a script whose only line is a
// `screenshot` of the title, timed from starting the process to the moment its first frame was drawn (the
// engine's frame marks, engine/render/FrameMarks.h), against decoding in this process the pictures that the
// title shows, with the same decoder the game uses. Beside it, the time from the last frame to the end of
// the process (what the player waits for after the game is gone: writing the picture, the settings flush,
// tearing down; aim: within 20 ms).
//
// Two cases: a returning player (the daily reward already given today: the title shows only its own atlas,
// "ani_menu") and the first launch of a day (the daily alert shows too, with its OK button from "ingame").
// The process figures are medians of several runs, the decoding the fastest of five; the ratio is what
// counts (aim: within 1.5 times). The same
// start-up to the engine's empty sample scene is printed as the floor that every screen's first picture pays
// (the process, its libraries, SDL, audio, the store and the text table).
// Figures (2026-12-26, later; main's build of the morning and this one run alternately, medians of 7, three
// rounds on a busy shared machine; `startup_bench DIR` times the zilvo in DIR, a build copied aside): a day's
// first launch 199 -> 117 ms to its first frame (1.8 -> 1.04 times decoding its two pictures one after the
// other; 1.5 times decoding them side by side), since the title's pictures (and the daily alert's) decode on
// workers from the core's start, side by side (TextureCache::decodeAhead), and the renderer makes and touches
// a texture's memory while its rows are still decoding; a returning player's first frame unchanged at about
// 75 ms (2.3 to 2.5 times its one picture's 30 ms): that decode begins about 17 ms into the process and is
// then the whole wait. From the last frame to the end: 17.8 -> 13.8 ms (returning), 22.3 -> 16.4 ms (first
// launch), 19.4 -> 12.2 ms (the sample): the screenshot deflates in strips on several threads (PngWriter),
// and the modules' loads wait for the step after the first frame, so those threads do not wait out a
// module's mapping.
// Later the same day (the build of the morning and this one alternately, medians of 7 and of 15): a returning
// player 70-76 -> 57-62 ms (2.3-2.4 -> 1.9-2.1 times its one picture's decode of 29-32 ms). `zilvo` is now a
// small launcher that links the command line and libpng only: it starts within 3 ms, begins decoding the
// pictures the last run's first screen showed (the "first-pictures" note in the data directory) and only
// then loads the game (libzilvo_game.so, with SDL's 70 libraries), handing the decode over; rows and SDL's
// large blocks are asked for as huge pages (some 1,700 page faults fewer a picture); and the title's faded
// sky is blended into the offscreen frame directly, with SDL's own pixels (engine/render/SoftwareCopy.h), in
// about 6 ms instead of SDL's 11. A day's first launch (no note for it: a new data directory) is unchanged.
// Where a returning player's 57 ms go now (timed marks in one process): 3 ms to the launcher's main(), the
// decode on its worker from then to about 47 ms (43 ms, against 29-32 ms in this bench's warm loop: a fresh
// process's first decode, beside the main thread mapping the game's libraries for 21 ms and building the
// title, which on this shared machine slows it as much as a thread spinning beside it does), then 1 ms
// copying the rows into the texture and 6 ms drawing. Within 1.5 times (~45 ms) would need the decode itself
// about as fast in the process as in the warm loop, and the draw near nothing.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/nodes/Texture.h"
#include "engine/render/FrameMarks.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Run {
    double toFirstFrame = 1e9;    // seconds from the start of the process to its first frame
    double afterLastFrame = 1e9;  // seconds from its last frame to its end
};

// One run to the first frame of `screen`; `returning` runs it once first so that today's reward is given.
// The folder of the `zilvo` under test and its resources: the build's own, or the one named on the command
// line (a build of the day before, copied aside, run alternately with this one).
std::string gameFolder = ZILVO_BINARY_DIR;

Run runToScreen(const char* screen, bool returning) {
    Run run;
    char dir[] = "/tmp/zilvo-startup-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("mkdtemp");
        return run;
    }
    const std::string script = std::string(dir) + "/shot.txt";
    const std::string marks = std::string(dir) + "/marks.txt";
    std::ofstream(script) << "screenshot " << dir << "/title.png\n";
    const std::string exe = gameFolder + "/zilvo";
    std::vector<std::string> args = {exe,          "--headless", "--start",  screen,
                                     "--data-dir", dir,          "--script", script};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back("ZILVO_FRAME_MARKS=" + marks);
    auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (std::string& text : texts) list.push_back(&text[0]);
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(args), envp = pointers(env);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    auto once = [&](std::int64_t* startNs, std::int64_t* endNs) {
        pid_t pid = 0;
        *startNs = engine::frame_marks::monotonicNanoseconds();
        if (posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv.data(), envp.data()) != 0) return false;
        int status = 0;
        waitpid(pid, &status, 0);
        *endNs = engine::frame_marks::monotonicNanoseconds();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    std::int64_t start = 0, end = 0;
    if (returning && !once(&start, &end)) std::fprintf(stderr, "startup_bench: a run failed\n");
    const bool ok = once(&start, &end);
    long long first = 0, last = 0;
    std::ifstream in(marks);
    std::string word1, word2;
    if (!ok || !(in >> word1 >> first >> word2 >> last) ||
        access((std::string(dir) + "/title.png").c_str(), R_OK) != 0) {
        std::fprintf(stderr, "startup_bench: no title picture or no frame marks were written\n");
    } else {
        run.toFirstFrame = double(first - start) / 1e9;
        run.afterLastFrame = double(end - last) / 1e9;
    }
    posix_spawn_file_actions_destroy(&quiet);
    const std::string cleanup = std::string("rm -rf '") + dir + "'";
    if (std::system(cleanup.c_str()) != 0) std::perror("rm");
    return run;
}

double decodeAll(const std::vector<std::string>& bytes) {
    const auto start = Clock::now();
    for (const std::string& picture : bytes) {
        engine::Ptr<engine::Texture> texture = engine::Texture::createWithImageData(
            reinterpret_cast<const unsigned char*>(picture.data()), picture.size(), 1.0f, "bench picture");
        if (!texture) std::fprintf(stderr, "startup_bench: a picture did not decode\n");
    }
    return seconds(start);
}

// The same decodes side by side, a thread a picture, as the game starts them (TextureCache::decodeAhead): the
// floor of a first frame whose pictures decode in parallel. Printed beside the figure that counts, so that a
// ratio that gains from the parallel decode says so.
double decodeSideBySide(const std::vector<std::string>& bytes) {
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (const std::string& picture : bytes) {
        workers.emplace_back([&picture] {
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            if (!engine::Texture::decodePlainPngQuietly(
                    reinterpret_cast<const unsigned char*>(picture.data()), picture.size(), &rgba, &w, &h))
                std::fprintf(stderr, "startup_bench: a picture did not decode\n");
        });
    }
    for (std::thread& worker : workers) worker.join();
    return seconds(start);
}

template <class F>
double fastest(int times, F f) {
    double best = 1e9;
    for (int i = 0; i < times; ++i) {
        const double t = f();
        if (t < best) best = t;
    }
    return best;
}

// Median of each figure over several runs.
Run medianRun(int times, const char* screen, bool returning) {
    std::vector<double> first, last;
    for (int i = 0; i < times; ++i) {
        Run run = runToScreen(screen, returning);
        first.push_back(run.toFirstFrame);
        last.push_back(run.afterLastFrame);
    }
    std::sort(first.begin(), first.end());
    std::sort(last.begin(), last.end());
    return Run{first[first.size() / 2], last[last.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) gameFolder = argv[1];
    const std::string set = gameFolder + "/resources/1024/";
    struct Case {
        const char* name;
        bool returning;
        std::vector<std::string> pictures;
    };
    const Case cases[] = {
        {"returning player", true, {"ani_menu.png"}},
        {"first launch of the day", false, {"ani_menu.png", "ingame.png"}},
    };
    constexpr int kRuns = 7;
    std::printf("medians of %d runs\n", kRuns);
    std::printf("%-26s %16s %14s %8s %18s %18s\n", "title", "first frame ms", "decoding ms", "ratio",
                "exit after it ms", "side by side ms");
    for (const Case& c : cases) {
        std::vector<std::string> bytes;
        for (const std::string& picture : c.pictures) bytes.push_back(readFile(set + picture));
        const double decode = fastest(5, [&] { return decodeAll(bytes); });
        const double parallel = fastest(5, [&] { return decodeSideBySide(bytes); });
        const Run run = medianRun(kRuns, "menu", c.returning);
        std::printf("%-26s %16.1f %14.1f %8.2f %18.1f %13.1f (%.2f)\n", c.name, run.toFirstFrame * 1000,
                    decode * 1000, run.toFirstFrame / decode, run.afterLastFrame * 1000, parallel * 1000,
                    run.toFirstFrame / parallel);
    }
    // The floor under both: a process that starts up the same way and draws the engine's empty sample.
    const Run floor = medianRun(kRuns, "sample", false);
    std::printf("%-26s %16.1f %14s %8s %18.1f\n", "(the sample scene)", floor.toFirstFrame * 1000, "", "",
                floor.afterLastFrame * 1000);
    return 0;
}
