// zilvo: the desktop game's launcher. It links almost nothing, so that it runs within a millisecond of the
// process's start: it begins decoding the pictures that the last run's first screen showed (when this launch
// starts on the same screen, desktop/cli/FirstPictures.h), then loads the game (libzilvo_game.so beside it,
// with SDL and the 70 libraries below it, some 13 ms) while they decode, and runs it. The command line, the
// exit status and everything the game does are the game's own (desktop/GameMain.cpp).
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/cli/CommandLine.h"
#include "desktop/cli/FirstPictures.h"
#include "desktop/cli/GameEntry.h"
#include "engine/nodes/TextureAhead.h"

namespace {

std::string executableDirectory() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    const std::string path(buffer, std::size_t(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The decodes of the note's pictures for this command line (none when it does not parse, asks for help or
// names no first screen). The game checks the size again; 4096 is the headless renderer's largest texture.
desktop::AheadDecodes startFirstPictures(int argc, char** argv, const std::string& folder) {
    desktop::AheadDecodes decodes;
    desktop::Options options;
    std::string error;
    if (!desktop::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &options, &error) ||
        options.help || options.start.empty())
        return decodes;
    const std::string dataDir = options.dataDir.empty() ? desktop::defaultDataDir() : options.dataDir;
    std::string text;
    if (!desktop::readFirstPicturesNote(desktop::firstPicturesFile(dataDir), &text)) return decodes;
    const std::string resources = options.resources.empty() ? folder + "/resources" : options.resources;
    for (const std::string& path : desktop::acceptedFirstPictures(text, options.start, resources)) {
        // No thread to be had: the game decodes it itself.
        if (auto decode = engine::startAheadDecode(path, options.maxTexture > 0 ? options.maxTexture : 4096))
            decodes.push_back(std::move(decode));
    }
    return decodes;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = executableDirectory();
    desktop::AheadDecodes decodes = startFirstPictures(argc, argv, folder);
    const std::string library = folder + "/libzilvo_game.so";
    void* game = dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!game) {
        const char* why = dlerror();
        std::fprintf(stderr, "zilvo: cannot load the game: %s\n", why ? why : library.c_str());
        return 1;
    }
    auto entry = reinterpret_cast<desktop::GameEntry>(dlsym(game, desktop::kGameEntry));
    if (!entry) {
        std::fprintf(stderr, "zilvo: %s has no entry %s\n", library.c_str(), desktop::kGameEntry);
        return 1;
    }
    return entry(argc, argv, &decodes);
}
