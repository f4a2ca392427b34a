// SceneFlow: how the game's screens reach one another by name, so that a screen can open another whose code
// it does not link (the title opens the prepare scene, the battle's exits the prepare scene, the settings
// the title) and `--start NAME` can open any of them.
//
// Each screen installs its scene factory under its name once, at start-up (GameScenes::registerAll); the
// names are the `--start` names. Opening a name that has no factory, or whose factory builds nothing, logs
// "no <name> scene to open" and leaves the running scene as it is.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

class SceneFlow {
  public:
    using Factory = std::function<engine::Ptr<engine::Scene>()>;

    static constexpr const char* kMenu = "menu";
    static constexpr const char* kPrepare = "prepare";
    static constexpr const char* kInfo = "info";
    static constexpr const char* kShop = "shop";
    static constexpr const char* kLeaderboard = "leaderboard";
    static constexpr const char* kCollection = "collection";
    static constexpr const char* kSettings = "settings";
    static constexpr const char* kHelp = "help";

    // Installing a name again replaces its factory; an empty factory removes it.
    static void setFactory(const std::string& name, Factory factory);
    static bool has(const std::string& name);
    // A new scene for name, or null.
    static engine::Ptr<engine::Scene> make(const std::string& name);
    // Replaces the running scene by a new one for name, without a transition; false (and the log line)
    // when there is none.
    static bool replaceWith(const std::string& name);
    // As replaceWith, the new scene wrapped by wrap (a transition); wrap gets a non-null scene.
    static bool replaceWith(
        const std::string& name,
        const std::function<engine::Ptr<engine::Scene>(engine::Ptr<engine::Scene>)>& wrap);
    // The installed names, sorted.
    static std::vector<std::string> names();
};
