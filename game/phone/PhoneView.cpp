/*
 * Runs the game core inside a host application that owns the window, the keyboard and the frame
 * timing. The host calls in for the surface, frames, input and pauses, and most calls first pass
 * allowed(), which checks thread, state and pause. surfaceCreated() must succeed before frames or
 * input are taken; surfaceLost() and surfaceRecreated() then swap the drawing side while the core
 * lives on, and destroy() ends it for good. Each frame or input ends in afterInput(), which passes
 * the game's wish to quit on to the host.
 */
#include "phone/PhoneView.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/GameApplication.h"
#include "boot/CoreStart.h"
#include "engine/core/Log.h"
#include "engine/nodes/EditBox.h"
#include "engine/render/MessageBox.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/NodeClass.h"
#include "engine/services/Clock.h"
#include "engine/services/SettingsStore.h"
#include "phone/ViewHost.h"

namespace phone {

namespace {

// The phrases complete a log line after the call's name, as in "frame while the surface is lost;
// ignored".
const char* stateName(PhoneView::State state) {
    switch (state) {
        case PhoneView::State::NoSurface:
            return "before the surface was created";
        case PhoneView::State::Running:
            return "while the surface is there";
        case PhoneView::State::SurfaceLost:
            return "while the surface is lost";
        case PhoneView::State::Destroyed:
            return "after destroy";
    }
    return "";
}

// The host's focus and alert hooks while the core runs.
void installHostHooks() {
    engine::EditBox::setFocusListener([](engine::EditBox* focused) {
        if (focused)
            showKeyboard();
        else
            hideKeyboard();
    });
    engine::setMessageBoxPresenter(
        [](const std::string& title, const std::string& text) { return showMessage(title, text); });
}

// Undoes installHostHooks(), so that neither a focus change nor an alert reaches the host once the
// core is being taken down.
void removeHostHooks() {
    engine::EditBox::setFocusListener(nullptr);
    engine::setMessageBoxPresenter(nullptr);
}

}  // namespace

PhoneView& PhoneView::shared() {
    static PhoneView* view = new PhoneView();  // lives with the process, like the library
    return *view;
}

// The flags name what the call tolerates: running and lost the states it may come in, whilePaused
// a pause. surfaceRecreated passes false, true, true, so it is taken only while the surface is
// lost, paused or not. Before the surface exists and after destroy() the answer is always false.
// The thread is compared first, because the state is read without a lock and belongs to the view's
// thread.
bool PhoneView::allowed(const char* call, bool running, bool lost, bool whilePaused) {
    if (threadKnown_ && std::this_thread::get_id() != thread_) {
        engine::log("phone view: %s called off the view's thread; ignored", call);
        return false;
    }
    const bool stateOk = (state_ == State::Running && running) || (state_ == State::SurfaceLost && lost);
    if (!stateOk) {
        engine::log("phone view: %s %s; ignored", call, stateName(state_));
        return false;
    }
    if (paused_ && !whilePaused) {
        engine::log("phone view: %s while paused; ignored", call);
        return false;
    }
    return true;
}

bool PhoneView::validSize(const char* call, int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        engine::log("phone view: %s with a size of %dx%d; a side must be 1 to %d pixels", call, width, height,
                    kMaxSide);
        return false;
    }
    return true;
}

// Leaves the state at NoSurface, so the host may call surfaceCreated() again after a failure.
void PhoneView::failStart(const std::string& reason) {
    engine::log("phone view: the core did not start: %s", reason.c_str());
    startFailed(reason);
}

bool PhoneView::surfaceCreated(int width, int height, const std::string& resources,
                               const std::string& writable, int maxTextureSize) {
    if (threadKnown_ && std::this_thread::get_id() != thread_) {
        engine::log("phone view: surfaceCreated called off the view's thread; ignored");
        return false;
    }
    if (state_ != State::NoSurface) {
        // The core that runs stays as it is: only this call is refused.
        engine::log("phone view: surfaceCreated %s%s; ignored", stateName(state_),
                    state_ == State::Destroyed ? "" : " (a second surface)");
        return false;
    }
    if (!validSize("surfaceCreated", width, height)) {
        failStart("a surface of " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
        return false;
    }
    if (resources.empty() || writable.empty()) {
        failStart("no resource or writable folder");
        return false;
    }
    if (maxTextureSize < 0) {
        engine::log("phone view: a maximum texture size of %d; using the renderer's own", maxTextureSize);
        maxTextureSize = 0;
    }
    // No video subsystem: the frame is the engine's own surface.
    if (SDL_Init(0) != 0) {
        failStart(std::string("SDL does not start: ") + SDL_GetError());
        return false;
    }
    boot::CoreSettings settings;
    settings.resources = resources;
    settings.writablePath = writable;
    settings.settingsPath = writable + "/settings.plist";
    settings.width = width;
    settings.height = height;
    settings.maxTextureSize = maxTextureSize;
    std::string error;
    // The core gets a way to make its target rather than a finished one, and owns what the
    // function returns.
    core_ = boot::Core::start(
        settings,
        [](int w, int h) {
            return std::unique_ptr<engine::RenderTarget>(engine::OffscreenTarget::create(w, h));
        },
        &error);
    if (!core_) {
        failStart(error);
        return false;
    }
    // Only a successful start binds the view to the calling thread; from here on the thread checks
    // refuse calls from any other.
    thread_ = std::this_thread::get_id();
    threadKnown_ = true;
    state_ = State::Running;
    installHostHooks();
    // The hook can hold a plain this because the view is never deleted. Its checks skip drawing
    // while there is no renderer.
    engine::Director::shared().setDrawHook([this](engine::Scene* scene) {
        if (core_ && core_->renderer()) core_->renderer()->draw(scene);
    });
    engine::log("phone view: running on a %dx%d surface", width, height);
    return true;
}

bool PhoneView::surfaceChanged(int width, int height) {
    if (!allowed("surfaceChanged", true, false, true) || !validSize("surfaceChanged", width, height))
        return false;
    int w = 0, h = 0;
    frameSize(&w, &h);
    // A repeated report of the same size costs nothing; the drawing side is remade only for a real
    // change.
    if (w == width && h == height) return true;
    if (!core_->remakeDrawing(width, height)) {
        engine::log("phone view: no %dx%d frame; the old one stays", width, height);
        return false;
    }
    return true;
}

bool PhoneView::frame(double elapsedSeconds) {
    if (!allowed("frame", true, false, false)) return false;
    if (!std::isfinite(elapsedSeconds) || elapsedSeconds < 0) {
        engine::log("phone view: frame of %g seconds; ignored", elapsedSeconds);
        return false;
    }
    // A stall (a debugger, a slow surface) must not become one giant step of game time.
    const double dt = elapsedSeconds > kMaxStep ? kMaxStep : elapsedSeconds;
    // The game steps before the manual clock advances, so code run in this step still reads the
    // time of the frame before. clock_ is set only by debugFixClock(), and it moves by the limited
    // step, in line with the game.
    engine::Director::shared().step(float(dt));
    if (clock_) clock_->advance(dt);
    afterInput();
    return true;
}

bool PhoneView::touches(TouchPhase phase, const TouchInput* points, int count) {
    if (!allowed("touches", true, false, false)) return false;
    if (!points || count < 1 || count > kMaxTouches) {
        engine::log("phone view: a touch event of %d fingers; 1 to %d are taken", count, kMaxTouches);
        return false;
    }
    engine::Director& director = engine::Director::shared();
    // The whole event is checked and converted before anything is dispatched, so one bad position
    // drops it entirely instead of delivering some of its fingers.
    std::vector<engine::TouchPoint> event;
    event.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) {
            engine::log("phone view: a touch at a position that is not a number; the event is ignored");
            return false;
        }
        // The host reports positions in frame pixels, while the nodes work in design coordinates.
        event.push_back(
            {points[i].id, director.convertFrameToDesign(engine::Vec2(points[i].x, points[i].y))});
    }
    engine::TouchDispatcher& dispatcher = director.getTouchDispatcher();
    switch (phase) {
        case TouchPhase::Began:
            dispatcher.touchesBegan(event);
            break;
        case TouchPhase::Moved:
            dispatcher.touchesMoved(event.data(), event.size());
            break;
        case TouchPhase::Ended:
            dispatcher.touchesEnded(event.data(), event.size());
            break;
        case TouchPhase::Cancelled:
            dispatcher.touchesCancelled(event.data(), event.size());
            break;
    }
    afterInput();
    return true;
}

bool PhoneView::backKey() {
    if (!allowed("backKey", true, false, false)) return false;
    engine::Director::shared().dispatchKeyBack();
    afterInput();
    return true;
}

bool PhoneView::insertText(const std::string& utf8) {
    if (!allowed("insertText", true, false, false)) return false;
    engine::EditBox* box = engine::EditBox::focused();
    if (!box) {
        engine::log("phone view: text inserted with no edit box focused; ignored");
        return false;
    }
    box->insertText(utf8);
    afterInput();
    return true;
}

bool PhoneView::deleteBackward() {
    if (!allowed("deleteBackward", true, false, false)) return false;
    // Without a focused box this returns false and logs nothing, unlike insertText(); returnKey()
    // does the same.
    engine::EditBox* box = engine::EditBox::focused();
    if (!box) return false;
    box->deleteBackward();
    afterInput();
    return true;
}

bool PhoneView::returnKey() {
    if (!allowed("returnKey", true, false, false)) return false;
    engine::EditBox* box = engine::EditBox::focused();
    if (!box) return false;
    box->returnPressed();
    afterInput();
    return true;
}

// Accepted with or without a surface, as the two events can come in either order. A second pause()
// returns true without sending the application to the background again.
bool PhoneView::pause() {
    if (!allowed("pause", true, true, true)) return false;
    if (paused_) return true;
    paused_ = true;
    // Touches are refused during a pause, so the lifting of a finger held now would never arrive;
    // cancelling ends those touches at once.
    engine::Director::shared().getTouchDispatcher().cancelAllTouches();
    if (core_->application()) core_->application()->enterBackground();
    return true;
}

bool PhoneView::resume() {
    if (!allowed("resume", true, true, true)) return false;
    if (!paused_) return true;
    paused_ = false;
    if (core_->application()) core_->application()->enterForeground();
    return true;
}

// Gives up only the drawing side; the core and the game's state stay. paused_ is left alone, so a
// view that was paused still needs resume() after its surface is back.
bool PhoneView::surfaceLost() {
    if (!allowed("surfaceLost", true, false, true)) return false;
    core_->dropDrawing();
    state_ = State::SurfaceLost;
    return true;
}

bool PhoneView::surfaceRecreated(int width, int height) {
    if (!allowed("surfaceRecreated", false, true, true) || !validSize("surfaceRecreated", width, height))
        return false;
    // On failure the state stays SurfaceLost, so the host can try again with another call.
    if (!core_->remakeDrawing(width, height)) {
        engine::log("phone view: no %dx%d frame for the recreated surface", width, height);
        return false;
    }
    state_ = State::Running;
    return true;
}

bool PhoneView::lowMemory() {
    if (!allowed("lowMemory", true, true, true)) return false;
    engine::Director::shared().purgeUnusedPictures();
    return true;
}

// Does its own checks instead of using allowed(), since it must also work before a surface exists
// and during a pause. A second call is refused.
bool PhoneView::destroy() {
    if (threadKnown_ && std::this_thread::get_id() != thread_) {
        engine::log("phone view: destroy called off the view's thread; ignored");
        return false;
    }
    if (state_ == State::Destroyed) {
        engine::log("phone view: destroy %s; ignored", stateName(state_));
        return false;
    }
    // Stays true when no core was started, as there is nothing to save then.
    bool saved = true;
    if (core_) {
        engine::SettingsStore& store = engine::SettingsStore::shared();
        // Settings are written while the core still exists, and the hooks go before core_.reset(),
        // so none of them can fire into a core that is gone. A failed save does not stop the
        // shutdown; it only shows in the return value.
        saved = store.flush();
        if (!saved) engine::log("phone view: the settings could not be saved to %s", store.path().c_str());
        engine::Director::shared().setDrawHook(nullptr);
        removeHostHooks();
        core_.reset();
    }
    state_ = State::Destroyed;
    return saved;
}

// Reports 0 by 0 when there is no core or no target.
void PhoneView::frameSize(int* width, int* height) const {
    *width = 0;
    *height = 0;
    if (core_ && core_->target()) core_->target()->pixelSize(width, height);
}

bool PhoneView::readFrame(uint32_t* argb, std::size_t count) {
    if (!allowed("readFrame", true, false, true)) return false;
    int w = 0, h = 0;
    frameSize(&w, &h);
    // Rows are packed without gaps at 4 bytes per pixel, so the buffer must match the frame
    // exactly: 320 by 200 needs 64000 entries.
    if (!argb || count != std::size_t(w) * std::size_t(h)) {
        engine::log("phone view: readFrame into %zu pixels; the frame has %dx%d", count, w, h);
        return false;
    }
    // Draws the running scene afresh, so the pixels show its present state and not that of the
    // last frame.
    core_->renderer()->draw(engine::Director::shared().getRunningScene());
    if (SDL_RenderReadPixels(core_->target()->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, argb, w * 4) !=
        0) {
        engine::log("phone view: the frame could not be read: %s", SDL_GetError());
        return false;
    }
    return true;
}

// Also called after plain frames, because the game can ask to end during a step. finishAsked_
// makes sure that the host is asked once, however many frames and inputs still follow.
void PhoneView::afterInput() {
    if (finishAsked_ || !engine::Director::shared().isEndRequested()) return;
    finishAsked_ = true;
    engine::log("phone view: the game ended; asking the host to finish");
    finish();
}

bool PhoneView::debugSeed(long seed) {
    if (state_ == State::Destroyed) return false;
    // Seeds the process-wide sequence behind lrand48, so the random picks repeat from run to run.
    // It may be called before the surface is created, to cover the start as well.
    srand48(seed);
    return true;
}

bool PhoneView::debugFixClock(int64_t epochSeconds) {
    if (state_ == State::Destroyed) return false;
    // The view keeps its own reference beside the installed one, so that frame() and
    // debugAdvanceClock() can move the clock on.
    clock_ = std::make_shared<engine::ManualClock>(epochSeconds);
    engine::Clock::install(clock_);
    return true;
}

bool PhoneView::debugAdvanceClock(double seconds) {
    // Without an earlier debugFixClock() there is no clock to move. Negative steps are refused, so
    // time here only runs forward.
    if (!clock_ || !std::isfinite(seconds) || seconds < 0) return false;
    clock_->advance(seconds);
    return true;
}

std::string PhoneView::debugRunningScreen() {
    if (state_ != State::Running && state_ != State::SurfaceLost) return "";
    return engine::runningScreen();
}

}  // namespace phone
