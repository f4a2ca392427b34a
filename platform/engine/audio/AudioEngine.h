// Background music and sound effects. The implementation is chosen at start-up: SDL2_mixer in the game
// (SDL's dummy driver headless), or the NullAudioEngine in unit tests, which records what it was asked.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioEngine {
  public:
    virtual ~AudioEngine() = default;

    static AudioEngine& shared();
    // Installs the process's engine (nullptr restores the null engine).
    static void install(std::shared_ptr<AudioEngine> engine);

    virtual void preloadBackgroundMusic(const std::string& file) = 0;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    // Stops the music; with releaseData false the decoded data stays for a quick restart.
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;  // 0..1
    virtual float backgroundMusicVolume() const = 0;

    virtual void preloadEffect(const std::string& file) = 0;
    // Plays once; returns an id (0 when nothing could be played).
    virtual unsigned playEffect(const std::string& file) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;  // 0..1
    virtual float effectsVolume() const = 0;
};

// Records every call as a line ("playBackgroundMusic music.mp3 loop", "setEffectsVolume 0.5", ...).
class NullAudioEngine : public AudioEngine {
  public:
    std::vector<std::string> calls;
    std::string currentMusic;
    bool musicPlaying = false;
    bool musicPaused = false;
    float musicVolume = 1;
    float sfxVolume = 1;

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return musicPlaying && !musicPaused; }
    void setBackgroundMusicVolume(float volume) override;
    float backgroundMusicVolume() const override { return musicVolume; }
    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override { return sfxVolume; }
};

}  // namespace engine
