/*
 * Paces steps against a steady clock and redraws only what changed. FrameClock moves a due time on
 * by whole steps. FramePresenter plans the scene, compares that plan with the one on screen, then
 * skips, redraws a region or redraws everything.
 */
#include "desktop/app/FrameLoop.h"

#include <thread>
#include <utility>

#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"

namespace desktop {

FrameClock::FrameClock(double stepSeconds)
    : step_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(stepSeconds))),
      next_(Clock::now()) {}

int FrameClock::stepsDue(int maxSteps) {
    const Clock::time_point now = Clock::now();
    int steps = 0;
    while (next_ <= now && steps < maxSteps) {
        next_ += step_;
        ++steps;
    }
    // With a 1/60 s step and maxSteps 6, a 0.5 s stall gives 6 steps and the next falls due one
    // step from now.
    if (next_ <= now) next_ = now + step_;  // behind by more than maxSteps: the rest is dropped
    return steps;
}

void FrameClock::sleepUntilNextStep() const {
    if (Clock::now() < next_) std::this_thread::sleep_until(next_);
}

void FrameClock::restart() {
    next_ = Clock::now();
}

FramePresenter::FramePresenter(engine::Renderer& renderer, engine::RenderTarget& target)
    : renderer_(renderer), target_(target) {}

bool FramePresenter::show(engine::Node* root) {
    renderer_.plan(root, &next_);
    SDL_Rect region{0, 0, 0, 0};
    const bool comparable = valid_ && engine::Renderer::changedRegion(shown_, next_, &region);
    if (comparable && (next_.signature == shown_.signature || region.w == 0 || region.h == 0)) {
        ++skipped_;
        return false;
    }
    const bool part = comparable && int64_t(region.w) * region.h < int64_t(next_.width) * next_.height;
    renderer_.draw(root, part ? &region : nullptr);
    target_.present();
    // The plan just drawn becomes the one to compare with; the old one is overwritten by the next
    // show().
    std::swap(shown_, next_);
    valid_ = true;
    ++drawn_;
    if (part) ++partial_;
    return true;
}

}  // namespace desktop
