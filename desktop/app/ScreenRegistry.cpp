#include "desktop/app/ScreenRegistry.h"

#include <algorithm>
#include <map>

#include "desktop/cli/Text.h"
#include "engine/scene/Scene.h"

namespace desktop {

namespace {
std::map<std::string, SceneFactory>& registry() {
    static std::map<std::string, SceneFactory> screens;
    return screens;
}
}  // namespace

void registerScreen(const std::string& name, SceneFactory factory) {
    registry()[name] = std::move(factory);
}

bool hasScreen(const std::string& name) {
    return registry().count(name) != 0;
}

const std::vector<std::string>& knownScreenNames() {
    static const std::vector<std::string> names = {"splash", "menu",        "prepare",    "battle",   "info",
                                                   "shop",   "leaderboard", "collection", "settings", "help",
                                                   "sample", "languages",   "sdkinfo",    "promotion"};
    return names;
}

engine::Ptr<engine::Scene> makeScreen(const std::string& name, std::string* error) {
    auto found = registry().find(name);
    if (found == registry().end()) {
        const auto& known = knownScreenNames();
        if (std::find(known.begin(), known.end(), name) != known.end()) {
            *error = "screen \"" + name + "\" is not available in this build yet";
        } else {
            *error = "unknown screen " + quoted(name);
        }
        return nullptr;
    }
    engine::Ptr<engine::Scene> scene = found->second ? found->second() : nullptr;
    if (!scene) *error = "screen \"" + name + "\" could not be built";
    return scene;
}

}  // namespace desktop
