// The rewarded-video plug-in: listeners by event name, video caching switches, availability and playback.
//
// Events reach listeners as (event name, text parameter), in registration order, on the main thread. A video
// shown for a screen plays for videoSeconds() of game time (advance() drives it: the director's per-frame
// update, or a test), through an optional presenter (the window's overlay); then the plug-in reports
// "videoGratified" with the video's coins and "videoClosed". A video closed early reports only "videoClosed".
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace videoads {

// Shows a playing video to the player; the desktop window draws an overlay, headless runs have none.
class VideoPresenter {
  public:
    virtual ~VideoPresenter() = default;
    virtual void begin(const std::string& screenName, float seconds) = 0;
    // Playback progress, 0..1.
    virtual void progress(float fraction) {}
    virtual void end() = 0;
};

class PokktManager {
  public:
    using Callback = std::function<void(const std::string& parameter)>;

    static PokktManager& shared();

    // Registers callback for an event name on behalf of target (not owned). The same (event, target) twice
    // keeps one registration: the newer callback.
    void registerListener(const std::string& eventName, const void* target, Callback callback);
    void unregisterListeners(const void* target);
    std::size_t listenerCount(const std::string& eventName) const;

    void setAutoCaching(bool on) { autoCaching_ = on; }
    bool autoCaching() const { return autoCaching_; }
    void startCaching() { ++cachingStarts_; }
    int cachingStarts() const { return cachingStarts_; }
    void setSkipEnabled(bool on) { skipEnabled_ = on; }
    bool skipEnabled() const { return skipEnabled_; }
    void setDebug(bool on) { debug_ = on; }
    bool debug() const { return debug_; }

    // Availability and playback settings (the desktop takes them from the host file).
    void setAvailable(bool available) { available_ = available; }
    bool isVideoAvailable() const { return available_ && !playing_; }
    void setVideoSeconds(float seconds) { seconds_ = seconds > 0 ? seconds : 0; }
    float videoSeconds() const { return seconds_; }
    void setVideoCoins(int coins) { coins_ = coins; }
    // The currency value of the current video.
    float getVideoCurrencyValue() const { return static_cast<float>(coins_); }
    void setPresenter(std::shared_ptr<VideoPresenter> presenter) { presenter_ = std::move(presenter); }

    // Starts a video for screenName. False (nothing happens) when none is available or one is playing.
    bool showVideo(const std::string& screenName);
    bool playing() const { return playing_; }
    const std::string& screenName() const { return screen_; }
    // Advances playback by dt seconds of game time; at the end the reward events are dispatched.
    void advance(float dt);
    // Closes the playing video: with skipping enabled (or force) before the reward, it gives nothing.
    void closeVideo(bool force = false);

    // Reports an event to its listeners, as the plug-in's host side does.
    void dispatch(const std::string& eventName, const std::string& parameter);

    // Forgets listeners, switches and playback (tests).
    void reset();

  private:
    struct Listener {
        std::string event;
        const void* target;
        Callback callback;
    };
    void finish(bool rewarded);

    std::vector<Listener> listeners_;
    bool autoCaching_ = false, skipEnabled_ = true, debug_ = false;
    int cachingStarts_ = 0;
    bool available_ = true;
    float seconds_ = 3.0f;
    int coins_ = 50;
    bool playing_ = false;
    float elapsed_ = 0;
    std::string screen_;
    std::shared_ptr<VideoPresenter> presenter_;
};

}  // namespace videoads
