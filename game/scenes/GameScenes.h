// GameScenes: installs every menu screen's scene factory in SceneFlow under its `--start` name, and the
// battle's exits towards the prepare scene. The host calls it once, before the application launches.
#pragma once

class GameScenes {
  public:
    static void registerAll();
};
