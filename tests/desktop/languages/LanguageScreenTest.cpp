// The language screen: formats from text tables are filled only when their conversions match the values
// passed; showing a language swaps the language atlas's frames; and the running screen follows the Next
// button and the saved language number. Checks that need the built resources skip without them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "data/Languages.h"
#include "desktop/languages/LanguageScreen.h"
#include "desktop/languages/SampleTexts.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/Texture.h"
#include "engine/services/FileUtils.h"

#include "DriverSupport.h"

namespace {

using desktop::TextArg;

// The macro is a string literal, so the compiler joins the two parts into one path.
const char* const kBuiltResources = ZILVO_BINARY_DIR "/resources";

// One file, the English atlas of the 1024 set, stands for the whole build here: if it can be
// found, the resources are taken as present.
bool builtResourcesPresent() {
    struct stat info;
    return stat((std::string(kBuiltResources) + "/1024/lang_en.plist").c_str(), &info) == 0;
}

// One call of formatText. When matched is false, expected is the format itself, unchanged.
struct FormatCase {
    const char* format;
    std::vector<TextArg> args;
    bool matched;
    const char* expected;
};

// The refused cases differ in their reason: a string conversion given an integer, too few values,
// a value with no conversion to take it, the conversion %n, a percent sign at the end, and a width
// of 99999. Among the accepted ones, "%03d%%" with 7 gives "007%", since %% takes no value.
TEST(SampleFormat, FillsOnlyFormatsWhoseConversionsMatchTheValues) {
    const FormatCase cases[] = {
        {"Wave %d", {TextArg::integer(5)}, true, "Wave 5"},
        {"%d/%d", {TextArg::integer(86), TextArg::integer(120)}, true, "86/120"},
        {"Attack: %d  Cooldown: %.1fs",
         {TextArg::integer(120), TextArg::decimal(1.5)},
         true,
         "Attack: 120  Cooldown: 1.5s"},
        {"Use %d cocoa to buy %s?",
         {TextArg::integer(30), TextArg::string("Gale")},
         true,
         "Use 30 cocoa to buy Gale?"},
        {"ใช้โกโก้ %i เพื่อซื้อ %s", {TextArg::integer(7), TextArg::string("เกล")}, true, "ใช้โกโก้ 7 เพื่อซื้อ เกล"},
        {"100%% sure: %03d%%", {TextArg::integer(7)}, true, "100% sure: 007%"},
        {"Boss!", {}, true, "Boss!"},
        // A table that does not match what the screen passes is shown as it stands.
        {"Wave %s", {TextArg::integer(5)}, false, "Wave %s"},
        {"%d/%d", {TextArg::integer(86)}, false, "%d/%d"},
        {"Level", {TextArg::integer(3)}, false, "Level"},
        {"bad %n", {TextArg::integer(1)}, false, "bad %n"},
        {"cut %", {TextArg::integer(1)}, false, "cut %"},
        {"pad %99999d", {TextArg::integer(1)}, false, "pad %99999d"},
    };
    for (const FormatCase& c : cases) {
        // Starts as the opposite of the expected answer, so the check passes only if formatText
        // really sets it.
        bool matched = !c.matched;
        EXPECT_EQ(desktop::formatText(c.format, c.args, &matched), c.expected) << c.format;
        EXPECT_EQ(matched, c.matched) << c.format;
    }
}

// The result has one letter for each conversion: d for integers, s for strings and f for both %f
// and %g. Flags, width and precision leave no trace, so "%-4d" is just d. %% adds nothing, while
// an unsupported conversion or a lone percent sign gives a question mark.
TEST(SampleFormat, ReadsConversionKindsInOrder) {
    EXPECT_EQ(desktop::formatConversions("Use %d cocoa to buy %s?"), "ds");
    EXPECT_EQ(desktop::formatConversions("%-4d  %.1fs  %g"), "dff");
    EXPECT_EQ(desktop::formatConversions("100%% plain"), "");
    EXPECT_EQ(desktop::formatConversions("%p %n %"), "???");
}

TEST(SampleAtlas, KeepsEachLanguagesWordPicturesApartFromTheSharedNames) {
    if (!builtResourcesPresent()) GTEST_SKIP() << "no built resources in " << kBuiltResources;
    engine::FileUtils::shared().setResourceRoot(kBuiltResources);
    // The 1024 folder is searched before the root, so a bare name such as lang_en.plist is found
    // in that set.
    engine::FileUtils::shared().setSearchPaths({"1024", ""});
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::shared();
    // The cache is shared by the process; frames left by an earlier test could otherwise answer
    // the lookups below.
    cache.removeSpriteFrames();
    // The game's own language atlas, as a screen before the language screen loaded it.
    cache.addSpriteFramesWithFile("lang_en.plist");
    // Kept until the end of the test, to compare with what the same name gives after other
    // languages were loaded.
    engine::Ptr<engine::SpriteFrame> shared = cache.findSpriteFrame("shop_title.png");
    ASSERT_TRUE(shared);
    // Every language atlas names its frames alike, so a frame's texture tells which language it shows.
    for (int language : {2, 4, 0, 2}) {
        // Language 2 comes first and again last, so returning to a language after others were
        // shown is checked too.
        ASSERT_TRUE(desktop::loadLanguageFrames(language));
        engine::Ptr<engine::SpriteFrame> frame =
            cache.findSpriteFrame(desktop::languageFrameName(language, "shop_title.png"));
        ASSERT_TRUE(frame && frame->texture()) << "language " << language;
        // The texture's key must contain the atlas file listed for that language; finding a frame
        // of the right name would not prove which language it came from.
        EXPECT_NE(frame->texture()->key().find(languageFiles(language).atlasTexture), std::string::npos)
            << "language " << language << " shows " << frame->texture()->key();
    }
    // Comparing the pointers shows that the plain name still leads to the very same frame object,
    // so no load has replaced it.
    EXPECT_EQ(cache.findSpriteFrame("shop_title.png"), shared);
    EXPECT_NE(shared->texture()->key().find("lang_en.png"), std::string::npos);
    // Leaves the shared cache empty for later tests.
    cache.removeSpriteFrames();
}

using driver::readFile;

// The language changes in three ways: a setting at the start, a tap on Next, and a setting written
// while the screen is already showing. The last overrides the language reached by the tap.
TEST(LanguageScreenRun, FollowsTheNextButtonAndTheSavedLanguage) {
    if (!builtResourcesPresent()) GTEST_SKIP() << "no built resources in " << kBuiltResources;
    const driver::TempFolder folder;
    const std::string& dir = folder.path();
    const std::string script = dir + "/script.txt";
    // A wait follows each change so that frames pass and the screen can take it up before the
    // dump.
    std::ofstream(script) << "setting int MXGameLanguageKey 2\n"
                             "wait 0.1\n"
                             "dump "
                          << dir
                          << "/thai.json\n"
                             "tap-frame btn_next.png\n"
                             "wait 0.1\n"
                             "dump "
                          << dir
                          << "/indonesian.json\n"
                             "setting int MXGameLanguageKey 4\n"
                             "wait 0.1\n"
                             "dump "
                          << dir
                          << "/vietnamese.json\n"
                             "quit\n";
    const std::string command = std::string(ZILVO_BINARY_DIR) +
                                "/zilvo --headless --start languages --resources " + kBuiltResources +
                                " --data-dir " + dir + "/data --script " + script + " 2>" + dir + "/err.txt";
    int status = std::system(command.c_str());
    // The exit code is looked at only after a normal end, and the log is printed if either check
    // fails.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(dir + "/err.txt");

    const std::string thai = readFile(dir + "/thai.json");
    const std::string indonesian = readFile(dir + "/indonesian.json");
    const std::string vietnamese = readFile(dir + "/vietnamese.json");
    EXPECT_NE(thai.find("\"ภาษาไทย\""), std::string::npos);
    EXPECT_NE(thai.find("รางวัลประจำวัน: โกโก้ 50!"), std::string::npos);  // the daily reward, filled in
    EXPECT_NE(indonesian.find("\"Bahasa Indonesia\""), std::string::npos);
    // The Thai name must be gone, not merely joined by the new one.
    EXPECT_EQ(indonesian.find("ภาษาไทย"), std::string::npos);
    EXPECT_NE(vietnamese.find("\"Tiếng Việt\""), std::string::npos);
    // Checks that the dump names this font while Vietnamese is shown.
    EXPECT_NE(vietnamese.find("fonts/FreeSans.ttf"), std::string::npos);
    // The screen never writes the saved language: only the script's own setting is there.
    EXPECT_NE(indonesian.find("\"MXGameLanguageKey\": 2"), std::string::npos) << indonesian.substr(0, 400);
}

// Goes through the languages with the Next button and then searches the log for complaints. It
// looks at no dump: the screen's own messages are the evidence.
TEST(LanguageScreenRun, EveryLanguageFitsItsColumnsAndHasEveryWordPicture) {
    if (!builtResourcesPresent()) GTEST_SKIP() << "no built resources in " << kBuiltResources;
    const driver::TempFolder folder;
    const std::string& dir = folder.path();
    const std::string script = dir + "/script.txt";
    {
        // The inner block closes the stream, so the whole script is on disk before the first run
        // reads it.
        std::ofstream out(script);
        out << "wait 0.1\n";
        // One language shows at the start, so one tap fewer than the number of languages is
        // enough; the loop therefore begins at 1.
        for (int i = 1; i < kLanguageCount; ++i) out << "tap-frame btn_next.png\nwait 0.1\n";
        out << "quit\n";
    }
    // Both resource sets: the small one through a small maximum texture size.
    for (const char* extra : {"", " --max-texture 2048"}) {
        // The shell's redirection empties this file on each round, so the log read below belongs
        // to the current run only.
        const std::string err = dir + "/err.txt";
        const std::string command = std::string(ZILVO_BINARY_DIR) +
                                    "/zilvo --headless --start languages --resources " + kBuiltResources +
                                    extra + " --data-dir " + dir + "/data --script " + script + " 2>" + err;
        int status = std::system(command.c_str());
        const std::string log = readFile(err);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
        // These messages do not have to change the exit code, so each phrase is looked for by
        // itself: text too wide for its place, a missing word picture, a format that does not
        // match its values, and a file or frame not found.
        EXPECT_EQ(log.find("does not fit"), std::string::npos) << extra << "\n" << log;
        EXPECT_EQ(log.find("is missing from"), std::string::npos) << extra << "\n" << log;
        EXPECT_EQ(log.find("does not take the values"), std::string::npos) << extra << "\n" << log;
        EXPECT_EQ(log.find("not found"), std::string::npos) << extra << "\n" << log;
    }
}

}  // namespace
