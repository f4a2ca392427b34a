/*
 * Checks three audio engines behind similar calls: one that only records, one that plays through
 * SDL_mixer, and one that loads its player from a module at run time. The SDL fixture makes its
 * sound files with sox once per suite, points FileUtils at them and opens an engine on SDL's dummy
 * driver, so no sound hardware is needed. The module fixture reuses those files but opens no
 * engine in advance, and its tests must drain the main queue before a load can settle. Several
 * checks ask SDL_mixer directly, because its state shows what really plays.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/ModuleAudioEngine.h"
#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"
#include "engine/services/FileUtils.h"

namespace {

using engine::AudioEngine;
using engine::ModuleAudioEngine;
using engine::NullAudioEngine;
using engine::SdlAudioEngine;

// Calls go through the shared interface while the test keeps its own pointer to the same object,
// to read the record that the interface does not offer.
TEST(NullAudioEngine, RecordsMusicSwitchPauseResumeAndVolume) {
    auto null = std::make_shared<NullAudioEngine>();
    AudioEngine::install(null);
    AudioEngine& audio = AudioEngine::shared();
    audio.playBackgroundMusic("menu.mp3", true);
    audio.playBackgroundMusic("battle.mp3", true);
    EXPECT_EQ(null->currentMusic, "battle.mp3");
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // 1.5 is above the range and is held to 1. The list below expects "setBackgroundMusicVolume
    // 1", so the record keeps the clamped value and not the one passed in.
    audio.setBackgroundMusicVolume(1.5f);
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 1.0f);
    audio.setEffectsVolume(0.25f);
    // Switching music is recorded as a second play with no stop between, and the questions about
    // playing or volume leave no entry.
    std::vector<std::string> expected = {"playBackgroundMusic menu.mp3 loop",
                                         "playBackgroundMusic battle.mp3 loop",
                                         "pauseBackgroundMusic",
                                         "resumeBackgroundMusic",
                                         "setBackgroundMusicVolume 1",
                                         "setEffectsVolume 0.25"};
    EXPECT_EQ(null->calls, expected);
    AudioEngine::install(nullptr);
}

// Makes the sound files once in a scratch folder that FileUtils searches.
class SdlAudio : public ::testing::Test {
  protected:
    // Runs once before the first test of each suite. The driver has to be chosen before any engine
    // opens the audio device, since SDL reads this variable when audio starts.
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // This is a writable array and not a pointer to a literal because mkdtemp replaces the X
        // characters in place.
        char pattern[] = "/tmp/zilvo-audio-XXXXXX";
        dir_ = mkdtemp(pattern);
        std::string cmd = "sox -q -n " + dir_ + "/beep.mp3 synth 0.3 sine 440 2>/dev/null";
        // A zero status means sox is installed and could write MP3. If either file fails,
        // soxWorked_ is false and the tests are skipped instead of failing.
        soxWorked_ = std::system(cmd.c_str()) == 0;
        cmd = "sox -q -n " + dir_ + "/long.mp3 synth 20 sine 330 2>/dev/null";
        soxWorked_ = soxWorked_ && std::system(cmd.c_str()) == 0;
        // This file exists but holds no audio, which separates a decoding failure from a missing
        // file.
        std::ofstream(dir_ + "/corrupt.mp3") << "this is not an mp3 file at all, just words";
    }
    static void TearDownTestSuite() {
        // Passing an error code keeps remove_all from throwing, so a cleanup problem does not fail
        // the suite.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    void SetUp() override {
        // Skipping here returns from SetUp and the test body does not run, but TearDown still
        // does, with audio_ empty.
        if (!soxWorked_) GTEST_SKIP() << "sox could not make an MP3";
        engine::FileUtils::shared().setResourceRoot(dir_);
        engine::FileUtils::shared().setSearchPaths({""});
        lines_.clear();
        // Installed before the engine is created, so that lines logged while opening are collected
        // too.
        engine::setLogSink([this](const std::string& line) { lines_.push_back(line); });
        if (!opensEngine()) return;
        audio_ = SdlAudioEngine::create(engine::engineAudioHost());
        ASSERT_TRUE(audio_) << "the dummy audio driver did not open";
    }
    // Lets a derived fixture share the files, search path and log sink without opening an engine
    // here.
    virtual bool opensEngine() const { return true; }
    // The engine is released while the sink is still in place. The sink captures this fixture, so
    // it has to be gone before the fixture is destroyed.
    void TearDown() override {
        audio_.reset();
        engine::setLogSink(nullptr);
    }
    // Static because the suite-wide setup has no fixture object. The derived suite inherits both
    // that setup and these members, so it makes a new folder after this suite has removed its own.
    static std::string dir_;
    static bool soxWorked_;
    std::shared_ptr<SdlAudioEngine> audio_;
    std::vector<std::string> lines_;
};
std::string SdlAudio::dir_;
bool SdlAudio::soxWorked_ = false;

TEST_F(SdlAudio, PlaysMp3MusicAndEffectsOnTheDummyDriver) {
    // Looping keeps the 0.3 s beep from running out between the checks that follow.
    audio_->playBackgroundMusic("beep.mp3", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    EXPECT_EQ(audio_->loadedMusic(), "beep.mp3");
    audio_->pauseBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->resumeBackgroundMusic();
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    // Stopping while keeping the data leaves the music loaded for a quick restart.
    audio_->stopBackgroundMusic(false);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    EXPECT_EQ(audio_->loadedMusic(), "beep.mp3");
    audio_->stopBackgroundMusic(true);
    EXPECT_EQ(audio_->loadedMusic(), "");

    // An id of 0 stands for an effect that did not start, as the missing and corrupt files show
    // further down.
    unsigned id = audio_->playEffect("beep.mp3");
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(audio_->isEffectPlaying(id));
    unsigned again = audio_->playEffect("beep.mp3");
    EXPECT_NE(again, id);
    // Two plays of one file give two ids but a single cache entry, so the sound is loaded once and
    // shared.
    EXPECT_EQ(audio_->cachedEffectCount(), 1u);
    // A 0.3 s effect is over after a second of the dummy device's real time.
    SDL_Delay(1000);
    EXPECT_FALSE(audio_->isEffectPlaying(id));
    // None of the steps above may log, including playing the same file as music and as an effect.
    EXPECT_TRUE(lines_.empty());
}

// Music and effects are tried separately with each file, and the log is cleared between them, so
// that each failure has to log exactly one line itself.
TEST_F(SdlAudio, MissingOrCorruptFilesLogOneLineAndPlayNothing) {
    struct Case {
        const char* file;
        const char* words;
    } cases[] = {{"absent.mp3", "missing"}, {"corrupt.mp3", "does not decode"}};
    for (const Case& c : cases) {
        lines_.clear();
        audio_->playBackgroundMusic(c.file, true);
        EXPECT_FALSE(audio_->isBackgroundMusicPlaying()) << c.file;
        // Stops the test when nothing was logged, since the next checks read lines_[0].
        ASSERT_EQ(lines_.size(), 1u) << c.file;
        EXPECT_NE(lines_[0].find(c.file), std::string::npos);
        EXPECT_NE(lines_[0].find(c.words), std::string::npos) << lines_[0];
        lines_.clear();
        EXPECT_EQ(audio_->playEffect(c.file), 0u) << c.file;
        EXPECT_EQ(lines_.size(), 1u) << c.file;
    }
    // A failed switch does not leave the previous music half-loaded.
    audio_->playBackgroundMusic("beep.mp3", false);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
}

TEST_F(SdlAudio, WhenEveryChannelPlaysTheOldestEffectGivesWay) {
    // With -1 SDL_mixer changes nothing and returns the number of channels, so the test follows
    // whatever count the engine has set up.
    const int channels = Mix_AllocateChannels(-1);
    ASSERT_GT(channels, 0);
    std::vector<unsigned> ids;
    // Long effects, so that none ends by itself while the test runs.
    for (int i = 0; i < channels; ++i) ids.push_back(audio_->playEffect("long.mp3"));
    for (unsigned id : ids) ASSERT_TRUE(audio_->isEffectPlaying(id));
    // Each round pushes out one more of the long effects in the order they began: round 0 ends
    // ids[0] and spares ids[1]. The last round reads ids[3], so at least four channels are needed.
    for (int extra = 0; extra < 3; ++extra) {
        const unsigned newest = audio_->playEffect("beep.mp3");
        EXPECT_NE(newest, 0u) << "a sound more than the channels still plays";
        EXPECT_TRUE(audio_->isEffectPlaying(newest));
        EXPECT_FALSE(audio_->isEffectPlaying(ids[extra])) << "the oldest gave way";
        EXPECT_TRUE(audio_->isEffectPlaying(ids[extra + 1])) << "only the oldest";
    }
    EXPECT_TRUE(lines_.empty()) << lines_.front();
    audio_->stopAllEffects();
}

// Volumes run from 0 to 1, so -1 becomes 0 and 3 becomes 1. A setting of 0.5 must reach the mixer
// as half of MIX_MAX_VOLUME, and passing -1 reads that value without changing it.
TEST_F(SdlAudio, VolumesAreClamped) {
    audio_->setBackgroundMusicVolume(-1);
    EXPECT_EQ(audio_->backgroundMusicVolume(), 0);
    audio_->setEffectsVolume(3);
    EXPECT_EQ(audio_->effectsVolume(), 1);
    audio_->setBackgroundMusicVolume(0.5f);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
}

// The module engine opens the real module of this build, as the game does beside its executable.
class ModuleAudio : public SdlAudio {
  protected:
    // These tests create their own module engine, and an SDL engine opened beside it would blur
    // what the mixer reports.
    bool opensEngine() const override { return false; }
    // Drains the main queue, as the frames do, until the engine has left Loading (or 10 s have passed).
    static void waitUntilSettled(ModuleAudioEngine& audio) {
        // 1000 rounds of 10 ms give the 10 s limit. The state is checked again after the drain so
        // that a load which has just settled costs no extra sleep. On a timeout this simply
        // returns, and the caller's check of the state fails.
        for (int i = 0; i < 1000 && audio.state() == ModuleAudioEngine::State::Loading; ++i) {
            engine::MainQueue::drain();
            if (audio.state() == ModuleAudioEngine::State::Loading) SDL_Delay(10);
        }
    }
};

TEST_F(ModuleAudio, WhatIsAskedBeforeTheModuleIsUpPlaysOnceItIs) {
    auto audio =
        ModuleAudioEngine::createFromPath(std::string(ZILVO_BINARY_DIR) + "/" + engine::kAudioModuleFile);
    // These four requests arrive while the engine is still loading. It has to remember them and
    // carry them out once the module is up.
    audio->setBackgroundMusicVolume(0.5f);
    audio->preloadEffect("beep.mp3");
    audio->playBackgroundMusic("long.mp3", true);
    audio->playEffect("beep.mp3");
    // Nothing comes up before a drain: the title asks for its music in its first frame, before that.
    EXPECT_EQ(audio->state(), ModuleAudioEngine::State::Loading);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "answers as the music will be";
    // The engine already answers that music plays, while the mixer itself still has none.
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    waitUntilSettled(*audio);
    ASSERT_EQ(audio->state(), ModuleAudioEngine::State::Up) << (lines_.empty() ? "" : lines_.front());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // The remembered requests have now reached the mixer: the long track plays, at half volume as
    // asked before the load.
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    EXPECT_GE(Mix_Playing(-1), 1) << "the effect asked for meanwhile sounds";
    // From now on the calls go straight through.
    audio->pauseBackgroundMusic();
    // The mixer is paused at once, with no further drain, so the call was not queued.
    EXPECT_EQ(Mix_PausedMusic(), 1);
    EXPECT_NE(audio->playEffect("beep.mp3"), 0u);
    EXPECT_TRUE(lines_.empty()) << lines_.front();
}

TEST_F(ModuleAudio, AModuleThatDoesNotLoadLeavesTheGameSilentWithOneLine) {
    // The first path names a module that was never put in the scratch folder, the second a file
    // that exists but is no library. Both have to end in the same silent state.
    const std::string cases[] = {dir_ + "/" + engine::kAudioModuleFile, dir_ + "/corrupt.mp3"};
    for (const std::string& path : cases) {
        lines_.clear();
        auto audio = ModuleAudioEngine::createFromPath(path);
        audio->playBackgroundMusic("long.mp3", true);
        waitUntilSettled(*audio);
        EXPECT_EQ(audio->state(), ModuleAudioEngine::State::Silent) << path;
        ASSERT_EQ(lines_.size(), 1u) << path;
        EXPECT_NE(lines_[0].find("cannot load the audio module " + path), std::string::npos) << lines_[0];
        // Silent as the null engine: the music's state is kept for the game's questions, nothing sounds.
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
        // In the silent state an effect gets id 0 like any that did not start, and asking for it
        // adds no second log line.
        EXPECT_EQ(audio->playEffect("beep.mp3"), 0u);
        EXPECT_EQ(Mix_PlayingMusic(), 0);
        EXPECT_EQ(lines_.size(), 1u);
    }
}

}  // namespace
