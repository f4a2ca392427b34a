/*
 * Plays music and effects through SDL2_mixer, reading files through the host table. One music
 * track is held at a time, together with the bytes it streams from, while decoded effects stay
 * cached by file name until the engine is destroyed. Each started effect gets an id tied to its
 * channel and chunk; since channels are reused, an id counts as playing only while its channel
 * still carries that chunk. Calls need the mixer that create opens.
 */
#include "engine/audio/sdl/SdlAudioEngine.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>

namespace engine {

namespace {
float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
int mixVolume(float v) {
    // Adding 0.5 rounds to the nearest step of the mixer's 0 to 128 scale: 0.7 gives 89.6, then
    // 90.1, cut to 90.
    return static_cast<int>(clamp01(v) * MIX_MAX_VOLUME + 0.5f);
}
}  // namespace

void SdlAudioEngine::say(const char* format, ...) const {
    char line[1024];
    va_list args;
    va_start(args, format);
    // Bounded by the buffer, so a longer message is cut at 1023 characters.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (host_.log) host_.log(line);
}

std::shared_ptr<SdlAudioEngine> SdlAudioEngine::create(const AudioModuleHost& host) {
    SdlAudioEngine probe(host);  // only to log through the host before an engine exists
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        probe.say("audio: cannot start SDL audio: %s", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        probe.say("audio: cannot open the mixer: %s", Mix_GetError());
        // Undoes the successful SDL_InitSubSystem above, as no engine will exist to do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(16);
    std::shared_ptr<SdlAudioEngine> engine(new SdlAudioEngine(host));
    // Marks this object as the owner of the mixer. The probe never gets the mark, so its
    // destructor leaves SDL alone.
    engine->mixerOpen_ = true;
    return engine;
}

SdlAudioEngine::~SdlAudioEngine() {
    if (!mixerOpen_) return;
    // Playback stops and all music and chunks are freed while the mixer is still open; closing it
    // comes after.
    Mix_HaltChannel(-1);
    releaseMusic();
    for (auto& entry : chunks_) Mix_FreeChunk(entry.second);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioEngine::releaseMusic() {
    if (music_) {
        Mix_HaltMusic();
        // The music is freed before its bytes are cleared below, because it may still read from
        // them.
        Mix_FreeMusic(music_);
    }
    music_ = nullptr;
    musicName_.clear();
    musicBytes_.clear();
    musicBytes_.shrink_to_fit();
}

bool SdlAudioEngine::loadMusic(const std::string& file) {
    // The same file is not decoded again, so a preload makes the following play quick.
    if (music_ && musicName_ == file) return true;
    // The old track goes before the new one is read, so a failed load leaves no music at all.
    releaseMusic();
    std::vector<unsigned char> bytes = (host_.readFile ? host_.readFile(file) : std::vector<unsigned char>());
    if (bytes.empty()) {
        say("audio: music file %s is missing or empty", file.c_str());
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 hands rw to the mixer, which closes it. The bytes are not copied, so they must outlive
    // the music.
    Mix_Music* music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music) {
        say("audio: music file %s does not decode: %s", file.c_str(), Mix_GetError());
        return false;
    }
    music_ = music;
    musicName_ = file;
    musicBytes_ = std::move(bytes);  // a vector move keeps the buffer the stream reads from
    return true;
}

void SdlAudioEngine::preloadBackgroundMusic(const std::string& file) {
    loadMusic(file);
}

void SdlAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (!loadMusic(file)) return;
    Mix_VolumeMusic(mixVolume(musicVolume_));
    // The mixer takes -1 as endless and 1 as a single play.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0)
        say("audio: cannot play %s: %s", file.c_str(), Mix_GetError());
}

void SdlAudioEngine::stopBackgroundMusic(bool releaseData) {
    if (releaseData) {
        releaseMusic();
    } else {
        // The track stays loaded, so playing the same file again skips reading and decoding.
        Mix_HaltMusic();
    }
}

void SdlAudioEngine::pauseBackgroundMusic() {
    if (music_) Mix_PauseMusic();
}

void SdlAudioEngine::resumeBackgroundMusic() {
    if (music_) Mix_ResumeMusic();
}

bool SdlAudioEngine::isBackgroundMusicPlaying() const {
    return music_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlAudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clamp01(volume);
    Mix_VolumeMusic(mixVolume(musicVolume_));
}

Mix_Chunk* SdlAudioEngine::chunkFor(const std::string& file) {
    auto found = chunks_.find(file);
    if (found != chunks_.end()) return found->second;
    std::vector<unsigned char> bytes = (host_.readFile ? host_.readFile(file) : std::vector<unsigned char>());
    if (bytes.empty()) {
        say("audio: effect file %s is missing or empty", file.c_str());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // Unlike music, an effect is decoded completely here, so the local bytes may go when the
    // function returns. A failure is not cached, and the next request tries the file again.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        say("audio: effect file %s does not decode: %s", file.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[file] = chunk;
    return chunk;
}

void SdlAudioEngine::preloadEffect(const std::string& file) {
    chunkFor(file);
}

unsigned SdlAudioEngine::playEffect(const std::string& file) {
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) return 0;
    // Set at each play, because a chunk loaded after the last setEffectsVolume has not had that
    // volume applied.
    Mix_VolumeChunk(chunk, mixVolume(effectsVolume_));
    // Channel -1 asks for the first free one, and 0 means no repeats.
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) {
        // Every channel plays: the oldest effect gives way, so the newest (the tap just made) is heard. The
        // oldest by our own ids, which count starts exactly (the mixer's start times tie within a
        // millisecond).
        for (const auto& entry : voices_) {
            const Voice& voice = entry.second;
            // The map runs in ascending id order. A voice whose channel has finished or now
            // carries another chunk is stale and is passed over.
            if (Mix_Playing(voice.channel) && Mix_GetChunk(voice.channel) == voice.chunk) {
                Mix_HaltChannel(voice.channel);
                channel = Mix_PlayChannel(voice.channel, chunk, 0);
                break;
            }
        }
    }
    if (channel < 0) {
        say("audio: no free channel for %s", file.c_str());
        return 0;
    }
    // Forget voices whose channel was taken over or has finished, so the map stays small.
    for (auto it = voices_.begin(); it != voices_.end();) {
        // The channel just taken is tested by number, since an older voice of the same chunk there
        // would otherwise still look alive.
        bool over = it->second.channel == channel || !Mix_Playing(it->second.channel) ||
                    Mix_GetChunk(it->second.channel) != it->second.chunk;
        it = over ? voices_.erase(it) : std::next(it);
    }
    unsigned id = nextId_++;
    // When the counter wraps round it skips 0, which tells callers that nothing played.
    if (nextId_ == 0) nextId_ = 1;
    voices_[id] = Voice{channel, chunk};
    return id;
}

bool SdlAudioEngine::isEffectPlaying(unsigned id) const {
    auto found = voices_.find(id);
    if (found == voices_.end()) return false;
    // The chunk is compared too, because the channel may since have been given to another effect.
    return Mix_Playing(found->second.channel) && Mix_GetChunk(found->second.channel) == found->second.chunk;
}

void SdlAudioEngine::stopAllEffects() {
    Mix_HaltChannel(-1);
    voices_.clear();
}

void SdlAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clamp01(volume);
    // Volume belongs to the chunk, so this also reaches effects that are already sounding.
    for (auto& entry : chunks_) Mix_VolumeChunk(entry.second, mixVolume(effectsVolume_));
}

}  // namespace engine
