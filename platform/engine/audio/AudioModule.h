// The audio module (libzilvo_audio.so): the SdlAudioEngine with SDL2_mixer and the forty-odd libraries the
// mixer brings (its codecs, a synthesiser and what they need), kept out of the process until
// ModuleAudioEngine opens it. The module sees nothing of the engine but this host table, so it links only SDL
// and the mixer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace engine {

// What the module may ask of the engine.
struct AudioModuleHost {
    std::function<void(const std::string& line)> log;  // one line for the engine's log
    // The bytes of a resource by name (FileUtils' look-up); empty when missing or unreadable.
    std::function<std::vector<unsigned char>(const std::string& name)> readFile;
};

// The host table on the engine's own log and FileUtils.
AudioModuleHost engineAudioHost();

constexpr const char* kAudioModuleFile = "libzilvo_audio.so";
constexpr const char* kAudioModuleEntry = "zilvo_audio_open";
constexpr int kAudioModuleVersion = 1;
// The module's entry: opens the audio device and the mixer (main thread) and puts an engine on them in
// *engine; false, with one line through host->log, when no device opens or the version differs. The module
// stays loaded for the life of the process.
using AudioModuleOpen = bool (*)(int version, const AudioModuleHost* host,
                                 std::shared_ptr<AudioEngine>* engine);

}  // namespace engine
