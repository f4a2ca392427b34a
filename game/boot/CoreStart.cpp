#include "boot/CoreStart.h"

#include <sys/stat.h>

#include "app/Common.h"
#include "app/GameApplication.h"
#include "app/SceneFlow.h"
#include "battle/BattleLauncher.h"
#include "battle/MXBattleExits.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/ModuleAudioEngine.h"
#include "engine/core/Modules.h"
#include "engine/net/HttpClient.h"
#include "engine/nodes/FontMetrics.h"
#include "engine/nodes/TextureCache.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/TtfText.h"
#include "engine/scene/Director.h"
#include "engine/services/AtomicFile.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SettingsStore.h"
#include "scenes/GameScenes.h"

namespace boot {

namespace {

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parentFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::unique_ptr<Core> Core::start(const CoreSettings& settings, const TargetMaker& makeTarget,
                                  std::string* error) {
    // 1. Checks, before anything the host or the game can see changes.
    if (!isFolder(settings.resources)) {
        *error = "the resources folder " + settings.resources + " does not exist";
        return nullptr;
    }
    if (!engine::makeFolders(parentFolder(settings.settingsPath))) {
        *error = "cannot create the folder of " + settings.settingsPath;
        return nullptr;
    }
    std::unique_ptr<Core> core(new Core());
    core->settings_ = settings;
    core->makeTarget_ = makeTarget;
    core->target_ = makeTarget ? makeTarget(settings.width, settings.height) : nullptr;
    if (!core->target_) {
        *error = "nothing to draw into";
        return nullptr;
    }
    core->renderer_.reset(new engine::Renderer(core->target_->renderer(), settings.maxTextureSize));
    if (auto* offscreen = dynamic_cast<engine::OffscreenTarget*>(core->target_.get()))
        core->renderer_->setTargetSurface(offscreen->surface());
    int w = 0, h = 0;
    core->target_->pixelSize(&w, &h);
    const float maxTexture = float(core->renderer_->maxTextureSize());
    const Common::ResourceSet set = Common::resourceSetFor(engine::Size(float(w), float(h)), maxTexture);
    if (!isFolder(settings.resources + "/" + set.directory)) {
        *error = "the resources folder " + settings.resources + " holds no resource set (no \"" +
                 set.directory + "\" folder in it)";
        return nullptr;
    }

    // 2. Paths and the settings store.
    engine::FileUtils::shared().setResourceRoot(settings.resources);
    engine::FileUtils::shared().setWritablePath(settings.writablePath);
    engine::SettingsStore::shared().open(settings.settingsPath);
    // The launch chooses the same set again (Common::chooseResourceSet); set here, the first screen's
    // pictures are found now. Their decode is most of the way to the first frame: begun on workers here, it
    // runs beside the audio, fonts, the launch and the scene's build instead of after them.
    engine::FileUtils::shared().setSearchPaths({set.directory, ""});
    if (!settings.firstScreen.empty())
        engine::TextureCache::shared().decodeAhead(GameScenes::picturesShownFirst(settings.firstScreen));

    // 3. Audio: its module loads once the first frame is drawn and comes up a few frames later (the game
    // runs silent when it cannot). The HTTP module loads after that frame too, in the background: the
    // leaderboard, the shop's codes and the analytics use it at any time, and its libraries (the TLS stack
    // above all, some 2.4 MB) are better mapped now than in the middle of a session.
    engine::modules::holdUntilFirstFrame();
    engine::AudioEngine::install(engine::ModuleAudioEngine::create());
    engine::HttpClient::shared().loadInBackground();

    // 4. Drawing: the target and renderer are made above; labels measure with the fonts they draw with.
    engine::FontMetrics::install(std::make_shared<engine::TtfFontMetrics>());

    // 5. What a phone's host hands the application: the frame it draws into and the driver's texture limit.
    engine::Director& director = engine::Director::shared();
    director.setFrameSize(float(w), float(h));
    director.setMaxTextureSize(maxTexture);

    // 6. The screens. Without a prepare scene (a build without the menus) the battle's exits start the next.
    GameScenes::registerAll();
    if (!SceneFlow::has(SceneFlow::kPrepare)) {
        SceneFlow::setFactory(SceneFlow::kPrepare, [] { return BattleLauncher::startBattle(); });
        MXBattleExits::setPrepareScene([] { return BattleLauncher::startBattle(); });
    }

    // 7. The game's own start-up: store, design resolution, resource set, words, services, splash, sound.
    core->application_ = engine::makeRef<GameApplication>();
    core->application_->setShowsSplash(settings.showsSplash);
    if (settings.showsSplash && settings.drawsEveryFrame)
        core->application_->setPicturesAfterSplash(GameScenes::picturesShownFirst(SceneFlow::kMenu));
    if (!core->application_->launch()) {
        *error = "the game did not launch";
        return nullptr;
    }
    return core;
}

Core::~Core() {
    renderer_.reset();
    target_.reset();
    engine::FontLibrary::shared().clear();
    engine::AudioEngine::install(nullptr);
}

void Core::setFrameSize(int width, int height) {
    engine::Director& director = engine::Director::shared();
    director.setFrameSize(float(width), float(height));
    director.setDesignResolutionSize(float(Common::designWidth), float(Common::designHeight),
                                     engine::ResolutionPolicy::FixedWidth);
}

void Core::dropDrawing() {
    renderer_.reset();
    target_.reset();
}

bool Core::remakeDrawing(int width, int height) {
    std::unique_ptr<engine::RenderTarget> target = makeTarget_ ? makeTarget_(width, height) : nullptr;
    if (!target) return false;
    // The old renderer's pictures die with it, before its target does.
    renderer_.reset();
    target_ = std::move(target);
    renderer_.reset(new engine::Renderer(target_->renderer(), settings_.maxTextureSize));
    int w = 0, h = 0;
    target_->pixelSize(&w, &h);
    setFrameSize(w, h);
    return true;
}

}  // namespace boot
