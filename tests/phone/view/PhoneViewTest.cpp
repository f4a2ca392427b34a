/*
 * Drives PhoneView inside the test process as a phone's shell would: create the surface, step
 * frames of 1/60 s, pass in touches and keys, lose and recreate the surface, destroy. The fixture
 * installs a recording host, so what the view asks of the phone is counted and compared, and a log
 * sink that gathers the engine's lines. The view is reached through shared() and a start after
 * destroy is refused, so each test needs a process of its own.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/SceneFlow.h"
#include "battle/BattleLauncher.h"
#include "boot/CoreStart.h"
#include "engine/core/Log.h"
#include "engine/render/MessageBox.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/services/SettingsStore.h"
#include "host/RecordingHost.h"
#include "phone/PhoneView.h"
#include "phone/ViewHost.h"

namespace {

using phone::PhoneView;
using phone::TouchInput;
using phone::TouchPhase;

const char* const kResources = ZILVO_BINARY_DIR "/resources";
constexpr double kFrame = 1.0 / 60;

class PhoneViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        recorder = std::make_shared<host::RecordingHost>();
        // Installed before the first call to the view, so that even the report of a failed first
        // start is recorded.
        host::install(recorder);
        // mkdtemp writes the name it chose over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/zilvo-phone-view-XXXXXX";
        dir = mkdtemp(pattern);
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        // The sink captured a pointer to this fixture and must be gone before the fixture is.
        engine::setLogSink(nullptr);
        if (!HasFailure()) {
            const std::string command = "rm -rf '" + dir + "'";
            if (std::system(command.c_str()) != 0) std::perror("rm");
        }
    }

    PhoneView& view() { return PhoneView::shared(); }
    bool start(int w = 1024, int h = 800) { return view().surfaceCreated(w, h, kResources, dir, 0); }
    void frames(double seconds) {
        // Rounding keeps a quotient just below a whole number from losing a frame: 0.1 s gives 6
        // frames, 2 s give 120. A failed ASSERT leaves only this helper, and the test itself goes
        // on.
        for (int i = 0; i < int(std::lround(seconds / kFrame)); ++i) ASSERT_TRUE(view().frame(kFrame));
    }
    std::vector<uint32_t> picture() {
        int w = 0, h = 0;
        view().frameSize(&w, &h);
        std::vector<uint32_t> pixels(std::size_t(w) * std::size_t(h));
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(view().readFrame(pixels.data(), pixels.size()));
        return pixels;
    }
    // Takes frame pixels with y down. Both phases carry the same touch id and point, no frame is
    // stepped between them, and a refused Began means that no Ended is sent.
    bool tap(float x, float y) {
        const TouchInput touch{0, x, y};
        return view().touches(TouchPhase::Began, &touch, 1) && view().touches(TouchPhase::Ended, &touch, 1);
    }
    std::size_t callsTo(const char* method) const {
        return recorder->callsTo(phone::kViewClass, method).size();
    }
    // Searches the lines gathered since the test began; they are not cleared between steps, so a
    // match may come from an earlier one.
    bool logged(const std::string& part) const {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    std::shared_ptr<host::RecordingHost> recorder;
    std::string dir;
    std::vector<std::string> lines;
};

TEST_F(PhoneViewTest, CallsInTheWrongOrderAreRefusedAndFailedStartsAreToldToTheHost) {
    const TouchInput touch{0, 100, 100};
    // As large as the frame start() asks for, so readFrame is refused below for the state of the
    // view and not for a short buffer.
    std::vector<uint32_t> pixels(1024 * 800);

    // Nothing before the surface.
    EXPECT_FALSE(view().frame(kFrame));
    EXPECT_TRUE(logged("phone view: frame before the surface was created"));
    EXPECT_FALSE(view().touches(TouchPhase::Began, &touch, 1));
    EXPECT_FALSE(view().backKey());
    EXPECT_FALSE(view().pause());
    EXPECT_FALSE(view().surfaceLost());
    EXPECT_FALSE(view().lowMemory());
    EXPECT_FALSE(view().readFrame(pixels.data(), pixels.size()));

    // Starts that cannot be made: a log line, false, and the host told why; a later good start still works.
    struct BadStart {
        int w, h;
        std::string resources;
    };
    // Each row has one fault only: the bad sizes come with the good folder, the bad folders with a
    // good size.
    const BadStart bad[] = {{0, 800, kResources},
                            {1024, -5, kResources},
                            {9000, 800, kResources},
                            {1024, 800, "/nonexistent/zilvo"},
                            {1024, 800, ""}};
    std::size_t told = 0;
    for (const BadStart& b : bad) {
        EXPECT_FALSE(view().surfaceCreated(b.w, b.h, b.resources, dir, 0))
            << b.w << "x" << b.h << " " << b.resources;
        // Counts on by one for each row, so both a start that fails silently and one reported
        // twice are caught.
        EXPECT_EQ(callsTo("startFailed"), ++told) << b.w << "x" << b.h << " " << b.resources;
        // Staying in NoSurface is what lets the good start after the loop succeed on the same
        // view.
        EXPECT_EQ(view().state(), PhoneView::State::NoSurface);
    }
    EXPECT_TRUE(logged("does not exist"));
    ASSERT_TRUE(start());
    EXPECT_EQ(view().state(), PhoneView::State::Running);

    // A second surface, a recreation with nothing lost, bad steps and touch events: refused, the game goes
    // on.
    EXPECT_FALSE(start());
    EXPECT_TRUE(logged("a second surface"));
    EXPECT_EQ(callsTo("startFailed"), told) << "the running core did not fail";
    EXPECT_FALSE(view().surfaceRecreated(1024, 800));
    EXPECT_FALSE(view().frame(std::nan("")));
    EXPECT_FALSE(view().frame(-1));
    EXPECT_FALSE(view().touches(TouchPhase::Began, &touch, 0));
    EXPECT_FALSE(view().touches(TouchPhase::Began, nullptr, 1));
    const TouchInput notANumber{1, std::nanf(""), 3};
    EXPECT_FALSE(view().touches(TouchPhase::Began, &notANumber, 1));
    EXPECT_FALSE(view().surfaceChanged(0, 800));
    EXPECT_FALSE(view().readFrame(pixels.data(), 10));
    // A frame that still succeeds shows that none of the refusals above stopped the running game.
    EXPECT_TRUE(view().frame(kFrame));

    // Paused: no frames and no input until the return.
    EXPECT_TRUE(view().pause());
    EXPECT_FALSE(view().frame(kFrame));
    EXPECT_FALSE(view().touches(TouchPhase::Began, &touch, 1));
    EXPECT_TRUE(view().resume());
    EXPECT_TRUE(view().frame(kFrame));

    // The surface lost: nothing to step or draw until it comes back.
    EXPECT_TRUE(view().surfaceLost());
    EXPECT_FALSE(view().frame(kFrame));
    EXPECT_FALSE(view().readFrame(pixels.data(), pixels.size()));
    // A surface already lost cannot be lost again, and a recreation with a bad size leaves it
    // lost, so the good one after it still works.
    EXPECT_FALSE(view().surfaceLost());
    EXPECT_FALSE(view().surfaceRecreated(-1, 800));
    EXPECT_TRUE(view().surfaceRecreated(1024, 800));
    EXPECT_TRUE(view().frame(kFrame));

    // Destroyed: final.
    EXPECT_TRUE(view().destroy());
    EXPECT_FALSE(view().touches(TouchPhase::Began, &touch, 1));
    EXPECT_TRUE(logged("phone view: touches after destroy"));
    EXPECT_FALSE(view().frame(kFrame));
    EXPECT_FALSE(start());
    EXPECT_FALSE(view().destroy());
    EXPECT_EQ(view().state(), PhoneView::State::Destroyed);
}

TEST_F(PhoneViewTest, SurfaceLostAndRecreatedInABattleDrawsTheSamePictureWithTheSameUploads) {
    ASSERT_TRUE(start());
    frames(0.1);
    // The battle is put straight on the director, so the test does not depend on taps through the
    // menus.
    engine::Director::shared().replaceScene(BattleLauncher::startBattle());
    frames(2);
    // No frame is stepped between this picture and those taken in the loop. The game stands still,
    // so the pictures can be compared exactly.
    const std::vector<uint32_t> before = picture();
    const std::size_t uploads = view().core()->renderer()->textureStore().textureCount();
    // With no textures at all, the equal counts checked below would prove nothing.
    ASSERT_GT(uploads, 0u);

    // Several rounds, so that something lost or left over in one recreation has a chance to add up
    // and show in the next.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(view().surfaceLost());
        EXPECT_EQ(view().core()->renderer(), nullptr) << "the lost surface's pictures are released";
        ASSERT_TRUE(view().surfaceRecreated(1024, 800));
        const std::vector<uint32_t> after = picture();
        // Must hold before the loop below, which indexes both pictures by the length of one.
        ASSERT_EQ(after.size(), before.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < after.size(); ++i) differ += (after[i] != before[i]);
        EXPECT_EQ(differ, 0u) << "round " << round;
        // The renderer is null while the surface is lost, so it is fetched through core() again
        // after each recreation and not kept.
        EXPECT_EQ(view().core()->renderer()->textureStore().textureCount(), uploads) << "round " << round;
    }
    // A low-memory warning releases what nothing shows; what is shown stays.
    ASSERT_TRUE(view().lowMemory());
    EXPECT_EQ(picture(), before);

    // The battle goes on from where it was.
    frames(1);
    EXPECT_EQ(view().debugRunningScreen(), "GameScene");
    EXPECT_TRUE(view().destroy());
}

TEST_F(PhoneViewTest, TheLeaderboardNameBoxAsksForTheSoftKeyboardAndTakesTheTypedName) {
    ASSERT_TRUE(start());
    frames(0.1);
    ASSERT_TRUE(SceneFlow::replaceWith(SceneFlow::kLeaderboard));
    frames(2);
    // The prompt asks for a name, but the keyboard waits until the player touches the box.
    EXPECT_EQ(callsTo("showKeyboard"), 0u);
    EXPECT_FALSE(view().insertText("early")) << "no box has the focus yet";

    // The name box sits at (382, 320.5) in design points: frame pixels at 1024 x 800 with y down.
    ASSERT_TRUE(tap(382, 800 - 320.5f));
    EXPECT_EQ(callsTo("showKeyboard"), 1u);
    EXPECT_EQ(callsTo("hideKeyboard"), 0u);
    // Four letters less the last one leave "Ann", so the stored name shows that typing, deleting
    // and the return key all took effect.
    EXPECT_TRUE(view().insertText("Annx"));
    EXPECT_TRUE(view().deleteBackward());
    EXPECT_TRUE(view().returnKey());
    EXPECT_EQ(callsTo("hideKeyboard"), 1u);
    EXPECT_EQ(engine::SettingsStore::shared().getString("MXUserNameKey"), "Ann");
    EXPECT_FALSE(view().insertText("late")) << "the return ended the editing";
    EXPECT_TRUE(view().destroy());
}

TEST_F(PhoneViewTest, TheTitlesBackKeyAsksTheHostToFinishOnce) {
    ASSERT_TRUE(start());
    frames(0.1);
    ASSERT_TRUE(SceneFlow::replaceWith(SceneFlow::kMenu));
    frames(1);
    EXPECT_EQ(callsTo("finish"), 0u);
    ASSERT_TRUE(view().backKey());
    EXPECT_EQ(callsTo("finish"), 1u);
    frames(0.1);
    // The result is not checked here; what counts is that the host is not asked a second time.
    view().backKey();
    EXPECT_EQ(callsTo("finish"), 1u);
    EXPECT_TRUE(view().destroy());
}

TEST_F(PhoneViewTest, MessageBoxesGoToTheHostsAlertWhileItHasOne) {
    ASSERT_TRUE(start());
    engine::showMessageBox("Shop", "Thank you!");
    const auto calls = recorder->callsTo(phone::kViewClass, "showMessageBox");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (host::Args{std::string("Shop"), std::string("Thank you!")}));
    // The host's alert takes the place of the log line; the message does not go to both.
    EXPECT_FALSE(logged("message box: Shop"));

    // A host without the alert: the engine's own fallback, the log headless.
    recorder->remove(phone::kViewClass, "showMessageBox");
    engine::showMessageBox("Shop", "Again");
    EXPECT_TRUE(logged("message box: Shop: Again"));

    // After destroy the host's alert is no longer asked.
    recorder->clear();
    EXPECT_TRUE(view().destroy());
    engine::showMessageBox("Late", "Text");
    EXPECT_EQ(recorder->callsTo(phone::kViewClass, "showMessageBox").size(), 0u);
}

}  // namespace
