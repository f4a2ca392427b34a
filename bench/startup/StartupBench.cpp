// Start-up to the title's first picture: the wall time of `zilvo --headless --start menu` running a script
// whose only line is a `screenshot` of the title (the process ends once the picture is written), against
// decoding in this process the pictures that the title shows, with the same decoder the game uses.
//
// Two cases: a returning player (the daily reward already given today: the title shows only its own atlas,
// "ani_menu") and the first launch of a day (the daily alert shows too, with its OK button from "ingame").
// Each figure is the fastest of several runs; the ratio is what counts (aim: within 1.5 times). The same
// start-up to the engine's empty sample scene is printed as the floor that every screen's first picture pays
// (the process, its libraries, SDL, audio, the store and the text table).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/nodes/Texture.h"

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

// One run to the first picture of `screen`; `returning` runs it once first so that today's reward is given.
double runToScreen(const char* screen, bool returning) {
    char dir[] = "/tmp/zilvo-startup-bench-XXXXXX";
    if (!mkdtemp(dir)) std::perror("mkdtemp");
    const std::string script = std::string(dir) + "/shot.txt";
    std::ofstream(script) << "screenshot " << dir << "/title.png\n";
    const std::string command = std::string(ZILVO_BINARY_DIR) + "/zilvo --headless --start " + screen +
                                " --data-dir " + dir + " --script " + script + " >/dev/null 2>&1";
    if (returning && std::system(command.c_str()) != 0) std::fprintf(stderr, "startup_bench: a run failed\n");
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double wall = seconds(start);
    if (status != 0 || access((std::string(dir) + "/title.png").c_str(), R_OK) != 0)
        std::fprintf(stderr, "startup_bench: no title picture was written\n");
    const std::string cleanup = std::string("rm -rf '") + dir + "'";
    if (std::system(cleanup.c_str()) != 0) std::perror("rm");
    return wall;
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

}  // namespace

int main() {
    const std::string set = std::string(ZILVO_BINARY_DIR) + "/resources/1024/";
    struct Case {
        const char* name;
        bool returning;
        std::vector<std::string> pictures;
    };
    const Case cases[] = {
        {"returning player", true, {"ani_menu.png"}},
        {"first launch of the day", false, {"ani_menu.png", "ingame.png"}},
    };
    std::printf("%-26s %12s %14s %8s\n", "title", "start-up ms", "decoding ms", "ratio");
    for (const Case& c : cases) {
        std::vector<std::string> bytes;
        for (const std::string& picture : c.pictures) bytes.push_back(readFile(set + picture));
        const double decode = fastest(5, [&] { return decodeAll(bytes); });
        const double startup = fastest(5, [&] { return runToScreen("menu", c.returning); });
        std::printf("%-26s %12.1f %14.1f %8.2f\n", c.name, startup * 1000, decode * 1000, startup / decode);
    }
    // The floor under both: a process that starts up the same way and pictures the engine's empty sample.
    const double floor = fastest(5, [&] { return runToScreen("sample", false); });
    std::printf("%-26s %12.1f\n", "(the sample scene)", floor * 1000);
    return 0;
}
