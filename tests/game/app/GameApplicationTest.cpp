#include "app/GameApplication.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/SceneFlow.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/nodes/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/services/FileUtils.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"
#include "host/RecordingHost.h"
#include "nubrix/SplashMenu.h"
#include "state/MXGameConfig.h"
#include "storekit/Store.h"
#include "storekit/StoreEvents.h"

namespace {

// An empty layer that takes the place of the real menu. runningScreen() knows it by its type, so
// it has to be the last child of its scene.
class TitleMark : public engine::Layer {
  public:
    static engine::Ptr<engine::Scene> scene() {
        engine::Ptr<engine::Scene> scene = engine::Scene::create();
        scene->addChild(engine::makeRef<TitleMark>());
        return scene;
    }
};

class Launch : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string resources = ZILVO_BINARY_DIR "/resources";
        // Checked before anything is installed. After a skip TearDown still runs, with directory
        // empty.
        if (access((resources + "/1024/ingame.plist").c_str(), R_OK) != 0)
            GTEST_SKIP() << "resources not built";
        engine::FileUtils::shared().setResourceRoot(resources);
        char pattern[] = "/tmp/zilvo-launch-XXXXXX";
        directory = mkdtemp(pattern);
        engine::FileUtils::shared().setWritablePath(directory + "/writable");
        engine::SettingsStore::shared().open(directory + "/settings.plist");
        host = std::make_shared<host::RecordingHost>();
        // The fixture keeps its own reference to the host and to the audio engine, so tests can
        // read the recorded calls after the app has used them.
        host::install(host);
        audio = std::make_shared<engine::NullAudioEngine>();
        engine::AudioEngine::install(audio);
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        engine::Director::shared().resetForTests();
        // These sizes select the "1024" picture set at scale 1: 800 is at least 512 high and 4096
        // is above 2048. The start-up test relies on that for its "using 1024" line.
        engine::Director::shared().setFrameSize(1024, 800);
        engine::Director::shared().setMaxTextureSize(4096);
        SceneFlow::setFactory(SceneFlow::kMenu, [] { return TitleMark::scene(); });
    }
    void TearDown() override {
        // The app goes first, while the host, audio and store it was launched with are still
        // installed.
        app = nullptr;
        engine::TextureCache::shared().removeAll();
        SceneFlow::setFactory(SceneFlow::kMenu, nullptr);
        engine::Director::shared().resetForTests();
        storekit::Store::shared().reset();
        // The sink writes into logLines, a member of this fixture, so it must be detached before
        // the fixture is destroyed.
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
        engine::AudioEngine::install(nullptr);
        host::install(nullptr);
        engine::FileUtils::shared().setSearchPaths({""});
        // Empty when SetUp skipped before making the folder; there is nothing to remove then.
        if (!directory.empty()) {
            std::string command = "rm -rf '" + directory + "'";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
    }
    // The pictures have to be set before app->launch(). The step of zero seconds then runs one
    // frame without using up any splash time, so tests that count seconds start from 0.
    void launch(std::vector<std::string> picturesAfterSplash = {}) {
        app = engine::makeRef<GameApplication>();
        app->setPicturesAfterSplash(std::move(picturesAfterSplash));
        ASSERT_TRUE(app->launch());
        engine::Director::shared().step(0);
    }
    // Names the screen by the last child of the running scene. With no scene, or one without
    // children, the answer is an empty string, which matches none of the names tests expect.
    std::string runningScreen() const {
        engine::Scene* scene = engine::Director::shared().getRunningScene();
        if (!scene || scene->getChildren().empty()) return "";
        engine::Node* front = scene->getChildren().back().get();
        if (dynamic_cast<Nubrix::SplashMenu*>(front)) return "splash";
        if (dynamic_cast<TitleMark*>(front)) return "title";
        return "other";
    }
    // Gives the index of the first equal line, or logLines.size() when there is none, so a missing
    // line counts as later than every logged one.
    size_t lineIndex(const std::string& line) const {
        return size_t(std::find(logLines.begin(), logLines.end(), line) - logLines.begin());
    }
    int callCount(const char* method) const {
        return int(host->callsTo("com/nubrix/base/Activity", method).size());
    }

    std::string directory;
    std::shared_ptr<host::RecordingHost> host;
    std::shared_ptr<engine::NullAudioEngine> audio;
    std::vector<std::string> logLines;
    engine::Ptr<GameApplication> app;
};

TEST_F(Launch, StartUpRunsInOrderAndEndsOnTheSplash) {
    launch();
    const char* order[] = {"new event handler", "store step 1", "store step 2", "store step 3", "using 1024"};
    for (size_t i = 1; i < sizeof order / sizeof *order; ++i) {
        EXPECT_LT(lineIndex(order[i - 1]), lineIndex(order[i])) << order[i - 1] << " before " << order[i];
        // Needed beside the order check, which a missing line would pass: with 5 lines logged it
        // gets index 5, and 4 < 5 holds. The first entry needs no check of its own, as it must lie
        // below the second.
        EXPECT_LT(lineIndex(order[i]), logLines.size()) << order[i] << " logged";
    }
    EXPECT_TRUE(storekit::Store::shared().initialized());
    EXPECT_FALSE(storekit::Store::shared().billingPublicKey().empty());
    EXPECT_EQ(storekit::StoreEventDispatcher::shared().handlerCount(), 1u);
    EXPECT_FLOAT_EQ(engine::Director::shared().getContentScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(engine::Director::shared().getVisibleSize().width, 1024);
    EXPECT_EQ(runningScreen(), "splash");
    // The fixture's reference is dropped early, to see the app's destruction take its handler out
    // of the dispatcher.
    app = nullptr;
    EXPECT_EQ(storekit::StoreEventDispatcher::shared().handlerCount(), 0u)
        << "the handler leaves with the app";
}

TEST_F(Launch, SavedSoundSwitchAndLanguageApplyAtLaunch) {
    struct Case {
        bool soundOn;
        int language;
        const char* tableFile;  // null: no table
    };
    const Case cases[] = {
        {false, 4, "static_data_vn.plist"},
        {true, 2, "static_data_th.plist"},
        {true, 7, nullptr},
    };
    for (const Case& c : cases) {
        engine::SettingsStore::shared().setBool("MXSoundOnOffKey", c.soundOn);
        MXGameConfig::setLanguage(c.language);
        // The table is static and outlives a launch. Cleared so that what is found below comes
        // from this round, not from the language before it.
        MXGameConfig::pText = nullptr;
        launch();
        const float volume = c.soundOn ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), volume) << "language " << c.language;
        EXPECT_FLOAT_EQ(audio->effectsVolume(), volume) << "language " << c.language;
        if (c.tableFile) {
            // The expected text is read from the named file itself, so the test shows which table
            // was loaded without repeating any wording.
            engine::Ptr<Nubrix::StaticText> expected = Nubrix::StaticText::create(c.tableFile);
            ASSERT_NE(expected, nullptr);
            ASSERT_NE(MXGameConfig::pText.get(), nullptr);
            EXPECT_STREQ(MXGameConfig::localizedText("touch_to_start"), expected->getValue("touch_to_start"))
                << c.tableFile;
        } else {
            EXPECT_EQ(MXGameConfig::pText.get(), nullptr);
        }
        // Ends this round's app and gives the director the same sizes as SetUp, so the next
        // launch() starts from the same state as the first.
        app = nullptr;
        engine::Director::shared().resetForTests();
        engine::Director::shared().setFrameSize(1024, 800);
        engine::Director::shared().setMaxTextureSize(4096);
    }
}

TEST_F(Launch, BackgroundAndForegroundStopTheLoopAndCancelTheComeBackNotification) {
    launch();
    std::vector<std::string> posted;
    engine::NotificationCenter& centre = engine::NotificationCenter::shared();
    for (const char* name :
         {GameApplication::kEnterBackgroundNotification, GameApplication::kEnterForegroundNotification})
        centre.addObserver(this, name, [&posted, name](engine::Ref*) { posted.push_back(name); });

    app->enterBackground();
    EXPECT_FALSE(engine::Director::shared().isAnimating());
    // Going to the background must not cancel anything; the one cancel counted further down
    // belongs to the return.
    EXPECT_EQ(callCount("cancelLocalNotification"), 0);
    app->enterBackground();  // hidden, then minimised: still one trip
    app->enterForeground();
    EXPECT_TRUE(engine::Director::shared().isAnimating());
    // The observers write into the local vector posted, so they are removed before it goes out of
    // scope.
    centre.removeAllObservers(this);

    // Three calls were made but only two posts are expected: the second enterBackground() must add
    // none.
    EXPECT_EQ(posted, (std::vector<std::string>{GameApplication::kEnterBackgroundNotification,
                                                GameApplication::kEnterForegroundNotification}));
    auto cancels = host->callsTo("com/nubrix/base/Activity", "cancelLocalNotification");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(std::get<int>(cancels[0].args.at(0)), GameApplication::kComeBackNotificationId);
    const auto& calls = audio->calls;
    auto pause = std::find(calls.begin(), calls.end(), "pauseBackgroundMusic");
    auto resume = std::find(calls.begin(), calls.end(), "resumeBackgroundMusic");
    EXPECT_NE(pause, calls.end());
    EXPECT_GT(resume, pause) << "music paused, then resumed";
}

TEST_F(Launch, EverySplashEndOpensTheTitleAndReportsOpenGame) {
    launch();
    // The second round posts the splash's end while the title is already up, and must still end on
    // the title. The host keeps all its calls, so the number of events equals n: 1, then 2.
    for (int n = 1; n <= 2; ++n) {
        engine::NotificationCenter::shared().postNotification(Nubrix::SplashMenu::kEndNotification);
        engine::Director::shared().step(0);
        EXPECT_EQ(runningScreen(), "title");
        auto events = host->callsTo("com/nubrix/base/Activity", "logEvent");
        ASSERT_EQ(int(events.size()), n);
        EXPECT_EQ(std::get<std::string>(events.back().args.at(0)), "open_game");
    }
}

// The title's pictures decode on a worker while the splash shows, not when the title's first frame wants
// them: begun once the splash is up, after the purge that follows its first frame (which would drop them).
TEST_F(Launch, TheTitlesPicturesDecodeAheadWhileTheSplashShows) {
    launch({"ingame.png"});
    const std::string atlas = engine::FileUtils::shared().fullPathForFilename("ingame.png");
    ASSERT_FALSE(atlas.empty());
    engine::TextureCache& cache = engine::TextureCache::shared();
    float shown = 0;
    // Steps on while the next 0.1 s still ends before the limit, checking that nothing has begun.
    // With a limit of 0.35 it would stop at 0.3, and the 0.2 s step below would reach 0.5, past
    // the limit.
    for (; shown + 0.1f < GameApplication::kDecodeTitleAfter; shown += 0.1f) {
        engine::Director::shared().step(0.1f);
        EXPECT_EQ(cache.aheadState(atlas), engine::TextureCache::AheadState::None) << shown << " s in";
    }
    engine::Director::shared().step(0.2f);
    // How far the worker has got depends on timing, so the test only rules out None.
    EXPECT_NE(cache.aheadState(atlas), engine::TextureCache::AheadState::None)
        << "not decoding ahead " << shown + 0.2f << " s into the splash";
    EXPECT_EQ(runningScreen(), "splash");
}

}  // namespace
