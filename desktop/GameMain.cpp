// The game itself, as the `zilvo` launcher loads it (desktop/cli/GameEntry.h). See desktop/cli/CommandLine.h
// for the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/app/DesktopGame.h"
#include "desktop/cli/CommandLine.h"
#include "desktop/cli/GameEntry.h"
#include "engine/core/ProcessExit.h"
#include "engine/nodes/TextureCache.h"

extern "C" __attribute__((visibility("default"))) int zilvo_game_main(int argc, char** argv,
                                                                      desktop::AheadDecodes* decodes) {
    // The title's pictures the launcher began decoding: the cache takes those its first screen names.
    if (decodes) {
        for (auto& decode : *decodes) engine::TextureCache::shared().adoptAhead(std::move(decode));
        decodes->clear();
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    desktop::Options options;
    std::string error;
    if (!desktop::parseCommandLine(args, &options, &error)) {
        std::fprintf(stderr, "zilvo: %s\n%s", error.c_str(), desktop::usageText().c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", desktop::usageText().c_str());
        return 0;
    }
    desktop::DesktopGame game;
    if (!game.start(options)) return 1;
    const int status = game.run();  // the settings are flushed by now (DesktopGame::finish)
    engine::endProcess(status);     // no tear-down: the audio device's close alone waits out a buffer
    return status;
}
