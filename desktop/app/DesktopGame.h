// The desktop game's runtime: start-up from the command line, the frame loop in a window or headless,
// screenshots, and the hooks that scripts and the demo drive.
//
// Start-up order: what only the desktop knows (SDL, video only for a window; the data directory, the wall
// clock and the random seed, the desktop host, market and video stand-ins, the service URLs), then the
// core's one start-up (boot::Core: paths, settings, audio, a window or an offscreen frame, fonts, the frame
// size and texture limit, the game's screens, GameApplication's launch), then the desktop's own screens by
// name. --start then replaces the splash before its first frame.
//
// Lifecycle: a window minimised or hidden sends the application to the background, restored or shown
// brings it back; the script's `background` and `foreground` do the same.
//
// Time: every frame is a fixed 1/60 s step, headless and in a window alike; a window runs as many steps as
// real time asks (FrameLoop.h: at most 0.1 s at once) and draws a frame only when it changed. With --clock
// the wall clock is a ManualClock that advances with game time only.
//
// A window shows the frame it opened with, letterboxed (RenderTarget.h): the design resolution is fixed at
// start-up, and a mouse point maps through the same letterbox.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "desktop/cli/CommandLine.h"
#include "desktop/cli/RecordHeader.h"
#include "engine/core/Ref.h"
#include "engine/services/Clock.h"

class GameApplication;

namespace boot {
class Core;
}

namespace engine {
class Renderer;
class RenderTarget;
}  // namespace engine

namespace desktop {

// The wall clock while a script or the demo runs without --clock: the system time plus a script's
// `clock +S` moves.
class OffsetClock : public engine::Clock {
  public:
    int64_t now() const override;
    double preciseNow() const override;
    void advance(double seconds) { offset_ += seconds; }

  private:
    double offset_ = 0;
};

class FramePresenter;
class Recorder;

class DesktopGame {
  public:
    static constexpr double kFrame = 1.0 / 60;

    DesktopGame();
    ~DesktopGame();

    // Everything up to (not including) the first screen; false with a message on stderr.
    bool start(const Options& options);
    // Runs the first screen (--start, or the splash); false with *error when it is not available.
    bool runFirstScreen(const std::string& name, std::string* error);
    // The whole run as the options ask: a window, a script, the demo or a headless run, then finish().
    // Returns the exit status: 0 when the window is closed, on `quit`, at the end of a script, of
    // --seconds or of the demo; 1 for a failed script line, screenshot or settings flush; 2 for a screen
    // that is not available; 128 + N for signal N (exitSignal()).
    int run();
    // Flushes the settings store and turns the run's status into the exit status (see run()). Every way
    // out of a run passes through here.
    int finish(int status);
    // True once the run should end: a signal arrived or the director was asked to end. Every frame loop
    // checks it before each frame.
    bool stopRequested() const;

    // ---- what scripts and the demo drive ----
    // Steps whole 1/60 s frames until `seconds` of game time have passed (at least one frame when > 0).
    void advance(double seconds);
    // The whole frames advance(seconds) steps.
    static long framesIn(double seconds);
    void frame(double dt);
    // Draws the running scene and writes it as a PNG, creating the folders it needs; false with the reason
    // in *error.
    bool screenshot(const std::string& path, std::string* error);
    void enterBackground();
    void enterForeground();
    // Into the focused edit box (nothing without one): text, the return key, the backspace key.
    void typeText(const std::string& text);
    void pressReturn();
    void deleteBackward();
    // This run's seed, clock, frame size, resource set and saved language, as a recording's header names
    // them.
    void describeRun(RecordHeader* header) const;
    // Adds a line to the recording, if one runs (a script's `setting` or `open`).
    void recordLine(const std::string& line);
    // Moves the wall clock without game time.
    void moveClock(double seconds);
    double gameTime() const { return gameTime_; }
    bool headless() const { return options_.headless; }
    const Options& options() const { return options_; }
    engine::Renderer* renderer() const { return renderer_; }

  private:
    int runWindow();
    bool startRecording();
    std::string resourceSetName() const;
    void draw();
    void handleEvents(bool* quit);
    // Notes the first screen's pictures for the next launch's launcher (desktop/cli/FirstPictures.h).
    void rememberFirstPictures();

    Options options_;
    std::string dataDir_;
    std::unique_ptr<boot::Core> core_;
    // The core's, for as long as it lives.
    GameApplication* application_ = nullptr;
    engine::RenderTarget* target_ = nullptr;
    engine::Renderer* renderer_ = nullptr;
    std::shared_ptr<engine::ManualClock> manualClock_;
    std::shared_ptr<OffsetClock> offsetClock_;
    double gameTime_ = 0;
    double frameEndTime_ = 0;  // game time at the end of the frame being stepped
    bool textInputOn_ = false;
    bool touching_ = false;                // the mouse button went down on the frame and is held
    FramePresenter* presenter_ = nullptr;  // while the window's loop runs
    std::unique_ptr<Recorder> recorder_;   // with --record
};

}  // namespace desktop
