/*
 * Stands in for the real audio engine while its module loads. A worker opens the module and posts
 * the entry point to the main queue, where bringUp calls it, replays the kept requests into the
 * new engine and only then publishes it in engine_. Each public call first tries engine_; without
 * one it updates the kept state, which is why most methods have two halves. If no engine comes up,
 * the state turns Silent, and files and effects are no longer queued.
 */
#include "engine/audio/ModuleAudioEngine.h"

#include <algorithm>

#include "engine/audio/AudioModule.h"
#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Modules.h"
#include "engine/core/Threads.h"
#include "engine/services/FileUtils.h"

namespace engine {

namespace {
float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
}  // namespace

AudioModuleHost engineAudioHost() {
    AudioModuleHost host;
    host.log = [](const std::string& line) { log("%s", line.c_str()); };
    host.readFile = [](const std::string& name) { return FileUtils::shared().getFileData(name); };
    return host;
}

std::shared_ptr<ModuleAudioEngine> ModuleAudioEngine::create() {
    // The shared pointer must own the object before startLoading runs, because that calls
    // shared_from_this.
    std::shared_ptr<ModuleAudioEngine> engine(new ModuleAudioEngine());
    engine->startLoading(kAudioModuleFile, false);
    return engine;
}

std::shared_ptr<ModuleAudioEngine> ModuleAudioEngine::createFromPath(const std::string& path) {
    std::shared_ptr<ModuleAudioEngine> engine(new ModuleAudioEngine());
    engine->startLoading(path, true);
    return engine;
}

ModuleAudioEngine::~ModuleAudioEngine() {
    // Destroying a thread that is still joinable would terminate the process.
    if (loader_.joinable()) loader_.join();
}

void ModuleAudioEngine::startLoading(const std::string& file, bool fullPath) {
    // The main queue's statics are made before the worker posts into them, so that they outlive it.
    (void)MainQueue::pending();
    // The worker holds only a weak pointer, so it neither keeps the engine alive nor runs its
    // destructor, which would have the thread join itself.
    std::weak_ptr<ModuleAudioEngine> self = shared_from_this();
    // Announced before the thread starts; each way out of the lambda below makes the matching
    // endLoad call.
    modules::beginLoad();
    auto load = [self, file, fullPath](bool waitForRelease) {
        if (waitForRelease && !modules::waitWhileHeld()) {
            modules::endLoad();  // the process is ending
            return;
        }
        std::string reason;
        void* entry = fullPath ? modules::openEntryAt(file, kAudioModuleEntry, &reason)
                               : modules::openEntry(file, kAudioModuleEntry, &reason);
        // The weak pointer is locked when the task runs, not when it is posted, so a result that
        // arrives after the engine is gone is dropped.
        MainQueue::post([self, entry, file, reason] {
            if (auto engine = self.lock()) engine->bringUp(entry, file, reason);
        });
        modules::endLoad();
    };
    std::string refused;
    if (!startThread(
            &loader_, [load] { load(true); }, &refused)) {
        // No worker to be had: the module opens here and now, and comes up at the next frame as it would.
        log("audio: no thread to load the audio module on (%s); it loads on the main thread",
            refused.c_str());
        // False skips the waitWhileHeld step, which is meant for the worker. The result still goes
        // through the main queue, so bringUp never runs inside startLoading.
        load(false);
    }
}

void ModuleAudioEngine::bringUp(void* entry, const std::string& where, const std::string& reason) {
    // Only the first result counts; once Up or Silent, the state never changes again.
    if (state_ != State::Loading) return;
    std::shared_ptr<AudioEngine> engine;
    if (!entry) {
        log("audio: cannot load the audio module %s (%s); the game runs silent", where.c_str(),
            reason.c_str());
    } else {
        const AudioModuleHost host = engineAudioHost();
        // The module logs its own line when no device opens.
        if (!reinterpret_cast<AudioModuleOpen>(entry)(kAudioModuleVersion, &host, &engine)) engine.reset();
    }
    if (!engine) {
        state_ = State::Silent;
        forgetKept();
        return;
    }
    // Volumes go first, so that the music and effects started below are heard at the level asked
    // for.
    engine->setBackgroundMusicVolume(musicVolume_);
    engine->setEffectsVolume(effectsVolume_);
    if (!preloadedMusic_.empty() && preloadedMusic_ != music_)
        engine->preloadBackgroundMusic(preloadedMusic_);
    for (const std::string& file : preloadedEffects_) engine->preloadEffect(file);
    if (musicPlaying_) {
        engine->playBackgroundMusic(music_, musicLoops_);
        // Paused music is started and then paused, so that a later resume has something to
        // continue.
        if (musicPaused_) engine->pauseBackgroundMusic();
    }
    // Played in the order they were asked for, all at once. The ids are dropped, since the callers
    // were already given 0.
    for (const std::string& file : effectsToPlay_) engine->playEffect(file);
    engine_ = std::move(engine);
    state_ = State::Up;
    forgetKept();
}

void ModuleAudioEngine::forgetKept() {
    preloadedMusic_.clear();
    // Swapping with an empty vector also frees the storage, which clear() would keep. The music
    // state and the volumes are left alone because the queries still read them when Silent.
    std::vector<std::string>().swap(preloadedEffects_);
    std::vector<std::string>().swap(effectsToPlay_);
}

void ModuleAudioEngine::preloadBackgroundMusic(const std::string& file) {
    if (engine_) return engine_->preloadBackgroundMusic(file);
    if (state_ == State::Loading) preloadedMusic_ = file;
}

void ModuleAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (engine_) return engine_->playBackgroundMusic(file, loop);
    // Kept in Silent as well as in Loading, so isBackgroundMusicPlaying goes on answering as if
    // the music were heard.
    music_ = file;
    musicLoops_ = loop;
    musicPlaying_ = true;
    musicPaused_ = false;
}

void ModuleAudioEngine::stopBackgroundMusic(bool releaseData) {
    if (engine_) return engine_->stopBackgroundMusic(releaseData);
    musicPlaying_ = false;
    musicPaused_ = false;
    // Releasing the data also cancels a preload still waiting for the engine.
    if (releaseData) preloadedMusic_.clear();
}

void ModuleAudioEngine::pauseBackgroundMusic() {
    if (engine_) return engine_->pauseBackgroundMusic();
    if (musicPlaying_) musicPaused_ = true;
}

void ModuleAudioEngine::resumeBackgroundMusic() {
    if (engine_) return engine_->resumeBackgroundMusic();
    musicPaused_ = false;
}

bool ModuleAudioEngine::isBackgroundMusicPlaying() const {
    if (engine_) return engine_->isBackgroundMusicPlaying();
    return musicPlaying_ && !musicPaused_;
}

void ModuleAudioEngine::setBackgroundMusicVolume(float volume) {
    if (engine_) return engine_->setBackgroundMusicVolume(volume);
    musicVolume_ = clamp01(volume);
}

float ModuleAudioEngine::backgroundMusicVolume() const {
    return engine_ ? engine_->backgroundMusicVolume() : musicVolume_;
}

void ModuleAudioEngine::preloadEffect(const std::string& file) {
    if (engine_) return engine_->preloadEffect(file);
    // A file is queued once however often it is asked for; when Silent nothing is queued.
    if (state_ == State::Loading &&
        std::find(preloadedEffects_.begin(), preloadedEffects_.end(), file) == preloadedEffects_.end())
        preloadedEffects_.push_back(file);
}

unsigned ModuleAudioEngine::playEffect(const std::string& file) {
    if (engine_) return engine_->playEffect(file);
    if (state_ == State::Loading) {
        // At the limit the oldest request makes room: with 16 kept, a 17th drops the first and the
        // count stays 16.
        if (effectsToPlay_.size() == kMaxKeptEffects) effectsToPlay_.erase(effectsToPlay_.begin());
        effectsToPlay_.push_back(file);
    }
    return 0;
}

void ModuleAudioEngine::stopAllEffects() {
    if (engine_) return engine_->stopAllEffects();
    // Effects still waiting for the engine must not sound after a stop.
    effectsToPlay_.clear();
}

void ModuleAudioEngine::setEffectsVolume(float volume) {
    if (engine_) return engine_->setEffectsVolume(volume);
    effectsVolume_ = clamp01(volume);
}

float ModuleAudioEngine::effectsVolume() const {
    return engine_ ? engine_->effectsVolume() : effectsVolume_;
}

}  // namespace engine
