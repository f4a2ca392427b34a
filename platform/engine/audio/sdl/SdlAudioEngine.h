// The AudioEngine on SDL2_mixer: one music stream and a pool of effect channels. It is the audio module's
// engine (AudioModule.h) and reaches the engine only through the module's host table.
//
// Files are read through the host (FileUtils: resource names, the chosen set first). Music bytes stay in
// memory while the music is loaded because SDL2_mixer streams from them; effects are decoded once into chunks
// cached by name. A missing or undecodable file logs one line and plays nothing; later calls with it log
// again only if they are asked to load it again. Effects share 16 channels; when all of them play, the effect
// that started first is stopped for the new one.
//
// Headless runs use SDL's "dummy" audio driver (set SDL_AUDIODRIVER=dummy before create()); the mixer then
// advances in real time without a device. Main thread only.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioModule.h"

namespace engine {

class SdlAudioEngine : public AudioEngine {
  public:
    // Opens the audio subsystem and the mixer; null (with one log line) when no audio device opens.
    static std::shared_ptr<SdlAudioEngine> create(const AudioModuleHost& host);
    ~SdlAudioEngine() override;

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float backgroundMusicVolume() const override { return musicVolume_; }

    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override { return effectsVolume_; }

    // The name of the music that is loaded ("" when none), and whether an effect id is still sounding.
    const std::string& loadedMusic() const { return musicName_; }
    bool isEffectPlaying(unsigned id) const;
    std::size_t cachedEffectCount() const { return chunks_.size(); }

  private:
    explicit SdlAudioEngine(const AudioModuleHost& host) : host_(host) {}
    void say(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    bool loadMusic(const std::string& file);
    void releaseMusic();
    Mix_Chunk* chunkFor(const std::string& file);

    AudioModuleHost host_;
    Mix_Music* music_ = nullptr;
    std::string musicName_;
    std::vector<unsigned char> musicBytes_;  // must outlive music_
    std::map<std::string, Mix_Chunk*> chunks_;
    // id -> channel and the chunk it played, so an id says whether its own sound still plays
    struct Voice {
        int channel;
        Mix_Chunk* chunk;
    };
    std::map<unsigned, Voice> voices_;
    unsigned nextId_ = 1;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    bool mixerOpen_ = false;
};

}  // namespace engine
