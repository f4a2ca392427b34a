// Screens by name for `--start NAME`: each name maps to a factory that builds the screen's scene.
//
// The engine registers its own sample scene; the game registers its screens at start-up. A name that the
// command line knows but nobody registered is "not available" (the game has not built it yet).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class Scene;
}

namespace desktop {

using SceneFactory = std::function<engine::Ptr<engine::Scene>()>;

// Registering a name again replaces its factory.
void registerScreen(const std::string& name, SceneFactory factory);
bool hasScreen(const std::string& name);
// The scene, or null with a message in *error (unknown name, or the factory made nothing).
engine::Ptr<engine::Scene> makeScreen(const std::string& name, std::string* error);
// The names `--start` accepts (registered or not).
const std::vector<std::string>& knownScreenNames();

}  // namespace desktop
