/*
 * Keeps one process-wide table from names to scene factories and swaps the running scene for one
 * built from it. Both replaceWith forms build through make, and the Director is called only once a
 * scene is in hand, so a failed opening leaves the screen alone.
 */
#include "app/SceneFlow.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"

namespace {
// The table is built on first use, so installing a factory does not depend on the order of static
// initialization.
std::map<std::string, SceneFlow::Factory>& factories() {
    static std::map<std::string, SceneFlow::Factory> all;
    return all;
}
}  // namespace

void SceneFlow::setFactory(const std::string& name, Factory factory) {
    if (factory)
        factories()[name] = std::move(factory);
    else
        factories().erase(name);
}

bool SceneFlow::has(const std::string& name) {
    return factories().count(name) != 0;
}

engine::Ptr<engine::Scene> SceneFlow::make(const std::string& name) {
    auto found = factories().find(name);
    if (found == factories().end()) return nullptr;
    return found->second();
}

bool SceneFlow::replaceWith(const std::string& name) {
    return replaceWith(name, nullptr);
}

bool SceneFlow::replaceWith(
    const std::string& name,
    const std::function<engine::Ptr<engine::Scene>(engine::Ptr<engine::Scene>)>& wrap) {
    engine::Ptr<engine::Scene> scene = make(name);
    if (scene && wrap) scene = wrap(scene);
    // One test covers an unknown name, a factory that returned null and a wrap that returned null.
    if (!scene) {
        engine::log("no %s scene to open", name.c_str());
        return false;
    }
    engine::Director::shared().replaceScene(scene);
    return true;
}

std::vector<std::string> SceneFlow::names() {
    std::vector<std::string> out;
    for (const auto& entry : factories()) out.push_back(entry.first);
    return out;
}
