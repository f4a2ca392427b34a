/*
 * These tests drive the Nubrix static calls against a recording host that plays the Java side. A
 * test tells the recorder what to answer for a class, method and signature, makes the native call,
 * then reads back the recorded call, the returned value and the captured log lines. The last test
 * goes the other way: it calls the JNI entry points as plain functions and watches the
 * notifications and settings they change. Host and log sink are process-wide, so the fixture puts
 * them in before each test and takes them out after it.
 */
#include <gtest/gtest.h>

#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"
#include "host/RecordingHost.h"
#include "nubrix/FacebookHelper.h"
#include "nubrix/NativeBridge.h"
#include "nubrix/NativeEntryPoints.h"

extern "C" {
// extern "C" keeps the names unmangled, in the Java_package_Class_method form that JNI looks up,
// so these declarations link to the exported functions.
void Java_com_nubrix_base_Activity_giveCoins(JNIEnv*, jclass, jint);
void Java_com_brightmoor_vadiziravudedez_TapjoyXBridge_earnedTapPoints(JNIEnv*, jclass, jint);
void Java_com_nubrix_base_Activity_notifySponsorPayCoinAdded(JNIEnv*, jclass, jint);
}

namespace {

const char* const kActivity = "com/nubrix/base/Activity";

class BridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rec = std::make_shared<host::RecordingHost>();
        host::install(rec);
        // The sink captures this, so TearDown must remove it before the fixture is destroyed; a
        // later log call would otherwise write into a dead vector.
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
        engine::setLogToStderr(false);
    }
    void TearDown() override {
        host::install(nullptr);
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
    }
    std::shared_ptr<host::RecordingHost> rec;
    std::vector<std::string> lines;
};

// Flattens mixed arguments to text so that a case can compare them with one literal list: the int
// 7 becomes "7" and true becomes "true". An argument of any other kind makes std::get<bool> throw,
// which fails the test.
std::vector<std::string> texts(const host::Args& args) {
    std::vector<std::string> out;
    for (const auto& a : args) {
        if (auto s = std::get_if<std::string>(&a))
            out.push_back(*s);
        else if (auto i = std::get_if<int>(&a))
            out.push_back(std::to_string(*i));
        else
            out.push_back(std::get<bool>(a) ? "true" : "false");
    }
    return out;
}

}  // namespace

// The argument decides which Java form is called. A null second text falls back to the one-string
// signature, and the number 7 travels as the text "7" under the two-string signature, not as a
// jint.
TEST_F(BridgeTest, LogEventReachesTheFormForItsArguments) {
    struct Case {
        std::function<void()> call;
        std::string signature;
        std::vector<std::string> args;
    } cases[] = {
        {[] { Nubrix::logEvent("click_buy", "0.99"); },
         "(Ljava/lang/String;Ljava/lang/String;)V",
         {"click_buy", "0.99"}},
        {[] { Nubrix::logEvent("open_game"); }, "(Ljava/lang/String;)V", {"open_game"}},
        {[] { Nubrix::logEvent("open_game", static_cast<const char*>(nullptr)); },
         "(Ljava/lang/String;)V",
         {"open_game"}},
        {[] { Nubrix::logEvent("end_wave_earth", 7); },
         "(Ljava/lang/String;Ljava/lang/String;)V",
         {"end_wave_earth", "7"}},
    };
    for (const Case& c : cases) {
        // Without this the count below would include the calls of earlier cases.
        rec->clear();
        c.call();
        ASSERT_EQ(1u, rec->calls().size());
        EXPECT_EQ(kActivity, rec->calls()[0].classPath);
        EXPECT_EQ("logEvent", rec->calls()[0].method);
        EXPECT_EQ(c.signature, rec->calls()[0].signature);
        EXPECT_EQ(c.args, texts(rec->calls()[0].args));
    }
}

TEST_F(BridgeTest, GetBundleStringMissesAndFailures) {
    const char* sig = "(Ljava/lang/String;)Ljava/lang/String;";
    rec->answer(kActivity, "getBundleString", sig, host::CallResult::done());  // null for every key
    // The buffer starts with known text, so an empty result proves that the call wrote to it.
    // Compare the last part of this test, where the old text has to survive.
    char out[500] = "old";
    EXPECT_FALSE(Nubrix::getBundleString("NoSuchKey", out, sizeof out));
    EXPECT_STREQ("", out);
    // An empty answer counts as a miss, just like null: the result is false and the buffer is
    // emptied.
    rec->answer(kActivity, "getBundleString", sig, host::CallResult::text(""));
    strcpy(out, "old");
    EXPECT_FALSE(Nubrix::getBundleString("Empty", out, sizeof out));
    EXPECT_STREQ("", out);
    rec->answer(kActivity, "getBundleString", sig, host::CallResult::text("unit-9"));
    EXPECT_TRUE(Nubrix::getBundleString("AdMobId", out, sizeof out));
    EXPECT_STREQ("unit-9", out);
    // A value longer than the caller's buffer is cut, never written past it.
    rec->answer(kActivity, "getBundleString", sig, host::CallResult::text(std::string(300, 'x')));
    // 300 characters into 100 bytes leaves 99 plus the terminating zero, and a cut value still
    // answers true.
    char small[100];
    EXPECT_TRUE(Nubrix::getBundleString("AdMobId", small, sizeof small));
    EXPECT_EQ(99u, strlen(small));
    // std::find compares whole lines, so the trailing space matters. The line ends after the key
    // and does not show the value that was read.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Nubrix-Base getBundleString 1 AdMobId "));

    // A host without the method leaves the output untouched and answers false.
    rec->remove(kActivity, "getBundleString");
    strcpy(out, "untouched");
    EXPECT_FALSE(Nubrix::getBundleString("AdMobId", out, sizeof out));
    EXPECT_STREQ("untouched", out);
}

TEST_F(BridgeTest, AnsweringCallsFailSafelyWhenTheHostLacksThem) {
    rec->answer(kActivity, "getBundleBoolean", "(Ljava/lang/String;)Z", host::CallResult::boolean(true));
    EXPECT_TRUE(Nubrix::getBundleBoolean("IAP"));
    rec->answer(kActivity, "getFacebookToken", "()Ljava/lang/String;", host::CallResult::text("tok-1"));
    ASSERT_NE(nullptr, Nubrix::getFacebookToken());
    EXPECT_STREQ("tok-1", Nubrix::getFacebookToken());
    // The token is a credential and must not turn up in any log line.
    for (const std::string& line : lines) EXPECT_EQ(std::string::npos, line.find("tok-1")) << line;
    rec->answer(kActivity, "getFacebookToken", "()Ljava/lang/String;", host::CallResult::done());
    EXPECT_EQ(nullptr, Nubrix::getFacebookToken());

    // Dropping the whole class leaves no method to find. Each call then falls back: false, null,
    // or a buffer left as it was.
    rec->remove(kActivity);
    EXPECT_FALSE(Nubrix::getBundleBoolean("IAP"));
    EXPECT_EQ(nullptr, Nubrix::getFacebookToken());
    char id[500] = "untouched";
    Nubrix::getBundleId(id, sizeof id);
    EXPECT_STREQ("untouched", id);
    // Calls without a result must simply return, and nothing may be recorded for them.
    Nubrix::logEvent("open_game");
    Nubrix::initFullScreenAds();
    EXPECT_TRUE(rec->callsTo(kActivity, "logEvent").empty());
}

TEST_F(BridgeTest, InitFullScreenAdsPassesTheUnitIdAndFacebookPassesItsFlag) {
    // The answer is tied to the method and signature, not to the key asked for. initFullScreenAds
    // reads its unit id through getBundleString, so "fs-1" has to come back as its only argument.
    rec->answer(kActivity, "getBundleString", "(Ljava/lang/String;)Ljava/lang/String;",
                host::CallResult::text("fs-1"));
    Nubrix::initFullScreenAds();
    auto init = rec->callsTo(kActivity, "initFullScreenAds");
    ASSERT_EQ(1u, init.size());
    EXPECT_EQ(std::vector<std::string>{"fs-1"}, texts(init[0].args));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Full screen step 2 fs-1"));

    Nubrix::FacebookHelper::sharedHelper()->openFBSession(true);
    auto fb = rec->callsTo("com/nubrix/facebook/FacebookHelper", "openFBSession");
    ASSERT_EQ(1u, fb.size());
    // (Z)V is the JNI signature for one boolean argument and no result.
    EXPECT_EQ("(Z)V", fb[0].signature);
    EXPECT_EQ(std::vector<std::string>{"true"}, texts(fb[0].args));
}

TEST_F(BridgeTest, EntryPointsPostCoinsAndAddTapPoints) {
    std::string dir = std::string(ZILVO_BINARY_DIR) + "/nubrix_bridge_settings.xml";
    // A settings file left by an earlier run would add its coins to the total checked at the end.
    std::remove(dir.c_str());
    engine::SettingsStore::shared().open(dir);
    std::vector<std::string> got;
    // Only the address is used, as the identity under which both observers are registered and
    // later removed.
    int target;
    for (const char* name : {Nubrix::NativeEntryPoints::kGiveCoinNotification,
                             Nubrix::NativeEntryPoints::kSponsorPayCoinNotification}) {
        // name is captured by value because it changes with each turn of the loop, while got is
        // shared by both observers.
        engine::NotificationCenter::shared().addObserver(&target, name, [&got, name](engine::Ref* o) {
            auto* v = dynamic_cast<engine::ValueObject*>(o);
            got.push_back(std::string(name) + "=" + (v ? v->value.asString() : "null"));
        });
    }
    // The environment and class are null, so the entry points have to do their work without
    // touching either.
    Java_com_nubrix_base_Activity_giveCoins(nullptr, nullptr, 30);
    Java_com_nubrix_base_Activity_notifySponsorPayCoinAdded(nullptr, nullptr, 12);
    EXPECT_EQ((std::vector<std::string>{
                  std::string(Nubrix::NativeEntryPoints::kGiveCoinNotification) + "=30",
                  std::string(Nubrix::NativeEntryPoints::kSponsorPayCoinNotification) + "=12"}),
              got);
    // The observers hold a reference to the local vector, so they must go before it does.
    engine::NotificationCenter::shared().removeAllObservers(&target);

    // Tap points are added to the stored balance rather than replacing it: 10 and then 5 give 15.
    Java_com_brightmoor_vadiziravudedez_TapjoyXBridge_earnedTapPoints(nullptr, nullptr, 10);
    Java_com_brightmoor_vadiziravudedez_TapjoyXBridge_earnedTapPoints(nullptr, nullptr, 5);
    EXPECT_EQ(15, engine::SettingsStore::shared().getInt("iapcoins"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "JNI 10"));
}
