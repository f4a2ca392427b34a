/*
 * Drives Sound against an audio engine that plays nothing and records its calls as text. The tests
 * compare those lines, so both the calls and their order count. A change to a new track stops the
 * old music before it plays the next, while an effect is played only when its number has a file
 * and the saved sound switch is on. The last test leaves the player aside and looks up the named
 * files among the built resources.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SettingsStore.h"
#include "state/MXGameConfig.h"
#include "state/Sound.h"

namespace {

using Calls = std::vector<std::string>;

class SoundPlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zilvo-sound-XXXXXX";
        directory = mkdtemp(pattern);
        engine::SettingsStore::shared().open(directory + "/settings.plist");
        audio = std::make_shared<engine::NullAudioEngine>();
        engine::AudioEngine::install(audio);
        // The current track is process-wide: bring it back to "none" as at process start.
        Sound::changeTo(Sound::BGM_NONE);
        // Going back to none may itself record a stop when an earlier test left a track on, so the
        // list is emptied after it.
        audio->calls.clear();
    }
    void TearDown() override {
        engine::AudioEngine::install(nullptr);
        std::string command = "rm -rf '" + directory + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    std::string directory;
    std::shared_ptr<engine::NullAudioEngine> audio;
};

TEST_F(SoundPlayer, NoneRightAfterStartDoesNothingAndStopsMusicLater) {
    // SetUp has left none as the current track, so this is a change to the same value and must not
    // reach the engine.
    Sound::changeTo(Sound::BGM_NONE);
    EXPECT_TRUE(audio->calls.empty());
    Sound::changeTo(Sound::BGM_UI);
    Sound::changeTo(Sound::BGM_NONE);
    // The first stop belongs to the change to the UI track, which stops before it plays even when
    // nothing is on.
    EXPECT_EQ(audio->calls, (Calls{"stopBackgroundMusic keep", "playBackgroundMusic ui_bgm.mp3 loop",
                                   "stopBackgroundMusic keep"}));
    EXPECT_FALSE(audio->musicPlaying);
}

TEST_F(SoundPlayer, TheSameTrackTwiceIsNotRestarted) {
    Sound::changeTo(Sound::BGM_UI);
    Sound::changeTo(Sound::BGM_UI);
    EXPECT_EQ(audio->calls, (Calls{"stopBackgroundMusic keep", "playBackgroundMusic ui_bgm.mp3 loop"}));
    Sound::changeTo(Sound::BGM_BOSS);
    Sound::changeTo(Sound::BGM_NORMAL);
    EXPECT_EQ(audio->currentMusic, "normal_bgm.mp3");
    EXPECT_EQ(Sound::currentTrack(), Sound::BGM_NORMAL);
}

TEST_F(SoundPlayer, ValuesWithoutATrackStopTheMusic) {
    Sound::changeTo(Sound::BGM_UI);
    audio->calls.clear();
    // 3 has no music file. The change still counts: the old track stops and 3 becomes the current
    // value.
    Sound::changeTo(3);
    EXPECT_EQ(audio->calls, (Calls{"stopBackgroundMusic keep"}));
    EXPECT_EQ(Sound::currentTrack(), 3);
}

TEST_F(SoundPlayer, EffectsPlayOnceByTheirTable) {
    struct Case {
        int sfx;
        const char* file;  // null: nothing is played
    };
    // Numbers 3, 6, 12, 16 and -1 have no file and must stay silent; 5 and 9 share one file.
    const Case cases[] = {{0, "button.mp3"}, {1, "shoot.mp3"},  {2, "cyclone.mp3"},
                          {3, nullptr},      {4, "slash.mp3"},  {5, "health.mp3"},
                          {6, nullptr},      {7, "minion.mp3"}, {8, "monster.mp3"},
                          {9, "health.mp3"}, {12, nullptr},     {15, "tvl_elemental_split_wfx.mp3"},
                          {16, nullptr},     {-1, nullptr}};
    for (const Case& c : cases) {
        audio->calls.clear();
        Sound::playSFX(c.sfx);
        if (c.file) {
            EXPECT_EQ(audio->calls, Calls{std::string("playEffect ") + c.file}) << c.sfx;
        } else {
            EXPECT_TRUE(audio->calls.empty()) << c.sfx;
        }
    }
}

TEST_F(SoundPlayer, MutingSilencesWithoutStoppingTheMusic) {
    Sound::changeTo(Sound::BGM_UI);
    Sound::setSoundOn(false);
    EXPECT_FALSE(Sound::isOn());
    EXPECT_FALSE(MXGameConfig::isSoundOn());
    EXPECT_EQ(audio->musicVolume, 0.0f);
    EXPECT_EQ(audio->sfxVolume, 0.0f);
    EXPECT_TRUE(audio->musicPlaying) << "the track keeps playing at volume 0";

    audio->calls.clear();
    Sound::playSFX(Sound::SFX_SHOOT);
    EXPECT_TRUE(audio->calls.empty()) << "effects are not started while muted";
    // The track changes while the volume is 0, so unmuting later brings up the boss music, not the
    // UI track.
    Sound::changeTo(Sound::BGM_BOSS);
    EXPECT_EQ(audio->currentMusic, "boss_bgm.mp3") << "tracks still switch while muted";

    audio->calls.clear();
    Sound::setSoundOn(true);
    EXPECT_EQ(audio->calls, (Calls{"setBackgroundMusicVolume 1", "setEffectsVolume 1"}))
        << "unmuting does not restart the track";
    EXPECT_TRUE(MXGameConfig::isSoundOn());
}

// The switch is read once and kept, yet follows every change to the saved value: written straight through
// the store, or a store opened on another file.
TEST_F(SoundPlayer, EffectsFollowTheSavedSwitchHoweverItChanges) {
    // Returns how many engine calls one effect caused: 1 when the switch is on, 0 when it is off.
    // The list is cleared first so that earlier calls do not count.
    auto effects = [this] {
        audio->calls.clear();
        Sound::playSFX(Sound::SFX_MINION);
        return audio->calls.size();
    };
    EXPECT_EQ(effects(), 1u);
    MXGameConfig::setIsSoundOn(false);
    EXPECT_EQ(effects(), 0u);
    engine::SettingsStore::shared().setBool("MXSoundOnOffKey", true);
    EXPECT_EQ(effects(), 1u);

    // Saves "off" in the first file before the store moves to another, so that reopening the first
    // one below has an "off" to find.
    engine::SettingsStore::shared().setBool("MXSoundOnOffKey", false);
    EXPECT_EQ(effects(), 0u);
    engine::SettingsStore::shared().open(directory + "/other.plist");  // no file: the default, on
    EXPECT_EQ(effects(), 1u);
    engine::SettingsStore::shared().open(directory + "/settings.plist");  // the saved "off"
    EXPECT_EQ(effects(), 0u);
    EXPECT_FALSE(Sound::isOn());
}

}  // namespace

namespace {

TEST(SoundFiles, EveryTrackAndEffectResolvesInBothResourceSets) {
    const std::string resources = ZILVO_BINARY_DIR "/resources";
    engine::FileUtils::shared().setResourceRoot(resources);
    engine::FileUtils::shared().setSearchPaths({""});
    // Without built resources the lookups would fail for a reason that has nothing to do with the
    // names, so the test is skipped.
    if (!engine::FileUtils::shared().isFileExist("fonts/bradybun.ttf"))
        GTEST_SKIP() << "no built resources in " << resources;
    for (const char* set : {"512", "1024"}) {
        // The set's folder is searched first and the resource root second, so a file may lie in
        // either.
        engine::FileUtils::shared().setSearchPaths({set, ""});
        for (int value = 0; value <= 16; ++value) {
            for (const char* file : {Sound::musicFile(value), Sound::effectFile(value)}) {
                if (file) {
                    EXPECT_TRUE(engine::FileUtils::shared().isFileExist(file)) << set << ": " << file;
                }
            }
        }
    }
    // The search paths are process-wide, so the set's folder is taken out again for later tests.
    engine::FileUtils::shared().setSearchPaths({""});
}

}  // namespace
