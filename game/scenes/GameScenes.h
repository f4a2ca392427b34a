// GameScenes: installs every menu screen's scene factory in SceneFlow under its `--start` name, and the
// battle's exits towards the prepare scene. The host calls it once, before the application launches.
#pragma once

#include <string>
#include <vector>

class GameScenes {
  public:
    static void registerAll();
    // The picture files that the first frame of the screen of this `--start` name shows, as far as they
    // are known before it is made (none for the screens that do not say).
    static std::vector<std::string> picturesShownFirst(const std::string& screen);
};
