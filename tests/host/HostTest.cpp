/*
 * Tests the layer through which the game calls its platform. A call names a class, a method and a
 * signature in the Java style, and its arguments must fit that signature; the installed host then
 * answers, records or logs it. The host is shared by the whole process, so tests that install one
 * put null back at their end. The text conversions and the desktop host's configuration file and
 * log are tested here as well.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "host/DesktopHost.h"
#include "host/Host.h"
#include "host/RecordingHost.h"
#include "host/Utf.h"

namespace {

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The folder has a fixed name and outlives the run, so it is emptied first; otherwise an old log
// or configuration would be read again. The path goes into a shell command between single quotes,
// so name must not contain one.
std::string scratchDir(const char* name) {
    std::string dir = std::string(ZILVO_BINARY_DIR) + "/host_test_" + name;
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    return dir;
}

}  // namespace

TEST(HostSignature, ParsesKindsAndRejectsMalformed) {
    std::string kinds;
    char result;
    ASSERT_TRUE(host::parseSignature("(Ljava/lang/String;II)V", &kinds, &result));
    EXPECT_EQ("SII", kinds);
    EXPECT_EQ('V', result);
    // An array of objects has no letter of its own and becomes "?", but still counts as one
    // argument.
    ASSERT_TRUE(host::parseSignature("(Z[Ljava/lang/Object;)Ljava/lang/String;", &kinds, &result));
    EXPECT_EQ("Z?", kinds);
    EXPECT_EQ('S', result);
    // These lack a bracket, a result or the semicolon after a class name, use an unknown letter,
    // take void as an argument, or go on after the result.
    for (const char* bad : {"", "V", "(I", "(Q)V", "(I)", "(V)V", "(Ljava/lang/String)V", "()VV"})
        EXPECT_FALSE(host::parseSignature(bad, &kinds, &result)) << bad;
    EXPECT_TRUE(host::argsMatch("(Ljava/lang/String;I)V", {std::string("a"), 1}));
    EXPECT_FALSE(host::argsMatch("(Ljava/lang/String;I)V", {std::string("a")}));
    // A bool is not accepted for an int, although C++ itself would convert it.
    EXPECT_FALSE(host::argsMatch("(I)V", {true}));
    char matched = 0;
    EXPECT_TRUE(host::argsMatch("(Z)Ljava/lang/String;", {true}, &matched));
    EXPECT_EQ('S', matched);
}

TEST(HostFacility, EmptyHostLacksEverythingAndInstallRestores) {
    host::install(nullptr);
    EXPECT_FALSE(host::call("com/nubrix/base/Activity", "poll", "()V").found);
    auto rec = std::make_shared<host::RecordingHost>();
    host::install(rec);
    EXPECT_TRUE(host::call("com/nubrix/base/Activity", "poll", "()V").found);
    rec->remove("com/nubrix/base/Activity", "poll");
    EXPECT_FALSE(host::call("com/nubrix/base/Activity", "poll", "()V").found);
    // One call is recorded out of three: the first was made with no host installed, and the last
    // after poll was removed.
    EXPECT_EQ(1u, rec->calls().size());
    host::install(nullptr);
}

TEST(Utf, InvalidBytesBecomeReplacementBothWays) {
    // Valid text survives the round trip, including characters outside the basic plane.
    std::string thai = "\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xf0\x9f\x98\x80";
    // The last four bytes are U+1F600, which takes two UTF-16 units, D83D and DE00, on the way.
    EXPECT_EQ(thai, host::utf16ToUtf8(host::utf8ToUtf16(thai)));
    // Each refused byte gives its own U+FFFD: three for the encoded surrogate, two for the
    // character cut short. The first literal is split after \xff because a hex escape takes in all
    // hex digits that follow, and b is one.
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"a\xff"
         "b",
         u"a\uFFFDb"},
        {"\xc0\x80", u"\uFFFD\uFFFD"},            // overlong NUL, the modified-UTF-8 form, is refused
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {"\xe0\xb8", u"\uFFFD\uFFFD"},            // cut short
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, host::utf8ToUtf16(c.in));
    // An embedded NUL passes through as one code unit.
    const std::string withNul("x\0y", 3);
    // Built from a list because a literal would end at its first NUL; withNul is given its length
    // of 3 for the same reason.
    const std::u16string expectedNul{u'x', u'\0', u'y'};
    EXPECT_EQ(expectedNul, host::utf8ToUtf16(withNul));
    // D800 needs a low surrogate after it and DC00 a high one before it; neither has one, so both
    // are replaced. The array has no terminator, so its length is passed.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00};
    EXPECT_EQ(
        "a\xef\xbf\xbd"
        "b\xef\xbf\xbd",
        host::utf16ToUtf8(lone, 4));
}

TEST(DesktopHost, AnswersConfigurationFromTheHostFileAndLogsOtherCalls) {
    std::string dir = scratchDir("desktop");
    {
        // The lines cover spaces around key and value, an empty value, a comment and a line
        // without "=". The inner block closes the file, so its text is on disk before the host
        // reads it.
        std::ofstream f(dir + "/host.conf");
        f << "# comment\n  AdMobId = banner-1 \nEmpty=\nIAP = yes\nnot a pair\nfacebookToken = "
             "secret-token\n";
    }
    auto desktop = host::installDesktopHost(dir);
    EXPECT_EQ("com/nubrix/ads/BannerView", host::bannerClass());
    const char* activity = "com/nubrix/base/Activity";
    const char* getString = "(Ljava/lang/String;)Ljava/lang/String;";

    host::CallResult r = host::call(activity, "getBundleString", getString, {std::string("AdMobId")});
    EXPECT_TRUE(r.found);
    EXPECT_FALSE(r.isNull);
    EXPECT_EQ("banner-1", r.stringValue);
    // A missing key is answered with null but is still found: the method exists and just has no
    // value to give.
    r = host::call(activity, "getBundleString", getString, {std::string("Missing")});
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.isNull);
    EXPECT_EQ("", host::call(activity, "getBundleString", getString, {std::string("Empty")}).stringValue);
    // "yes" reads as true, and a key that is not in the file reads as false.
    EXPECT_TRUE(
        host::call(activity, "getBundleBoolean", "(Ljava/lang/String;)Z", {std::string("IAP")}).boolValue);
    EXPECT_FALSE(host::call(activity, "getBundleBoolean", "(Ljava/lang/String;)Z", {std::string("FbLogger")})
                     .boolValue);
    EXPECT_EQ("com.brightmoor.nubrix.zilvoattack",
              host::call(activity, "getBundleId", "()Ljava/lang/String;").stringValue);
    EXPECT_EQ("secret-token", host::call(activity, "getFacebookToken", "()Ljava/lang/String;").stringValue);

    host::call(activity, "logEvent", "(Ljava/lang/String;Ljava/lang/String;)V",
               {std::string("click_buy"), std::string("0.99")});
    // A line break in a text is logged as \x0a and a quote gets a backslash, so each call stays on
    // one line and its texts can be told apart.
    host::call(activity, "showLocalNotification", "(Ljava/lang/String;II)V",
               {std::string("line\nbreak \"q\""), 60, 101});
    host::call("com/nubrix/facebook/FacebookHelper", "openFBSession", "(Z)V", {true});
    std::string log = readFile(desktop->logPath());
    EXPECT_EQ(
        "com/nubrix/base/Activity logEvent (Ljava/lang/String;Ljava/lang/String;)V \"click_buy\" \"0.99\"\n"
        "com/nubrix/base/Activity showLocalNotification (Ljava/lang/String;II)V \"line\\x0abreak \\\"q\\\"\" "
        "60 101\n"
        "com/nubrix/facebook/FacebookHelper openFBSession (Z)V true\n",
        log);
    // The configuration queries above left no lines in the log, so the token they returned must
    // not appear there either.
    EXPECT_EQ(std::string::npos, log.find("secret-token"));
    host::install(nullptr);
    // The desktop host also set the shared banner class, which is cleared by a call of its own.
    host::setBannerClass("");
}

TEST(DesktopHost, MissingExplicitFileGivesNoValues) {
    std::string dir = scratchDir("missing");
    // The file is named explicitly and does not exist; the host is still created and simply holds
    // no values.
    auto desktop = host::DesktopHost::create(dir, dir + "/nope.conf");
    EXPECT_FALSE(desktop->hasValue("AdMobId"));
    EXPECT_TRUE(desktop
                    ->callStatic("com/nubrix/base/Activity", "getBundleString",
                                 "(Ljava/lang/String;)Ljava/lang/String;", {std::string("AdMobId")})
                    .isNull);
    // A call whose arguments do not match its signature is refused rather than guessed at.
    EXPECT_FALSE(
        desktop->callStatic("com/nubrix/base/Activity", "logEvent", "(Ljava/lang/String;)V", {3}).found);
}

TEST(DesktopHost, MakesANestedDataFolderSoCallsAreLogged) {
    // A fresh install names a data folder whose parents do not exist yet either.
    std::string dir = scratchDir("nested") + "/profile/data";
    // scratchDir made the outer folder alone, so create has to make both profile and data before
    // the first call can be logged.
    auto desktop = host::DesktopHost::create(dir);
    desktop->callStatic("com/nubrix/base/Activity", "logEvent", "(Ljava/lang/String;Ljava/lang/String;)V",
                        {std::string("start"), std::string("1")});
    EXPECT_EQ("com/nubrix/base/Activity logEvent (Ljava/lang/String;Ljava/lang/String;)V \"start\" \"1\"\n",
              readFile(desktop->logPath()));
}
