// Steps the scene benchmark's workload for a given number of frames, for instruction counts under
// callgrind (repeatable where wall-clock timings are not):
//   valgrind --tool=callgrind --toggle-collect='runEngineFrames*' scene_profile engine 100
//   valgrind --tool=callgrind --toggle-collect='runBaselineFrames*' scene_profile baseline 100
// Instructions per sprite per frame = collected instructions / (frames * 1,000).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SceneWorkload.h"

using namespace scene_workload;

extern "C" __attribute__((noinline)) void runEngineFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine::Director::shared().step(kFrame);
}

extern "C" __attribute__((noinline)) void runBaselineFrames(std::vector<Mover>* movers, int frames) {
    for (int i = 0; i < frames; ++i) {
        stepBaseline(*movers, kFrame);
        asm volatile("" : : "r"(movers->data()) : "memory");
    }
}

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "engine") != 0 && std::strcmp(argv[1], "baseline") != 0)) {
        std::fprintf(stderr, "usage: scene_profile engine|baseline FRAMES\n");
        return 2;
    }
    int frames = std::atoi(argv[2]);
    if (frames <= 0) {
        std::fprintf(stderr, "scene_profile: FRAMES must be a positive number\n");
        return 2;
    }
    if (std::strcmp(argv[1], "engine") == 0) {
        buildScene();
        runEngineFrames(frames);
        engine::Director::shared().resetForTests();
    } else {
        auto movers = buildBaseline();
        runBaselineFrames(&movers, frames);
        std::printf("%f\n", double(movers[kSprites - 1].x));
    }
    return 0;
}
