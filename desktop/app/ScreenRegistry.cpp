/*
 * Keeps two tables by name, one of screen factories and one of overlay factories, and shows what
 * they build through the director. openScreen looks among the overlays first: an overlay's layer
 * joins a scene that is shown or about to be, anything else goes through makeScreen and becomes a
 * scene of its own. Both tables last as long as the process, and a name sits in at most one of
 * them. A failure is told through *error, which is written without a null check.
 */
#include "desktop/app/ScreenRegistry.h"

#include <algorithm>
#include <map>

#include "desktop/cli/Text.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"

namespace desktop {

namespace {

// Built on the first call, so a registration made while other files' statics are still being set
// up finds a ready table.
std::map<std::string, SceneFactory>& registry() {
    static std::map<std::string, SceneFactory> screens;
    return screens;
}

struct Overlay {
    std::string under;
    OverlayFactory factory;
};

std::map<std::string, Overlay>& overlays() {
    static std::map<std::string, Overlay> registered;
    return registered;
}

// The scene a player sees next: the one the next frame switches to, else the one shown now; the incoming
// scene of a transition either way (the transition itself goes when it ends).
engine::Scene* sceneToJoin() {
    engine::Director& director = engine::Director::shared();
    engine::Scene* scene = director.getNextScene() ? director.getNextScene() : director.getRunningScene();
    if (auto* transition = dynamic_cast<engine::TransitionScene*>(scene)) return transition->getInScene();
    return scene;
}

bool openOverlay(const std::string& name, const Overlay& overlay, std::string* error) {
    engine::Ptr<engine::Scene> first;
    engine::Scene* scene = sceneToJoin();
    if (!scene) {
        first = makeScreen(overlay.under, error);
        if (!first) return false;
        scene = first.get();
    }
    engine::Ptr<engine::Node> layer = overlay.factory ? overlay.factory() : nullptr;
    if (!layer) {
        *error = "screen \"" + name + "\" could not be built";
        // The director has not been touched yet: a scene made above is simply dropped with
        // `first`.
        return false;
    }
    // In front of every layer of the screen (equal z-orders draw in arrival order).
    int front = 0;
    // Starting from 0, children at -1 and 3 give 3, while an empty scene or one with only negative
    // orders gives 0.
    for (const engine::Ptr<engine::Node>& child : scene->getChildren())
        front = std::max(front, child->getLocalZOrder());
    scene->addChild(layer, front);
    if (first) engine::Director::shared().runWithScene(first);
    return true;
}

}  // namespace

void registerScreen(const std::string& name, SceneFactory factory) {
    // Without this a name registered earlier as an overlay would still open as one, since
    // openScreen asks that table first.
    overlays().erase(name);
    registry()[name] = std::move(factory);
}

void registerOverlay(const std::string& name, const std::string& under, OverlayFactory factory) {
    registry().erase(name);
    overlays()[name] = Overlay{under, std::move(factory)};
}

bool hasScreen(const std::string& name) {
    return registry().count(name) != 0 || overlays().count(name) != 0;
}

const std::vector<std::string>& knownScreenNames() {
    static const std::vector<std::string> names = {"splash", "menu",        "prepare",    "battle",   "info",
                                                   "shop",   "leaderboard", "collection", "settings", "help",
                                                   "sample", "languages",   "sdkinfo",    "promotion"};
    return names;
}

engine::Ptr<engine::Scene> makeScreen(const std::string& name, std::string* error) {
    if (overlays().count(name)) {
        *error = "\"" + name + "\" shows over a screen, not as one";
        return nullptr;
    }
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
    // Calling an empty std::function throws, so an empty factory counts as one that made nothing.
    engine::Ptr<engine::Scene> scene = found->second ? found->second() : nullptr;
    if (!scene) *error = "screen \"" + name + "\" could not be built";
    return scene;
}

bool openScreen(const std::string& name, std::string* error) {
    auto overlay = overlays().find(name);
    if (overlay != overlays().end()) return openOverlay(name, overlay->second, error);
    engine::Ptr<engine::Scene> scene = makeScreen(name, error);
    if (!scene) return false;
    engine::Director& director = engine::Director::shared();
    // Before the first frame a scene may be only waiting, with none running; that one is replaced
    // too.
    if (director.getRunningScene() || director.getNextScene())
        director.replaceScene(scene);
    else
        director.runWithScene(scene);
    return true;
}

}  // namespace desktop
