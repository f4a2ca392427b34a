// Sound: the game's one entry to the audio engine. One looping background track at a time and one-shot
// effects, each chosen by a numbered value; a single saved switch silences both.
//
// Muting does not stop the music: with sound off the current track keeps playing at volume 0 and changeTo
// still switches tracks, so turning sound on makes the right track audible at once. Effects are not started
// at all while sound is off. Nothing is preloaded.
// Main thread only.
#pragma once

class Sound {
  public:
    enum BGM {
        BGM_NONE = 0,    // music stopped
        BGM_UI = 1,      // "ui_bgm.mp3": menus
        BGM_NORMAL = 2,  // "normal_bgm.mp3": a normal wave
        BGM_BOSS = 4,    // "boss_bgm.mp3": a boss wave
    };

    enum SFX {
        SFX_BUTTON = 0,
        SFX_SHOOT = 1,
        SFX_CYCLONE = 2,
        SFX_SLASH = 4,
        SFX_HEALTH = 5,
        SFX_MINION = 7,
        SFX_MONSTER = 8,
        SFX_HEALTH_2 = 9,
        SFX_ELEMENTAL_SPLIT = 15,
    };

    // Switches the background track. The current track is not restarted; a value without a file stops
    // the music.
    static void changeTo(int bgm);
    // Plays one effect once when sound is on; values without a file play nothing.
    static void playSFX(int sfx);
    // Sets the music and effects volumes to 1.0 (on) or 0.0 (off), then saves the switch (with a flush).
    static void setSoundOn(bool on);
    // The saved switch.
    static bool isOn();

    // The track last selected by changeTo (BGM_NONE when the process starts).
    static int currentTrack();
    // The file of a track or an effect; null when the value has none.
    static const char* musicFile(int bgm);
    static const char* effectFile(int sfx);
};
