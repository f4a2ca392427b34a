// The game in a real window on a virtual display: an idle title costs little CPU, a hidden window almost
// none, and a window resized to another shape shows the whole screen letterboxed and takes clicks through
// the same letterbox.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "DriverSupport.h"
#include "VirtualDisplay.h"

namespace {

using window_test::VirtualDisplay;

void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xwd"})
            if (window_test::findProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
        display_.reset(new VirtualDisplay());
        if (!display_->ok()) GTEST_SKIP() << "Xvfb does not start here";
        folder_ = driver::makeTempFolder();
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            driver::waitForExit(pid_, 20);
        }
        if (!folder_.empty()) driver::removeFolder(folder_);
    }

    // Starts the game in a window on the display and waits for its window; its X window id. A game that
    // could not open the display at all runs its demo headless and says so: that is the display's fault,
    // not the game's, and it is tried once more on a fresh display before the test gives up.
    std::string startWindow(const std::vector<std::string>& args) {
        std::string id = startWindowOnce(args);
        if (!id.empty() || driver::readFile(folder_ + "/err").find("zilvo: no video") == std::string::npos)
            return id;
        std::fprintf(stderr, "the game found no display at %s; trying again on a fresh one\n%s",
                     display_->name().c_str(), driver::readFile(folder_ + "/err").substr(0, 400).c_str());
        kill(pid_, SIGTERM);
        driver::waitForExit(pid_, 20);
        pid_ = -1;
        driver::removeFolder(folder_ + "/data");
        driver::writeFile(folder_ + "/err", "");
        display_.reset(new VirtualDisplay());
        if (!display_->ok()) return "";
        return startWindowOnce(args);
    }
    std::string startWindowOnce(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--data-dir", folder_ + "/data", "--size", "1024x800"};
        all.insert(all.end(), args.begin(), args.end());
        pid_ = driver::startZilvo(all, folder_ + "/out", folder_ + "/err", display_->environment());
        // SDL may open its window again while it makes an OpenGL renderer (for a visual that has one), so
        // the first window seen can be gone a moment later: the id counts once a later look finds it too.
        std::string seen;
        for (int i = 0; i < 200; ++i) {
            if (driver::readFile(folder_ + "/err").find("zilvo: no video") != std::string::npos) return "";
            std::string ids = window_test::runTool(
                {window_test::findProgram("xdotool"), "search", "--pid", std::to_string(pid_)},
                display_->environment());
            while (!ids.empty() && ids.back() == '\n') ids.pop_back();
            const std::string id = ids.substr(ids.rfind('\n') == std::string::npos ? 0 : ids.rfind('\n') + 1);
            if (!id.empty() && id == seen) return id;
            seen = id;
            sleepFor(id.empty() ? 0.05 : 0.3);
        }
        return "";
    }
    std::string xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> all = {window_test::findProgram("xdotool")};
        all.insert(all.end(), args.begin(), args.end());
        int status = 0;
        std::string out = window_test::runTool(all, display_->environment(), &status);
        EXPECT_EQ(status, 0) << "xdotool " << args[0]
                             << "; the game said: " << driver::readFile(folder_ + "/err");
        return out;
    }
    // The process's own CPU time over `seconds` of wall time, as a share of one core.
    double cpuShare(double seconds) {
        const double before = window_test::cpuSeconds(pid_);
        sleepFor(seconds);
        const double after = window_test::cpuSeconds(pid_);
        EXPECT_GE(before, 0);
        EXPECT_GE(after, 0) << "the game ended while it was measured";
        return (after - before) / seconds;
    }
    window_test::WindowPicture capture(const std::string& window) {
        const std::string path = folder_ + "/window.xwd";
        window_test::runTool({window_test::findProgram("xwd"), "-silent", "-id", window, "-out", path},
                             display_->environment());
        window_test::WindowPicture picture;
        EXPECT_TRUE(window_test::readXwd(driver::readFile(path), &picture)) << "no picture of the window";
        return picture;
    }

    std::unique_ptr<VirtualDisplay> display_;
    std::string folder_;
    pid_t pid_ = -1;
};

TEST_F(WindowTest, IdleTitleCostsLittleAndAHiddenWindowAlmostNothing) {
    const std::string window = startWindow({"--start", "menu"});
    ASSERT_FALSE(window.empty()) << driver::readFile(folder_ + "/err");
    // The title's animation plays for a few seconds; then the prompt blinks and nothing else happens.
    sleepFor(6);
    const double idle = cpuShare(10);
    EXPECT_LT(idle, 0.10) << "an idle title in a window takes " << idle << " of a core";

    xdotool({"windowunmap", "--sync", window});
    sleepFor(1);
    const double hidden = cpuShare(4);
    EXPECT_LT(hidden, 0.02) << "a hidden window takes " << hidden << " of a core";
}

// The back button's centre on the settings screen, in design points, from a headless dump.
bool backButtonCentre(const std::string& folder, double* x, double* y) {
    driver::writeFile(folder + "/dump.txt", "wait 2\ndump " + folder + "/settings.json\n");
    driver::Outcome run = driver::runZilvo({"--headless", "--data-dir", folder + "/headless", "--start",
                                            "settings", "--script", folder + "/dump.txt"},
                                           folder);
    if (run.status != 0) return false;
    rapidjson::Document dump;
    dump.Parse(driver::readFile(folder + "/settings.json").c_str());
    if (dump.HasParseError()) return false;
    std::vector<const rapidjson::Value*> todo = {&dump["nodes"]};
    while (!todo.empty()) {
        const rapidjson::Value& node = *todo.back();
        todo.pop_back();
        if (node.HasMember("frame") && std::string(node["frame"].GetString()) == "btn_backmenu.png") {
            *x = (node["world_left"].GetDouble() + node["world_right"].GetDouble()) / 2;
            *y = (node["world_bottom"].GetDouble() + node["world_top"].GetDouble()) / 2;
            return true;
        }
        if (node.HasMember("children"))
            for (const rapidjson::Value& child : node["children"].GetArray()) todo.push_back(&child);
    }
    return false;
}

TEST_F(WindowTest, AResizedWindowShowsTheWholeScreenLetterboxedAndClicksLandThroughIt) {
    double backX = 0, backY = 0;
    ASSERT_TRUE(backButtonCentre(folder_, &backX, &backY)) << "no back button on the settings screen";

    const std::string window = startWindow({"--start", "settings"});
    ASSERT_FALSE(window.empty()) << driver::readFile(folder_ + "/err");
    sleepFor(2);
    xdotool({"windowsize", "--sync", window, "800", "500"});
    sleepFor(1);

    // 1024 x 800 in 800 x 500: 640 x 500 in the middle, bars of 80 at the left and right.
    const window_test::WindowPicture picture = capture(window);
    ASSERT_EQ(picture.width, 800);
    ASSERT_EQ(picture.height, 500);
    int barPixelsLit = 0, framePixelsLit = 0;
    for (int y = 0; y < 500; y += 5) {
        for (int x : {0, 40, 77, 722, 760, 799}) barPixelsLit += picture.at(x, y) != 0;
        for (int x : {83, 200, 400, 600, 717}) framePixelsLit += picture.at(x, y) != 0;
    }
    EXPECT_EQ(barPixelsLit, 0) << "the bars are not black";
    EXPECT_GT(framePixelsLit, 400) << "the screen is not drawn between the bars";
    // The top of the screen (the back button) is in the picture: the frame spans the window's height.
    int topRowLit = 0;
    for (int x = 83; x < 717; ++x) topRowLit += picture.at(x, 1) != 0;
    EXPECT_GT(topRowLit, 300) << "the top of the screen is cut off";

    // The back button through the letterbox: the settings return to the prepare scene, which shows an ad.
    EXPECT_EQ(driver::readFile(folder_ + "/data/host.log").find("showCBAds"), std::string::npos);
    const double scale = 500.0 / 800.0;
    const int clickX = int(80 + backX * scale + 0.5), clickY = int((800 - backY) * scale + 0.5);
    xdotool({"mousemove", "--window", window, std::to_string(clickX), std::to_string(clickY)});
    xdotool({"click", "--window", window, "1"});
    bool prepareOpened = false;
    for (int i = 0; i < 100 && !prepareOpened; ++i) {
        sleepFor(0.05);
        prepareOpened = driver::readFile(folder_ + "/data/host.log").find("showCBAds") != std::string::npos;
    }
    EXPECT_TRUE(prepareOpened) << "the click at " << clickX << "," << clickY << " did not press back";
}

}  // namespace

namespace {

// A session played with the mouse in the window, recorded; its replay headless ends on the same picture,
// pixel for pixel, with the same stored settings.
TEST_F(WindowTest, ASessionRecordedInTheWindowReplaysHeadlessToTheSamePixelsAndSettings) {
    const std::string recording = folder_ + "/session.txt";
    const std::string window = startWindow({"--record", recording});
    ASSERT_FALSE(window.empty()) << driver::readFile(folder_ + "/err");
    // Design points to window points: the window is the frame, 1024 x 800, y down. A click's press and
    // release come frames apart: `down` and `up` in the recording.
    auto click = [&](int x, int y, double after) {
        xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(800 - y)});
        xdotool({"click", "--window", window, "1"});
        sleepFor(after);
    };
    sleepFor(7);           // the splash, then the title's animation
    click(743, 394, 1);    // the daily reward's OK
    click(512, 300, 3);    // the title: on to the prepare scene
    click(872, 77, 1.5);   // the start button slides in
    click(872, 77, 3);     // and starts the battle
    click(512, 400, 1.5);  // the tutorial's two pages
    click(512, 400, 2);
    // A drag on the battlefield: down, moves, up.
    xdotool({"mousemove", "--window", window, "600", "400"});
    xdotool({"mousedown", "--window", window, "1"});
    for (int x = 610; x <= 660; x += 10) xdotool({"mousemove", "--window", window, std::to_string(x), "420"});
    xdotool({"mouseup", "--window", window, "1"});
    sleepFor(1);
    click(64, 740, 1.5);  // pause
    click(512, 400, 2);   // resume
    kill(pid_, SIGTERM);
    EXPECT_EQ(driver::waitForExit(pid_, 20), 143) << driver::readFile(folder_ + "/err");
    pid_ = -1;

    const std::string script = driver::readFile(recording);
    EXPECT_EQ(script.rfind("record seed ", 0), 0u) << script.substr(0, 80);
    // In the order played; a click's press and release may land in one frame or in two (a loaded machine),
    // so a `wait` may stand between them.
    std::size_t at = 0;
    for (const char* line : {"\ndown 743 394\n", "\nup 743 394\n", "\ndown 600 400\n", "\nmove 660 380\n",
                             "\nup 660 380\n", "\ndown 64 740\n", "\nup 64 740\n"}) {
        const std::size_t found = script.find(line, at);
        EXPECT_NE(found, std::string::npos) << "no " << line << " after " << at << " in\n" << script;
        if (found != std::string::npos) at = found + 1;
    }

    driver::writeFile(folder_ + "/replay.txt",
                      script + "expect-screen GameScene\nscreenshot " + folder_ + "/replayed.png\n");
    driver::Outcome replayed = driver::runZilvo(
        {"--headless", "--data-dir", folder_ + "/replayed", "--script", folder_ + "/replay.txt"}, folder_);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const std::string recorded = driver::readFile(recording + ".png");
    ASSERT_FALSE(recorded.empty()) << "no last frame beside the recording";
    EXPECT_TRUE(recorded == driver::readFile(folder_ + "/replayed.png"))
        << "the replay's last picture differs from the window's";
    EXPECT_EQ(driver::readFile(folder_ + "/data/settings.plist"),
              driver::readFile(folder_ + "/replayed/settings.plist"));
}

}  // namespace
