// The entry of libzilvo_audio.so (AudioModule.h).
#include "engine/audio/AudioModule.h"
#include "engine/audio/sdl/SdlAudioEngine.h"

// Null pointers are refused without a log line. The version is checked before any engine is made,
// because both sides must agree on the host table and the engine interface.
extern "C" __attribute__((visibility("default"))) bool zilvo_audio_open(
    int version, const engine::AudioModuleHost* host, std::shared_ptr<engine::AudioEngine>* engine) {
    if (!host || !engine) return false;
    if (version != engine::kAudioModuleVersion) {
        if (host->log) host->log("audio: the audio module was built for another version of the game");
        return false;
    }
    *engine = engine::SdlAudioEngine::create(*host);
    return *engine != nullptr;
}
