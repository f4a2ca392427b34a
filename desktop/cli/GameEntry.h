// GameEntry: what the `zilvo` launcher (desktop/main.cpp) calls in the game's library (libzilvo_game.so,
// desktop/GameMain.cpp) once it is loaded: the whole game, with the command line as main() has it and the
// picture decodes the launcher began before loading it (FirstPictures.h). Launcher and library are built
// together, from one tree, with one compiler: the decodes cross as they are.
#pragma once

#include <memory>
#include <vector>

namespace engine {
struct AheadDecode;
}

namespace desktop {

using AheadDecodes = std::vector<std::unique_ptr<engine::AheadDecode>>;
// The entry's name in the library, and its type: the process's exit status, as main() returns it; the
// decodes are taken (the vector is left empty).
constexpr const char* kGameEntry = "zilvo_game_main";
using GameEntry = int (*)(int argc, char** argv, AheadDecodes* decodes);

}  // namespace desktop
