// PhoneView: the engine's view on a phone, the life of its drawing surface. The native entry points
// (ViewEntryPoints.cpp, declared in host/EntryPoints.h) are thin wrappers over it; tests drive it directly.
//
// Drawing: the engine draws every frame with its own software renderer into a frame of its own (the same
// OffscreenTarget and Renderer as `zilvo --headless`), and the host reads the frame back (readFrame) to put
// it on its surface. So the phone needs no GL context of ours, and the same seed, clock, size and input give
// the same pixels as the desktop's headless run.
//
// States: NoSurface (before a start, or after one that failed) -> Running -> SurfaceLost -> Running ...;
// any state -> Destroyed, which is final (the host ends the process; a new activity starts a new one).
// Paused is a flag over Running and SurfaceLost. Every call in the wrong state (a frame before the surface,
// touches after destroy, a second surface, a size of 0, a folder that does not exist) is refused: one log
// line "phone view: ..." and false; a start that fails also calls the host's startFailed with the reason.
//
//   surfaceCreated  NoSurface: starts the core (boot::Core) on a frame of that size; the host's resource and
//                   writable folders (settings in "settings.plist" there); maxTextureSize <= 0: the
//                   renderer's own. Sizes are 1..8192 pixels a side.
//   surfaceChanged  Running: a new frame size (a turned phone).
//   frame           Running, not paused: one step of `elapsed` seconds (0..0.1, more is cut to 0.1), then
//                   the frame is drawn. A game that ended itself (the title's back key) asks the host to
//                   finish, once.
//   touches         Running, not paused: up to kMaxTouches fingers at once, ids and pixel positions (origin
//                   top left), delivered at once as one event.
//   backKey, insertText, deleteBackward, returnKey: Running, not paused; the text calls go to the focused
//                   edit box and return false when none has the focus.
//   pause, resume   Running or SurfaceLost: the application goes to the background (touches cancelled) and
//                   comes back; repeating one is harmless.
//   surfaceLost     Running: the frame and every picture uploaded from the textures are released.
//   surfaceRecreated SurfaceLost: a new frame (of that size) and renderer; pictures come back on the next
//                   draw from the textures (decoded from their files again where they let their pixels go).
//   lowMemory       Running or SurfaceLost: the pictures nothing shows are released (the director's purge);
//                   what is drawn stays as it is.
//   destroy         any state but Destroyed: the settings flushed, drawing, fonts and audio released.
//   readFrame       Running: the shown scene drawn now (so input since the last frame shows too) and copied
//                   out as ARGB8888, row by row from the top.
//
// Focus: while running, an edit box taking the focus asks the host for the soft keyboard and losing it hides
// it; engine::showMessageBox goes to the host's alert (the SDL box or the log when it has none).
//
// Debug and query calls (tests and tools; a shipping host never calls them): seed the random draws, fix the
// wall clock at an epoch (it then advances with frame time only), move that clock while no frames come (a
// paused phone), and the running screen's class. Main thread only: the thread of the first start; a call
// from another thread is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Geometry.h"

namespace boot {
class Core;
}
namespace engine {
class ManualClock;
}

namespace phone {

struct TouchInput {
    int id = 0;
    float x = 0, y = 0;  // pixels, origin top left
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class PhoneView {
  public:
    enum class State { NoSurface, Running, SurfaceLost, Destroyed };
    static constexpr int kMaxSide = 8192;
    static constexpr int kMaxTouches = 16;
    static constexpr double kMaxStep = 0.1;

    static PhoneView& shared();

    bool surfaceCreated(int width, int height, const std::string& resources, const std::string& writable,
                        int maxTextureSize);
    bool surfaceChanged(int width, int height);
    bool frame(double elapsedSeconds);
    bool touches(TouchPhase phase, const TouchInput* points, int count);
    bool backKey();
    bool insertText(const std::string& utf8);
    bool deleteBackward();
    bool returnKey();
    bool pause();
    bool resume();
    bool surfaceLost();
    bool surfaceRecreated(int width, int height);
    bool destroy();
    // The host's low-memory warning: the pictures no scene uses are released (Director::purgeUnusedPictures).
    bool lowMemory();
    // count must be the frame's width * height.
    bool readFrame(uint32_t* argb, std::size_t count);
    // The frame's size in pixels (0 x 0 without one).
    void frameSize(int* width, int* height) const;

    bool debugSeed(long seed);
    bool debugFixClock(int64_t epochSeconds);
    bool debugAdvanceClock(double seconds);
    std::string debugRunningScreen();

    State state() const { return state_; }
    bool isPaused() const { return paused_; }
    boot::Core* core() const { return core_.get(); }

  private:
    PhoneView() = default;
    // False (logged) unless the view is in one of the states the call needs, on the view's thread.
    bool allowed(const char* call, bool running, bool lost, bool whilePaused);
    bool validSize(const char* call, int width, int height);
    void failStart(const std::string& reason);
    void afterInput();

    State state_ = State::NoSurface;
    bool paused_ = false;
    bool finishAsked_ = false;
    bool threadKnown_ = false;
    std::thread::id thread_;
    std::unique_ptr<boot::Core> core_;
    std::shared_ptr<engine::ManualClock> clock_;
};

}  // namespace phone
