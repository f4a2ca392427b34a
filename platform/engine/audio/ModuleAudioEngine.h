// ModuleAudioEngine: the game's AudioEngine. It opens the audio module (AudioModule.h) on a worker thread, so
// that the mixer and its libraries load beside the first frames instead of before them, and brings the
// module's engine up on the main thread at the first MainQueue drain after the load (the audio device opens
// there). From then on every call goes straight to the module's engine.
//
// Until then nothing is lost that a player would notice: it keeps the volumes, the music asked for (its file,
// whether it loops, plays or is paused; the title's music starts from its beginning a few frames late), the
// music and effects asked to be preloaded, and the effects asked to play meanwhile (the newest 16), and hands
// them all to the engine when it is up. isBackgroundMusicPlaying answers as the music will be.
//
// When the module cannot be opened, or it opens no audio device, one line says so and the engine stays silent
// for good, as the null engine is, keeping nothing. Main thread only (the worker touches none of this).
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace engine {

class ModuleAudioEngine : public AudioEngine, public std::enable_shared_from_this<ModuleAudioEngine> {
  public:
    enum class State { Loading, Up, Silent };

    // Starts opening the audio module beside this binary (engine/core/Modules.h).
    static std::shared_ptr<ModuleAudioEngine> create();
    // Starts opening the module at a full path (tests: a module that is missing or is not one).
    static std::shared_ptr<ModuleAudioEngine> createFromPath(const std::string& path);
    // Waits for the worker if it still loads (a few milliseconds at most).
    ~ModuleAudioEngine() override;

    State state() const { return state_; }

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float backgroundMusicVolume() const override;

    void preloadEffect(const std::string& file) override;
    // While loading, the effect is kept to sound at hand-over and the id is 0 (no voice has it yet).
    unsigned playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override;

    // The most effects kept while loading.
    static constexpr std::size_t kMaxKeptEffects = 16;

  private:
    ModuleAudioEngine() = default;
    void startLoading(const std::string& file, bool fullPath);
    // Main thread: the worker's result (entry null when the module did not open, with the reason).
    void bringUp(void* entry, const std::string& where, const std::string& reason);
    void forgetKept();

    State state_ = State::Loading;
    std::shared_ptr<AudioEngine> engine_;  // once Up
    std::thread loader_;

    // What was asked before the engine was up (and, silent, only the music's state and the volumes).
    std::string music_;
    bool musicLoops_ = false;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    std::string preloadedMusic_;
    std::vector<std::string> preloadedEffects_;
    std::vector<std::string> effectsToPlay_;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
};

}  // namespace engine
