/*
 * Runs one rewarded video at a time and tells listeners about it. showVideo() starts playback,
 * advance() adds game time until the length is reached, and closeVideo() can cut it short. Both
 * ways out go through finish(), which clears playing_, ends the presenter and dispatches the
 * closing events.
 */
#include "videoads/PokktManager.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace videoads {

PokktManager& PokktManager::shared() {
    static PokktManager manager;
    return manager;
}

void PokktManager::registerListener(const std::string& eventName, const void* target, Callback callback) {
    for (Listener& l : listeners_) {
        // A repeated pair swaps the callback in place, so the listener keeps its position in the
        // calling order.
        if (l.event == eventName && l.target == target) {
            l.callback = std::move(callback);
            return;
        }
    }
    listeners_.push_back({eventName, target, std::move(callback)});
}

void PokktManager::unregisterListeners(const void* target) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [target](const Listener& l) { return l.target == target; }),
                     listeners_.end());
}

std::size_t PokktManager::listenerCount(const std::string& eventName) const {
    return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                                  [&](const Listener& l) { return l.event == eventName; }));
}

bool PokktManager::showVideo(const std::string& screenName) {
    if (!isVideoAvailable()) {
        engine::log("videoads: no video available for %s", screenName.c_str());
        return false;
    }
    playing_ = true;
    elapsed_ = 0;
    screen_ = screenName;
    if (debug_) engine::log("videoads: playing a video for %s", screenName.c_str());
    if (presenter_) presenter_->begin(screenName, seconds_);
    dispatch("videoDisplayed", screenName);
    // With a length of 0 the video ends here, so the reward and closing events go out before
    // showVideo() returns.
    if (seconds_ <= 0) finish(true);
    return true;
}

void PokktManager::advance(float dt) {
    if (!playing_ || dt <= 0) return;
    elapsed_ += dt;
    // With 3 seconds set, 1.5 elapsed reports 0.5, and a last frame reaching 3.2 is capped at 1. A
    // length of 0 divides by 1 instead.
    if (presenter_) presenter_->progress(std::min(1.0f, elapsed_ / (seconds_ > 0 ? seconds_ : 1)));
    if (elapsed_ >= seconds_) finish(true);
}

void PokktManager::closeVideo(bool force) {
    if (!playing_) return;
    // With skipping off, a plain close is ignored and the video plays on.
    if (!skipEnabled_ && !force) return;
    finish(false);
}

void PokktManager::finish(bool rewarded) {
    playing_ = false;
    if (presenter_) presenter_->end();
    if (rewarded) dispatch("videoGratified", std::to_string(coins_));
    dispatch("videoClosed", screen_);
}

void PokktManager::dispatch(const std::string& eventName, const std::string& parameter) {
    // A snapshot: a listener may register or unregister while it runs.
    std::vector<Listener> snapshot = listeners_;
    // A listener added during this loop is not called for the current event.
    for (const Listener& l : snapshot)
        if (l.event == eventName && l.callback) l.callback(parameter);
}

void PokktManager::reset() {
    listeners_.clear();
    autoCaching_ = false;
    skipEnabled_ = true;
    debug_ = false;
    cachingStarts_ = 0;
    available_ = true;
    seconds_ = 3.0f;
    coins_ = 50;
    playing_ = false;
    elapsed_ = 0;
    screen_.clear();
    presenter_.reset();
}

}  // namespace videoads
