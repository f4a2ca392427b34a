// The zilvo command line: a stable interface that acceptance scripts rely on.
//
//   zilvo [--headless] [--size WxH] [--max-texture N] [--data-dir DIR] [--resources DIR] [--seed N]
//         [--clock EPOCH] [--script FILE] [--demo] [--seconds S] [--screenshots DIR] [--host-config FILE]
//         [--start NAME] [--services HOST] [--ca FILE] [--record FILE]
//
// Parsing only: it checks each value's form, never whether a file exists or a screen is known.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

struct Options {
    bool headless = false;
    int width = 1024, height = 800;
    int maxTexture = 0;     // 0: what the renderer reports (4096 headless)
    std::string dataDir;    // "": the XDG data directory
    std::string resources;  // "": resources/ beside the executable
    bool hasSeed = false;
    long seed = 0;
    bool hasClock = false;
    int64_t clock = 0;
    std::string script;
    std::string record;  // "": no recording (desktop/app/Recorder.h)
    bool demo = false;
    double seconds = 0;  // 0: no limit (the demo picks its own)
    std::string screenshots;
    std::string hostConfig;
    std::string start;     // "": the splash
    std::string services;  // "": the publisher services where the build put them
    std::string caFile;    // "": the system's CA bundle only
    bool help = false;
};

// Fills options from argv[1..]; false with a message naming the bad argument.
bool parseCommandLine(const std::vector<std::string>& args, Options* options, std::string* error);
std::string usageText();

// The default data directory: $XDG_DATA_HOME/zilvo, else $HOME/.local/share/zilvo, else ./zilvo-data.
std::string defaultDataDir();

}  // namespace desktop
