// Replacing one menu screen by another: the wall time of building a screen's scene, replacing the running
// scene with it and stepping the one frame that enters it, for each menu screen, against the 16.7 ms of a
// frame at 60 Hz, and beside the same replacement with a scene that holds nothing (the baseline of the
// director's own work). A second table adds drawing that first picture with the software renderer the
// headless game uses, with a later frame of the prepare scene beside it, so that what the replacement costs
// can be told from what drawing the screen costs on every frame. The album's page change is timed the same
// way. Each figure is the median of many replacements after a warm-up (atlases, tables and fonts are loaded
// once and kept, as in the game).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SceneFlow.h"
#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SettingsStore.h"
#include "host/RecordingHost.h"
#include "scenes/CollectionScene.h"
#include "scenes/GameScenes.h"
#include "state/MXGameConfig.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameMs = 1000.0 / 60.0;

double medianMs(int times, const std::function<void()>& once) {
    for (int i = 0; i < 5; ++i) once();  // warm-up
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        const auto start = Clock::now();
        once();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

engine::Renderer* renderer = nullptr;  // set: each replacement also draws its first picture

void replaceAndEnter(engine::Ptr<engine::Scene> scene) {
    engine::Director& director = engine::Director::shared();
    director.replaceScene(scene);
    director.step(1.0f / 60);
    if (renderer) renderer->draw(director.getRunningScene());
}

// One table: each replacement built and entered, and drawn too while `renderer` is set.
bool report(const char* title) {
    engine::Director& director = engine::Director::shared();
    const int times = 60;
    const double empty = medianMs(times, [] { replaceAndEnter(engine::Scene::create()); });
    std::printf("%-28s %10s %12s %14s\n", title, "median ms", "of a frame", "x empty scene");
    std::printf("%-28s %10.3f %11.1f%% %14.1f\n", "an empty scene", empty, 100 * empty / kFrameMs, 1.0);
    for (const char* name :
         {SceneFlow::kPrepare, SceneFlow::kShop, SceneFlow::kInfo, SceneFlow::kCollection,
          SceneFlow::kLeaderboard, SceneFlow::kSettings, SceneFlow::kHelp, SceneFlow::kMenu}) {
        replaceAndEnter(SceneFlow::make(name));
        engine::Scene* built = director.getRunningScene();
        if (!built || built->getChildren().empty()) {
            std::fprintf(stderr, "menu_scene_bench: no %s screen was built\n", name);
            return false;
        }
        const double ms = medianMs(times, [name] { replaceAndEnter(SceneFlow::make(name)); });
        std::printf("%-28s %10.3f %11.1f%% %14.1f\n", name, ms, 100 * ms / kFrameMs, ms / empty);
    }
    // A frame of the prepare scene once it is shown, for what the picture alone costs.
    replaceAndEnter(SceneFlow::make(SceneFlow::kPrepare));
    const double shown = medianMs(times, [&director] {
        director.step(1.0f / 60);
        if (renderer) renderer->draw(director.getRunningScene());
    });
    std::printf("%-28s %10.3f %11.1f%% %14.1f\n", "(prepare, a later frame)", shown, 100 * shown / kFrameMs,
                shown / empty);
    // Prepare to shop to prepare, as a player goes to the shop and back.
    const double roundTrip = medianMs(times, [] {
        replaceAndEnter(SceneFlow::make(SceneFlow::kShop));
        replaceAndEnter(SceneFlow::make(SceneFlow::kPrepare));
    });
    std::printf("%-28s %10.3f %11.1f%% %14.1f\n", "prepare > shop > prepare", roundTrip,
                100 * roundTrip / kFrameMs, roundTrip / empty);
    // The album's two pages, turned back and forth on one album.
    replaceAndEnter(SceneFlow::make(SceneFlow::kCollection));
    CollectionScene* album = nullptr;
    for (const auto& child : director.getRunningScene()->getChildren())
        if (auto* found = dynamic_cast<CollectionScene*>(child.get())) album = found;
    if (album) {
        int page = 0;
        const double turn = medianMs(times, [&] {
            page = 1 - page;
            album->showCollectionLayer(page);
            director.step(1.0f / 60);
            if (renderer) renderer->draw(director.getRunningScene());
        });
        std::printf("%-28s %10.3f %11.1f%% %14.1f\n", "album page turned", turn, 100 * turn / kFrameMs,
                    turn / empty);
    }
    return true;
}

}  // namespace

int main() {
    const std::string resources = ZILVO_BINARY_DIR "/resources";
    if (access((resources + "/1024/ingame.plist").c_str(), R_OK) != 0) {
        std::fprintf(stderr, "menu_scene_bench: build the resources first\n");
        return 1;
    }
    engine::FileUtils::shared().setResourceRoot(resources);
    engine::FileUtils::shared().setSearchPaths({"1024", ""});
    char pattern[] = "/tmp/zilvo-menu-bench-XXXXXX";
    const std::string directory = mkdtemp(pattern);
    engine::SettingsStore::shared().open(directory + "/settings.plist");
    host::install(std::make_shared<host::RecordingHost>());
    engine::setLogToStderr(false);
    engine::setLogSink([](const std::string&) {});
    if (!GameData::sharedGameData()) return 1;
    MXGameConfig::loadTextTable();
    engine::Director& director = engine::Director::shared();
    director.setFrameSize(1024, 800);
    director.setDesignResolutionSize(1024, 800, engine::ResolutionPolicy::ExactFit);
    GameScenes::registerAll();
    director.runWithScene(engine::Scene::create());
    director.step(0);

    // Building and entering alone, then with the first picture drawn by the software renderer the headless
    // game uses.
    bool ok = report("replacing with (built)");
    std::unique_ptr<engine::OffscreenTarget> target = engine::OffscreenTarget::create(1024, 800);
    std::unique_ptr<engine::Renderer> drawing;
    if (ok && target) {
        drawing.reset(new engine::Renderer(target->renderer()));
        renderer = drawing.get();
        std::printf("\n");
        ok = report("replacing with (and drawn)");
        renderer = nullptr;
    }
    const std::string cleanup = "rm -rf '" + directory + "'";
    if (std::system(cleanup.c_str()) != 0) std::perror("rm");
    return ok ? 0 : 1;
}
