// The window's frame pacing and drawing: what keeps an idle window cheap.
//
// FrameClock turns real time into whole simulation steps of a fixed length, so a window steps the game
// exactly as a headless run does (1/60 s at a time), however fast or slow the display is. It sleeps until
// the next step is due whenever a frame ended early: presenting need not wait for the display (a virtual
// display without vsync returns at once), and without the sleep the loop would spin.
//
// FramePresenter draws and presents a frame only when it would differ from the one on screen (the
// renderer's plan of the scene), and then only the region where the two plans differ (a blinking prompt
// redraws the prompt, not the sky behind the whole screen); the whole frame when the window needs its
// picture again (exposed, resized) or the scene's shape changed. An idle screen costs a walk of the tree
// per step, not a picture.
//
// Neither knows the game: the caller steps the director and polls events.
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/render/Renderer.h"

namespace engine {
class Node;
class RenderTarget;
}  // namespace engine

namespace desktop {

class FrameClock {
  public:
    using Clock = std::chrono::steady_clock;

    explicit FrameClock(double stepSeconds);
    // Whole steps due since the last call, at most maxSteps: a stall (a dragged window, a breakpoint) drops
    // the time beyond them instead of running a burst of steps.
    int stepsDue(int maxSteps);
    // Sleeps until the next step is due; returns at once when one is due already.
    void sleepUntilNextStep() const;
    // Starts counting afresh from now (after time that must not be stepped: the background).
    void restart();

  private:
    Clock::duration step_;
    Clock::time_point next_;  // when the next step is due
};

class FramePresenter {
  public:
    FramePresenter(engine::Renderer& renderer, engine::RenderTarget& target);
    // The picture on screen is gone or stale (the window was exposed, resized or restored): the next
    // show() draws whatever the scene looks like.
    void invalidate() { valid_ = false; }
    // Draws and presents `root` unless the frame on screen already shows the same; true when it drew.
    bool show(engine::Node* root);
    unsigned long framesDrawn() const { return drawn_; }
    unsigned long framesSkipped() const { return skipped_; }
    unsigned long framesDrawnInPart() const { return partial_; }

  private:
    engine::Renderer& renderer_;
    engine::RenderTarget& target_;
    bool valid_ = false;
    engine::Renderer::Plan shown_, next_;  // the frame on screen, the one being planned
    unsigned long drawn_ = 0, skipped_ = 0, partial_ = 0;
};

}  // namespace desktop
