#include "state/Sound.h"

#include <cstdint>

#include "engine/audio/AudioEngine.h"
#include "engine/services/SettingsStore.h"
#include "state/MXGameConfig.h"

namespace {

int gCurrentTrack = Sound::BGM_NONE;

// The saved switch as last read, and the store's revision then: every effect asks, and a look-up in the
// store (key cleaning, a map search) per hit was a sixth of a battle frame. Any change to the store (the
// switch written from anywhere, a store opened or closed) changes the revision, so the copy never lags.
bool gSoundOn = true;
std::uint64_t gSoundRevision = 0;

}  // namespace

const char* Sound::musicFile(int bgm) {
    switch (bgm) {
        case BGM_UI:
            return "ui_bgm.mp3";
        case BGM_NORMAL:
            return "normal_bgm.mp3";
        case BGM_BOSS:
            return "boss_bgm.mp3";
        default:
            return nullptr;
    }
}

const char* Sound::effectFile(int sfx) {
    switch (sfx) {
        case SFX_BUTTON:
            return "button.mp3";
        case SFX_SHOOT:
            return "shoot.mp3";
        case SFX_CYCLONE:
            return "cyclone.mp3";
        case SFX_SLASH:
            return "slash.mp3";
        case SFX_HEALTH:
            return "health.mp3";
        case SFX_MINION:
            return "minion.mp3";
        case SFX_MONSTER:
            return "monster.mp3";
        case SFX_HEALTH_2:
            return "health.mp3";
        case SFX_ELEMENTAL_SPLIT:
            return "tvl_elemental_split_wfx.mp3";
        default:
            return nullptr;
    }
}

void Sound::changeTo(int bgm) {
    if (bgm == gCurrentTrack) return;
    gCurrentTrack = bgm;
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    // Keep the decoded data: the menu track comes back often.
    audio.stopBackgroundMusic(false);
    if (const char* file = musicFile(bgm)) audio.playBackgroundMusic(file, true);
}

void Sound::playSFX(int sfx) {
    if (!isOn()) return;
    const char* file = effectFile(sfx);
    if (!file) return;
    engine::AudioEngine::shared().playEffect(file);
}

void Sound::setSoundOn(bool on) {
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    float volume = on ? 1.0f : 0.0f;
    audio.setBackgroundMusicVolume(volume);
    audio.setEffectsVolume(volume);
    MXGameConfig::setIsSoundOn(on);
}

bool Sound::isOn() {
    const std::uint64_t revision = engine::SettingsStore::shared().revision();
    if (revision != gSoundRevision) {
        gSoundOn = MXGameConfig::isSoundOn();
        gSoundRevision = revision;
    }
    return gSoundOn;
}

int Sound::currentTrack() {
    return gCurrentTrack;
}
