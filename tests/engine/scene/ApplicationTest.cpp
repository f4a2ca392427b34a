/*
 * Checks how engine::Application handles launch, background and foreground, using a subclass that
 * writes one letter for each hook it gets. The tests drive the public calls and compare the
 * letters, so a missing, repeated or misordered hook shows up as a different string.
 */
#include "engine/scene/Application.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RecordingApplication : public engine::Application {
  public:
    explicit RecordingApplication(bool launchAnswer = true) : answer(launchAnswer) {}
    std::string events;
    bool answer;

  protected:
    bool didFinishLaunching() override {
        events += "L";
        return answer;
    }
    void didEnterBackground() override { events += "B"; }
    void willEnterForeground() override { events += "F"; }
};

TEST(Application, EachHookRunsOncePerChangeOfState) {
    struct Case {
        const char* drive;  // l launch, b background, f foreground
        const char* events;
    };
    // Driving "lfbf" gives "LBF": the f right after launch finds nothing in the background and is
    // dropped, then b and the last f both count. In "bfl" the first two events come before the
    // launch, so only L is written.
    const Case cases[] = {
        {"lbf", "LBF"},  {"bfl", "L"},    {"lbbf", "LBF"},    {"lbff", "LBF"},
        {"lfbf", "LBF"}, {"llbf", "LBF"}, {"lbfbf", "LBFBF"},
    };
    for (const Case& c : cases) {
        RecordingApplication app;
        for (const char* step = c.drive; *step; ++step) {
            if (*step == 'l') app.launch();
            if (*step == 'b') app.enterBackground();
            if (*step == 'f') app.enterForeground();
        }
        EXPECT_EQ(app.events, c.events) << "driven " << c.drive;
    }
}

TEST(Application, FailedLaunchIgnoresLaterLifecycleEvents) {
    RecordingApplication app(false);
    EXPECT_FALSE(app.launch());
    // The refusal is remembered: asking again answers false without running the hook a second
    // time.
    EXPECT_FALSE(app.launch());
    app.enterBackground();
    app.enterForeground();
    EXPECT_EQ(app.events, "L");
    EXPECT_FALSE(app.isLaunched());
}

TEST(Application, CurrentIsTheLaunchedObjectUntilItIsDestroyed) {
    {
        RecordingApplication app;
        EXPECT_NE(engine::Application::current(), &app);
        app.launch();
        EXPECT_EQ(engine::Application::current(), &app);
        EXPECT_TRUE(app.isLaunched());
        app.enterBackground();
        EXPECT_TRUE(app.isInBackground());
    }
    EXPECT_EQ(engine::Application::current(), nullptr);
}

}  // namespace
