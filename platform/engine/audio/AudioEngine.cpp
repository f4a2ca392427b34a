/*
 * Holds the one engine that the process plays through, and implements the null engine that stands
 * in for it. The null engine makes no sound: it appends a text line for each request and keeps
 * just enough music and volume state for its queries to answer plausibly.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
std::shared_ptr<AudioEngine>& installed() {
    // Starts as the null engine, so shared() has an object to return even before install is
    // called.
    static std::shared_ptr<AudioEngine> engine = std::make_shared<NullAudioEngine>();
    return engine;
}
}  // namespace

AudioEngine& AudioEngine::shared() {
    return *installed();
}

void AudioEngine::install(std::shared_ptr<AudioEngine> engine) {
    installed() = engine ? std::move(engine) : std::make_shared<NullAudioEngine>();
}

void NullAudioEngine::preloadBackgroundMusic(const std::string& file) {
    calls.push_back("preloadBackgroundMusic " + file);
}

void NullAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    calls.push_back("playBackgroundMusic " + file + (loop ? " loop" : " once"));
    currentMusic = file;
    musicPlaying = true;
    musicPaused = false;
}

void NullAudioEngine::stopBackgroundMusic(bool releaseData) {
    calls.push_back(std::string("stopBackgroundMusic") + (releaseData ? " release" : " keep"));
    musicPlaying = false;
    musicPaused = false;
}

void NullAudioEngine::pauseBackgroundMusic() {
    calls.push_back("pauseBackgroundMusic");
    // Only playing music can become paused; the request is recorded either way.
    if (musicPlaying) musicPaused = true;
}

void NullAudioEngine::resumeBackgroundMusic() {
    calls.push_back("resumeBackgroundMusic");
    musicPaused = false;
}

void NullAudioEngine::setBackgroundMusicVolume(float volume) {
    // Clamped before it is recorded, so a request for 1.5 is logged as 1.
    musicVolume = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    calls.push_back(format("setBackgroundMusicVolume %g", musicVolume));
}

void NullAudioEngine::preloadEffect(const std::string& file) {
    calls.push_back("preloadEffect " + file);
}

unsigned NullAudioEngine::playEffect(const std::string& file) {
    calls.push_back("playEffect " + file);
    // The id is the length of the record including this call, so it is never 0: an effect that is
    // the third recorded call returns 3.
    return static_cast<unsigned>(calls.size());
}

void NullAudioEngine::stopAllEffects() {
    calls.push_back("stopAllEffects");
}

void NullAudioEngine::setEffectsVolume(float volume) {
    sfxVolume = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    calls.push_back(format("setEffectsVolume %g", sfxVolume));
}

}  // namespace engine
