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
// Figures (2026-12-26, returning player, main's build and this one run alternately in the same minutes, five
// rounds of medians of 7, on a busy shared machine: the absolute figures are above the morning's): the first
// frame 111 ms before, 81 ms after; decoding 44 ms before, 34 ms after, since the game's decoder now reads
// our PNGs with libpng straight into the texture's rows, and this bench decodes with it too; so a ratio
// of 2.5 before and 2.4 after (1.8 against the old decoder's figure). From the last frame to the end 20 -> 18
// ms (returning), 28 -> 24 ms (first launch of the day: its 2048x1920 "ingame" atlas is torn down too); the
// first launch's first frame 286 -> 218 ms. What the 30 ms came from: the mixer and the HTTP library are
// modules of our own now, loaded after the first frame (112 -> 73 shared libraries; `zilvo --help` 34 -> 15
// ms), and the decode without SDL_image's surface, its conversion and two copies. Where the 81 ms go now
// (timed marks in one process): ~13 ms to main() (exec, mapping and relocating 73 libraries, 51 of them
// SDL2's: X11, Wayland, PulseAudio...), ~5 ms of SDL, settings, fonts and the game's launch, ~2 ms for the
// title scene, then its first draw: ~35 ms decoding (a fresh process decodes slower than this bench's warm
// loop), ~5 ms uploading the rows into the renderer's texture, ~11 ms drawing the frame in software. The aim
// (1.5 times) needs more than is left on that path: drawing and decoding overlapped with the start-up, or
// decoded on several threads (one PNG inflates on one), straight into the renderer's texture, and SDL's own
// libraries loaded on demand.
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
    std::printf("%-26s %16s %14s %8s %18s\n", "title", "first frame ms", "decoding ms", "ratio",
                "exit after it ms");
    for (const Case& c : cases) {
        std::vector<std::string> bytes;
        for (const std::string& picture : c.pictures) bytes.push_back(readFile(set + picture));
        const double decode = fastest(5, [&] { return decodeAll(bytes); });
        const Run run = medianRun(kRuns, "menu", c.returning);
        std::printf("%-26s %16.1f %14.1f %8.2f %18.1f\n", c.name, run.toFirstFrame * 1000, decode * 1000,
                    run.toFirstFrame / decode, run.afterLastFrame * 1000);
    }
    // The floor under both: a process that starts up the same way and draws the engine's empty sample.
    const Run floor = medianRun(kRuns, "sample", false);
    std::printf("%-26s %16.1f %14s %8s %18.1f\n", "(the sample scene)", floor.toFirstFrame * 1000, "", "",
                floor.afterLastFrame * 1000);
    return 0;
}
