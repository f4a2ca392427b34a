#include "desktop/app/DesktopGame.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/Common.h"
#include "app/GameApplication.h"
#include "app/SceneFlow.h"
#include "battle/BattleLauncher.h"
#include "boot/CoreStart.h"
#include "desktop/app/Demo.h"
#include "desktop/app/ExitSignals.h"
#include "desktop/app/Files.h"
#include "desktop/app/FrameLoop.h"
#include "desktop/app/Recorder.h"
#include "desktop/app/SceneQuery.h"
#include "desktop/app/ScreenRegistry.h"
#include "desktop/app/ScriptDriver.h"
#include "desktop/cli/FirstPictures.h"
#include "desktop/cli/RecordHeader.h"
#include "desktop/languages/LanguageScreen.h"
#include "desktop/platform/DesktopPlatform.h"
#include "desktop/sample/SampleScene.h"
#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Saturate.h"
#include "engine/net/HttpClient.h"
#include "engine/nodes/EditBox.h"
#include "engine/render/MessageBox.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlMemory.h"
#include "engine/scene/Director.h"
#include "engine/services/AtomicFile.h"
#include "engine/services/FileUtils.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"
#include "nubrix/NubrixEvent.h"
#include "nubrix/SdkInfoLayer.h"
#include "nubrix/ServiceUrls.h"
#include "nubrix/SplashMenu.h"
#include "scenes/GameScenes.h"
#include "state/MXGameConfig.h"

namespace desktop {

namespace {

std::string executableDirectory() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, std::size_t(n));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int64_t OffsetClock::now() const {
    return int64_t(std::time(nullptr)) + int64_t(offset_);
}

double OffsetClock::preciseNow() const {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return double(tv.tv_sec) + tv.tv_usec / 1000000.0 + offset_;
}

DesktopGame::DesktopGame() = default;

DesktopGame::~DesktopGame() {
    engine::NotificationCenter::shared().removeAllObservers(this);
    engine::Director::shared().setDrawHook(nullptr);
    engine::setMessageBoxWindow(nullptr);
    core_.reset();
    if (TTF_WasInit()) TTF_Quit();
    SDL_Quit();
}

bool DesktopGame::start(const Options& options) {
    options_ = options;
    // Before SDL starts, so that SDL keeps its own handlers for these signals out.
    installExitSignals();
    if (!options_.headless && !hasDisplay()) {
        std::fprintf(stderr, "zilvo: no display found; running the demo headless\n");
        options_.headless = true;
        options_.demo = true;
    }
    // Before SDL allocates anything: its large blocks (pictures) come as huge pages where they can.
    engine::installSdlMemoryFunctions();
    if (options_.headless) {
        // Headless never opens a device: SDL's dummy audio output, and no video subsystem at all.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    if (SDL_Init(options_.headless ? 0 : SDL_INIT_VIDEO) != 0) {
        if (options_.headless) {
            std::fprintf(stderr, "zilvo: SDL does not start: %s\n", SDL_GetError());
            return false;
        }
        std::fprintf(stderr, "zilvo: no video (%s); running the demo headless\n", SDL_GetError());
        options_.headless = true;
        options_.demo = true;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // The data directory holds the settings store, the writable folder and the host stand-ins' files.
    std::string resources =
        options_.resources.empty() ? executableDirectory() + "/resources" : options_.resources;
    std::string dataDir = options_.dataDir.empty() ? defaultDataDir() : options_.dataDir;
    dataDir_ = dataDir;
    if (!engine::makeFolders(dataDir)) {
        std::fprintf(stderr, "zilvo: cannot create the data directory %s\n", dataDir.c_str());
        return false;
    }

    // A recorded session replays with the seed and clock it was recorded with, unless the command line
    // names others; a recording fixes both, so that its replay can take them.
    // Only a regular file is looked into: a pipe's lines are read once, by the driver.
    struct stat scriptStat;
    if (!options_.script.empty() && ::stat(options_.script.c_str(), &scriptStat) == 0 &&
        S_ISREG(scriptStat.st_mode)) {
        std::string content, reason;
        RecordHeader header;
        if (readInputFile(options_.script, 64u << 20, &content, &reason) &&
            findRecordHeader(content, &header)) {
            if (!options_.hasSeed) options_.seed = header.seed;
            if (!options_.hasClock) options_.clock = header.clock;
            options_.hasSeed = options_.hasClock = true;
        }
    }
    if (!options_.record.empty()) {
        if (!options_.hasSeed) options_.seed = long(std::time(nullptr));
        if (!options_.hasClock) options_.clock = int64_t(std::time(nullptr));
        options_.hasSeed = options_.hasClock = true;
    }

    // Time and chance.
    if (options_.hasClock) {
        manualClock_ = std::make_shared<engine::ManualClock>(options_.clock);
        engine::Clock::install(manualClock_);
    } else if (!options_.script.empty() || options_.demo) {
        offsetClock_ = std::make_shared<OffsetClock>();
        engine::Clock::install(offsetClock_);
    }
    srand48(options_.hasSeed ? options_.seed : long(std::time(nullptr)));

    // The host stand-in, the desktop market and the video plug-in, all configured from the host file.
    installDesktopPlatform(dataDir, options_.hostConfig, !options_.headless);
    // The publisher's services: all on one host, and its private CA trusted beside the system's.
    if (!options_.services.empty() && !Nubrix::ServiceUrls::setHost(options_.services)) return false;
    if (!options_.caFile.empty() && !engine::HttpClient::shared().setExtraCaFile(options_.caFile)) {
        std::fprintf(stderr, "zilvo: --ca %s holds no readable CA certificate\n", options_.caFile.c_str());
        return false;
    }

    // The core's own start-up, on an offscreen frame headless or a window: paths, settings, audio, drawing,
    // the frame, the screens and the application's launch.
    boot::CoreSettings settings;
    settings.resources = resources;
    settings.writablePath = dataDir + "/writable";
    settings.settingsPath = dataDir + "/settings.plist";
    settings.width = options_.width;
    settings.height = options_.height;
    settings.maxTextureSize = options_.maxTexture;
    settings.showsSplash = options_.start.empty();
    settings.firstScreen = options_.start;
    settings.drawsEveryFrame = !options_.headless;
    const bool headless = options_.headless;
    auto makeTarget = [headless](int w, int h) -> std::unique_ptr<engine::RenderTarget> {
        if (headless) return engine::OffscreenTarget::create(w, h);
        auto window = engine::WindowTarget::create("Zilvo Attack", w, h);
        if (window) engine::setMessageBoxWindow(window->window());
        return window;
    };
    std::string error;
    core_ = boot::Core::start(settings, makeTarget, &error);
    if (!core_) {
        std::fprintf(stderr, "zilvo: %s\n", error.c_str());
        return false;
    }
    application_ = core_->application();
    target_ = core_->target();
    renderer_ = core_->renderer();
    if (!options_.headless) engine::Director::shared().setDrawHook([this](engine::Scene*) { draw(); });
    if (!options_.record.empty() && !startRecording()) return false;

    // Screens by name for --start: the engine's and the desktop's own, then every screen the game installs.
    registerScreen("sample", [] { return SampleLayer::scene(); });
    registerScreen("languages", [] { return LanguageScreen::scene(); });
    registerScreen("splash", [] { return Nubrix::SplashMenu::scene(); });
    for (const std::string& name : SceneFlow::names())
        registerScreen(name, [name] { return SceneFlow::make(name); });
    // `--start battle` opens a battle as the prepare scene's start button would, with every item in stock
    // chosen and spent.
    registerScreen("battle", [] { return BattleLauncher::startBattle(); });
    registerScreen("sdkinfo", [] { return Nubrix::SdkInfoLayer::scene(); });
    // The promotion layer shows over the screen that opened it (over the title when it is the first), as
    // on a phone, so that closing itself leaves that screen, never an empty scene.
    registerOverlay("promotion", SceneFlow::kMenu, [] { return Nubrix::NubrixEvent::create(); });
    // Whoever shows the promotion layer removes it when it closes.
    engine::NotificationCenter::shared().addObserver(
        this, Nubrix::NubrixEvent::kCloseNotification, [](engine::Ref*) {
            engine::Scene* scene = currentScene();
            if (!scene) return;
            for (const engine::Ptr<engine::Node>& child :
                 std::vector<engine::Ptr<engine::Node>>(scene->getChildren()))
                if (dynamic_cast<Nubrix::NubrixEvent*>(child.get())) child->removeFromParent();
        });
    // The splash's end is what start-up waits for; say in the log when it comes.
    engine::NotificationCenter::shared().addObserver(
        this, Nubrix::SplashMenu::kEndNotification, [this](engine::Ref*) {
            engine::log("%s at %.2f s", Nubrix::SplashMenu::kEndNotification, frameEndTime_);
        });
    return true;
}

bool DesktopGame::runFirstScreen(const std::string& name, std::string* error) {
    return openScreen(name, error);
}

void DesktopGame::describeRun(RecordHeader* header) const {
    header->seed = options_.seed;
    header->clock = options_.clock;
    header->width = options_.width;
    header->height = options_.height;
    header->resources = resourceSetName();
    header->language = MXGameConfig::getCurrentLanguage();
}

bool DesktopGame::startRecording() {
    RecordHeader header;
    describeRun(&header);
    recorder_.reset(new Recorder());
    std::string error;
    if (!recorder_->open(options_.record, header, &error)) {
        std::fprintf(stderr, "zilvo: cannot record into %s: %s\n", options_.record.c_str(), error.c_str());
        recorder_.reset();
        return false;
    }
    Recorder* recorder = recorder_.get();
    engine::Director::shared().setInputObserver(
        [recorder](engine::Director::InputKind kind, int, const engine::Vec2& point) {
            recorder->input(kind, point);
        });
    return true;
}

std::string DesktopGame::resourceSetName() const {
    const engine::Director& director = engine::Director::shared();
    return Common::resourceSetFor(director.getFrameSize(), director.getMaxTextureSize()).directory;
}

void DesktopGame::recordLine(const std::string& line) {
    if (recorder_) recorder_->line(line);
}

void DesktopGame::typeText(const std::string& text) {
    engine::EditBox* box = engine::EditBox::focused();
    if (!box) return;
    recordLine("type " + text);
    box->insertText(text);
}

void DesktopGame::deleteBackward() {
    engine::EditBox* box = engine::EditBox::focused();
    if (!box) return;
    recordLine("key backspace");
    box->deleteBackward();
}

void DesktopGame::pressReturn() {
    engine::EditBox* box = engine::EditBox::focused();
    if (!box) return;
    recordLine("key return");
    box->returnPressed();
}

void DesktopGame::frame(double dt) {
    frameEndTime_ = gameTime_ + dt;
    const std::size_t drained = engine::MainQueue::drainedTotal();
    engine::Director::shared().step(float(dt));
    if (recorder_) recorder_->frameStepped(engine::MainQueue::drainedTotal() != drained);
    if (manualClock_) manualClock_->advance(dt);
    gameTime_ += dt;
}

long DesktopGame::framesIn(double seconds) {
    return engine::saturate<long>(std::ceil(seconds / kFrame - 1e-6));
}

void DesktopGame::advance(double seconds) {
    // Whole frames; the small tolerance keeps "wait 0.5" at exactly 30 frames despite rounding.
    // Saturated: a number of seconds too large for a frame count ("wait 1e300") runs until the end is
    // requested instead of overflowing the conversion.
    const long frames = framesIn(seconds);
    for (long i = 0; i < frames && !stopRequested(); ++i) frame(kFrame);
}

void DesktopGame::draw() {
    renderer_->draw(engine::Director::shared().getRunningScene());
    target_->present();
}

bool DesktopGame::stopRequested() const {
    return exitSignal() != 0 || engine::Director::shared().isEndRequested();
}

bool DesktopGame::screenshot(const std::string& path, std::string* error) {
    if (!makeParentFolders(path, error)) return false;
    renderer_->draw(engine::Director::shared().getRunningScene());
    return target_->saveScreenshot(path, error);
}

void DesktopGame::enterBackground() {
    recordLine("background");
    engine::Director::shared().getTouchDispatcher().cancelAllTouches();
    if (application_) application_->enterBackground();
}

void DesktopGame::enterForeground() {
    recordLine("foreground");
    if (application_) application_->enterForeground();
}

void DesktopGame::moveClock(double seconds) {
    char line[64];
    std::snprintf(line, sizeof line, "clock +%.17g", seconds);
    recordLine(line);
    if (manualClock_)
        manualClock_->advance(seconds);
    else if (offsetClock_)
        offsetClock_->advance(seconds);
}

int DesktopGame::run() {
    std::string error;
    int status = 0;
    // Without --start the splash that the application put up at launch is the first screen.
    if (!options_.start.empty() && !runFirstScreen(options_.start, &error)) {
        std::fprintf(stderr, "zilvo: %s\n", error.c_str());
        status = 2;
    } else if (!options_.script.empty()) {
        status = runScript(*this, options_.script);
    } else if (options_.demo) {
        status = runDemo(*this);
    } else if (options_.headless) {
        advance(options_.seconds > 0 ? options_.seconds : 10);
    } else {
        status = runWindow();
    }
    return finish(status);
}

int DesktopGame::finish(int status) {
    if (recorder_) {
        // The last frame, as the game stands at the end, beside the script.
        std::string reason;
        const std::string picture = options_.record + ".png";
        if (!screenshot(picture, &reason)) {
            std::fprintf(stderr, "zilvo: the recording's last frame %s: %s\n", picture.c_str(),
                         reason.c_str());
            if (status == 0) status = 1;
        }
        engine::Director::shared().setInputObserver(nullptr);
        if (!recorder_->finish()) {
            std::fprintf(stderr, "zilvo: the recording %s was not written in full\n",
                         options_.record.c_str());
            if (status == 0) status = 1;
        }
        engine::log("zilvo: recorded %.1f s of game time in %s (%ld bytes)", gameTime_,
                    options_.record.c_str(), recorder_->bytesWritten());
        recorder_.reset();
    }
    // Writes made after the last frame (a script's last `setting`, say) are flushed only here.
    engine::SettingsStore& store = engine::SettingsStore::shared();
    if (!store.flush()) {
        std::fprintf(stderr, "zilvo: the settings could not be saved to %s\n", store.path().c_str());
        if (status == 0) status = 1;
    }
    rememberFirstPictures();
    if (int signal = exitSignal()) {
        engine::log("zilvo: ended by signal %d", signal);
        return exitStatusForSignal(signal);
    }
    return status;
}

void DesktopGame::rememberFirstPictures() {
    if (options_.start.empty() || dataDir_.empty()) return;
    // What the first screen would decode ahead now, as the settings stand at the end (a day's reward given
    // today leaves out the daily alert's pictures): the next launch's likeliest first pictures.
    std::vector<std::string> paths;
    for (const std::string& name : GameScenes::picturesShownFirst(options_.start)) {
        const std::string path = engine::FileUtils::shared().fullPathForFilename(name);
        if (!path.empty()) paths.push_back(path);
    }
    const std::string file = firstPicturesFile(dataDir_);
    if (paths.empty()) {
        ::unlink(file.c_str());
        return;
    }
    const std::string text = firstPicturesText(options_.start, paths);
    std::string old, reason;
    if (readFirstPicturesNote(file, &old) && old == text) return;
    // A hint, checked when it is read: replaced whole by a rename, without the sync a setting gets.
    const std::string scratch = engine::clearScratchName(file + ".new", reason);
    if (scratch.empty() || !engine::writeWholeFile(scratch, text, reason) ||
        ::rename(scratch.c_str(), file.c_str()) != 0) {
        engine::log("zilvo: the first screen's pictures were not noted in %s", file.c_str());
        ::unlink(scratch.c_str());
    }
}

void DesktopGame::handleEvents(bool* quit) {
    engine::Director& director = engine::Director::shared();
    // A held mouse sends many moves between two frames: the game sees the last of them, before anything
    // else that comes after it.
    bool movePending = false;
    engine::Vec2 moveTo;
    auto deliverMove = [&] {
        if (movePending) director.dispatchTouchMoved(0, moveTo);
        movePending = false;
    };
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type != SDL_MOUSEMOTION) deliverMove();
        switch (event.type) {
            case SDL_QUIT:
                *quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    // The frame keeps its size (the screen stays as it was laid out); only the letterbox
                    // around it changes, so the picture is shown again.
                    if (presenter_) presenter_->invalidate();
                } else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                           event.window.event == SDL_WINDOWEVENT_HIDDEN) {
                    enterBackground();
                } else if (event.window.event == SDL_WINDOWEVENT_RESTORED ||
                           event.window.event == SDL_WINDOWEVENT_SHOWN) {
                    // The application ignores a return while it is already in the foreground.
                    enterForeground();
                    if (presenter_) presenter_->invalidate();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION: {
                // Window coordinates through the letterbox to frame pixels, then to design points.
                auto* window = static_cast<engine::WindowTarget*>(target_);
                const int mx = event.type == SDL_MOUSEMOTION ? event.motion.x : event.button.x;
                const int my = event.type == SDL_MOUSEMOTION ? event.motion.y : event.button.y;
                float fx = 0, fy = 0;
                if (!window->windowToFrame(float(mx), float(my), &fx, &fy)) break;
                int fw = 0, fh = 0;
                target_->pixelSize(&fw, &fh);
                const bool inFrame = fx >= 0 && fy >= 0 && fx < float(fw) && fy < float(fh);
                // A touch that leaves the frame stays on its edge; one cannot begin on a bar.
                fx = std::min(std::max(fx, 0.0f), float(fw));
                fy = std::min(std::max(fy, 0.0f), float(fh));
                const engine::Vec2 point = director.convertFrameToDesign(engine::Vec2(fx, fy));
                // Delivered at once, between frames, as a script delivers its lines: a recording of the
                // window replays the same. A release moves the touch to where it ends, as `up` does.
                if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
                    if (!inFrame) break;
                    touching_ = true;
                    director.dispatchTouchBegan(0, point);
                } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
                    if (!touching_) break;
                    touching_ = false;
                    director.dispatchTouchMoved(0, point);
                    director.dispatchTouchEnded(0, point);
                } else if (event.type == SDL_MOUSEMOTION && touching_) {
                    movePending = true;
                    moveTo = point;
                }
                break;
            }
            case SDL_KEYDOWN: {
                engine::EditBox* box = engine::EditBox::focused();
                SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_ESCAPE || (key == SDLK_BACKSPACE && !box))
                    director.dispatchKeyBack();
                else if (key == SDLK_BACKSPACE)
                    deleteBackward();
                else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
                    pressReturn();
                break;
            }
            case SDL_TEXTINPUT:
                typeText(event.text.text);
                break;
            default:
                break;
        }
    }
    deliverMove();
}

int DesktopGame::runWindow() {
    engine::Director& director = engine::Director::shared();
    // The loop below draws; the director's hook would draw every step.
    director.setDrawHook(nullptr);
    FramePresenter presenter(*renderer_, *target_);
    presenter_ = &presenter;
    // The first frame applies the first screen before any input, as the script driver's does, so that a
    // recording of the window lines up with its replay.
    frame(kFrame);
    presenter.show(director.getRunningScene());
    FrameClock clock(kFrame);
    // Six steps (0.1 s) at most per round: a stall must not become a burst of game time.
    constexpr int kMaxStepsPerRound = 6;
    bool quit = false;
    const double limit = options_.seconds;
    while (!quit && !stopRequested()) {
        handleEvents(&quit);
        if (quit || stopRequested()) break;
        bool wantText = engine::EditBox::focused() != nullptr;
        if (wantText != textInputOn_) {
            wantText ? SDL_StartTextInput() : SDL_StopTextInput();
            textInputOn_ = wantText;
        }
        if (!director.isAnimating()) {
            // In the background: nothing steps or draws; wake for the next event (a restore) or a signal.
            SDL_WaitEventTimeout(nullptr, 100);
            clock.restart();
            continue;
        }
        const int steps = clock.stepsDue(kMaxStepsPerRound);
        for (int i = 0; i < steps && !stopRequested() && director.isAnimating(); ++i) frame(kFrame);
        if (steps > 0) presenter.show(director.getRunningScene());
        if (limit > 0 && gameTime_ >= limit) break;
        clock.sleepUntilNextStep();
    }
    engine::log("window: %lu frames drawn (%lu of them in part), %lu unchanged frames not drawn again",
                presenter.framesDrawn(), presenter.framesDrawnInPart(), presenter.framesSkipped());
    presenter_ = nullptr;
    return 0;
}

}  // namespace desktop
