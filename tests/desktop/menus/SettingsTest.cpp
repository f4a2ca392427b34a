/*
 * Checks the settings screen by running the real executable and comparing its JSON dumps. A test
 * usually makes one short run to put settings into a data folder, then a second run on the same
 * folder that taps, waits and dumps. The assertions look in the dumps for visible frames, stored
 * settings, label texts and language atlases. Each case uses its own data folder name, so settings
 * saved by one case cannot reach the next.
 */
#include <set>
#include <string>
#include <vector>

#include "MenuRun.h"

namespace {

// Adds the two-step start to the fixture: both runs share the data folder, so what the first one
// saves is what the settings screen loads.
class Settings : public MenuRun {
  protected:
    // Starts the settings screen once the store holds `lines` (setting lines), then runs `script`.
    int runSettings(const std::string& name, const std::string& lines, const std::string& script,
                    const std::string& data, std::string* err = nullptr) {
        // With no lines the first run is skipped and the screen starts on whatever the folder
        // already holds, which for a new name is nothing. The check is an EXPECT because the
        // ASSERT macros return without a value and do not compile in a function returning int.
        if (!lines.empty()) {
            EXPECT_EQ(run(name + "-store", lines + "quit\n", data, "--start sample"), 0);
        }
        return run(name, script, data, "--start settings", err);
    }
};

// The language atlases that the shown pictures are cut from.
std::set<std::string> languageAtlases(const rapidjson::Value& node) {
    std::set<std::string> atlases;
    if (!node.IsObject()) return atlases;
    // rfind with position 0 can match only at the very start, so this is a prefix test:
    // "lang_th.png" passes, "ingame.png" does not.
    if (node.HasMember("texture") && std::string(node["texture"].GetString()).rfind("lang_", 0) == 0)
        atlases.insert(node["texture"].GetString());
    if (node.HasMember("children"))
        for (const auto& child : node["children"].GetArray())
            for (const std::string& atlas : languageAtlases(child)) atlases.insert(atlas);
    return atlases;
}

// Texts come in tree order, parent before children, and duplicates are kept, so comparing two
// results also compares the order and number of labels. Visibility is not looked at, so labels of
// hidden nodes are in the list too.
std::vector<std::string> labelTexts(const rapidjson::Value& node) {
    std::vector<std::string> texts;
    if (!node.IsObject()) return texts;
    if (std::string(node["class"].GetString()) == "engine::Label") texts.push_back(node["text"].GetString());
    if (node.HasMember("children"))
        for (const auto& child : node["children"].GetArray())
            for (std::string& text : labelTexts(child)) texts.push_back(std::move(text));
    return texts;
}

TEST_F(Settings, TheSoundButtonShowsTheSavedSwitchAndTogglesIt) {
    const struct {
        bool savedOn;
        const char* shownFrame;
        const char* afterFrame;
    } cases[] = {{true, "btn_setting_soundon.png", "btn_setting_soundoff.png"},
                 {false, "btn_setting_soundoff.png", "btn_setting_soundon.png"}};
    for (const auto& c : cases) {
        const std::string data = c.savedOn ? "on" : "off";
        // Each tap names the frame expected at that moment. With the switch saved on, the script
        // taps the soundon picture, dumps, then taps the soundoff picture that should have
        // replaced it, which brings the setting back to true.
        const std::string script = "wait 0.3\ndump " + path(data + "-before.json") + "\ntap-frame " +
                                   c.shownFrame + "\nwait 0.3\ndump " + path(data + "-after.json") +
                                   "\ntap-frame " + c.afterFrame + "\nwait 0.3\ndump " +
                                   path(data + "-again.json") + "\n";
        std::string err;
        ASSERT_EQ(
            runSettings(data,
                        std::string("setting bool MXSoundOnOffKey ") + (c.savedOn ? "true" : "false") + "\n",
                        script, data, &err),
            0)
            << err;
        const rapidjson::Document before = dump(data + "-before.json");
        const rapidjson::Document after = dump(data + "-after.json");
        const rapidjson::Document again = dump(data + "-again.json");
        ASSERT_TRUE(before.IsObject() && after.IsObject() && again.IsObject());
        EXPECT_NE(findVisibleFrame(before["nodes"], c.shownFrame), nullptr) << data;
        // The opposite picture must be absent as well, otherwise a screen showing both at once
        // would pass.
        EXPECT_EQ(findVisibleFrame(before["nodes"], c.afterFrame), nullptr) << data;
        EXPECT_EQ(after["settings"]["MXSoundOnOffKey"].GetBool(), !c.savedOn) << data;
        EXPECT_NE(findVisibleFrame(after["nodes"], c.afterFrame), nullptr) << data;
        EXPECT_EQ(again["settings"]["MXSoundOnOffKey"].GetBool(), c.savedOn) << data;
        EXPECT_NE(findVisibleFrame(again["nodes"], c.shownFrame), nullptr) << data;
        EXPECT_EQ(std::string(again["screen"].GetString()), "SettingScene");
    }
}

TEST_F(Settings, TheCurrentLanguageIsShownSelectedAndTheOneWithoutAButtonSelectsNone) {
    const char* const codes[] = {"en", "my", "th", "id"};
    // Language 4 has no entry in codes, so no button index equals it and all four buttons must
    // show their normal picture.
    for (int language : {0, 2, 3, 4}) {
        const std::string data = "language" + std::to_string(language);
        ASSERT_EQ(runSettings(data, "setting int MXGameLanguageKey " + std::to_string(language) + "\n",
                              "wait 0.3\ndump " + path(data + ".json") + "\n", data),
                  0);
        const rapidjson::Document shown = dump(data + ".json");
        ASSERT_TRUE(shown.IsObject());
        for (int button = 0; button < 4; ++button) {
            // For language 2 the button at index 2 must show language_thb.png and not
            // language_tha.png, while the other three show their "a" picture and not their "b"
            // one.
            const std::string normal = std::string("language_") + codes[button] + "a.png";
            const std::string selected = std::string("language_") + codes[button] + "b.png";
            const bool isCurrent = button == language;
            EXPECT_EQ(findVisibleFrame(shown["nodes"], selected) != nullptr, isCurrent)
                << language << selected;
            EXPECT_EQ(findVisibleFrame(shown["nodes"], normal) != nullptr, !isCurrent) << language << normal;
        }
    }
}

TEST_F(Settings, ALanguageButtonStoresItsLanguageAndOpensTheTitleInIt) {
    // From English: each button, the current one included, opens the title in its language; the title's
    // words are those of a title started in that language.
    const struct {
        // The frame to tap on a fresh install, where English is current: its button shows the
        // selected "b" picture, the others their normal "a" one.
        const char* frame;
        int language;
    } cases[] = {
        {"language_enb.png", 0}, {"language_mya.png", 1}, {"language_tha.png", 2}, {"language_ida.png", 3}};
    const char* const codes[] = {"en", "my", "th", "id"};
    std::vector<std::string> english;
    for (const auto& c : cases) {
        const std::string lang = std::to_string(c.language);
        const std::string reference = "reference" + lang;
        // The reference title comes from a folder of its own that had the language stored before
        // the title was first started, so it never went through a change of language.
        ASSERT_EQ(run(reference + "-store", "setting int MXGameLanguageKey " + lang + "\nquit\n", reference,
                      "--start sample"),
                  0);
        ASSERT_EQ(
            run(reference, "wait 3.5\ndump " + path(reference + ".json") + "\n", reference, "--start menu"),
            0);

        const std::string data = "change" + lang;
        std::string err;
        // No setting lines are given, so this run starts from an empty store. Its 3.5 second wait
        // before the dump matches the reference run's, so both titles are compared at the same
        // point of their entrance.
        ASSERT_EQ(runSettings(
                      data, "",
                      "wait 0.3\ntap-frame " + std::string(c.frame) +
                          "\nwait 0.3\nexpect-screen MainMenuScene\nwait 3.5\ndump " + path(data + ".json") +
                          "\ntap-frame btn_ok.png\nwait 0.5\ntap 512 300\nwait 2\nexpect-screen PrepareScene"
                          "\ndump " +
                          path(data + "-prepare.json") + "\n",
                      data, &err),
                  0)
            << err;
        const rapidjson::Document expected = dump(reference + ".json");
        const rapidjson::Document changed = dump(data + ".json");
        ASSERT_TRUE(expected.IsObject() && changed.IsObject());
        EXPECT_EQ(changed["settings"]["MXGameLanguageKey"].GetInt(), c.language);
        const std::vector<std::string> texts = labelTexts(changed["nodes"]);
        // Equal lists mean that no label kept its old words after the change.
        EXPECT_EQ(texts, labelTexts(expected["nodes"])) << c.frame;
        EXPECT_FALSE(texts.empty());
        // The next screens' word pictures come from the new language's atlas only.
        const rapidjson::Document prepare = dump(data + "-prepare.json");
        ASSERT_TRUE(prepare.IsObject());
        // The whole set is compared, so a single picture still cut from the old language's atlas
        // adds a second entry and fails, and so does a screen with no language pictures at all.
        EXPECT_EQ(languageAtlases(prepare["nodes"]),
                  std::set<std::string>{std::string("lang_") + codes[c.language] + ".png"})
            << c.frame;
        // The English case has to stay first in the table, because the later cases compare their
        // words with the ones kept here. Without that comparison, a title that ignored the
        // language in both runs would still match its reference.
        if (c.language == 0) {
            english = texts;
        } else {
            EXPECT_NE(texts, english) << c.frame;
        }
    }
}

TEST_F(Settings, BackAndTheBackKeyOpenThePrepareScreenAndKeepTheLanguage) {
    // Until the prepare scene lands, the desktop puts a battle started as its start button would in its
    // place.
    const std::string reference = "wait 0.5\ndump " + path("prepare.json") + "\n";
    const int status = run("prepare", reference, "prepare", "--start prepare");
    // Only exit status 2 leads to the battle run in place of the prepare screen; any other failure
    // stops the test. The second run writes the same prepare.json, so the code below need not know
    // which one was used.
    if (status == 2) {
        ASSERT_EQ(run("prepare-stand-in", reference, "prepare", "--start battle"), 0);
    } else {
        ASSERT_EQ(status, 0);
    }
    const rapidjson::Document prepare = dump("prepare.json");
    ASSERT_TRUE(prepare.IsObject());
    const std::string prepareScreen = prepare["screen"].GetString();
    // If the reference were the settings screen itself, the expect-screen below would hold without
    // leaving it.
    ASSERT_NE(prepareScreen, "SettingScene");
    for (const char* leave : {"key back", "tap-frame btn_backmenu.png"}) {
        // The first letter tells the two ways apart: "key back" uses the folder backkey, the
        // button tap uses backbutton.
        const std::string data = std::string("back") + (leave[0] == 'k' ? "key" : "button");
        std::string err;
        ASSERT_EQ(runSettings(data, "setting int MXGameLanguageKey 1\n",
                              "wait 0.3\n" + std::string(leave) + "\nwait 0.6\nexpect-screen " +
                                  prepareScreen + "\ndump " + path(data + ".json") + "\n",
                              data, &err),
                  0)
            << leave << ": " << err;
        const rapidjson::Document left = dump(data + ".json");
        ASSERT_TRUE(left.IsObject());
        // Language 1 is stored beforehand so that a reset to the default 0 on leaving would show.
        EXPECT_EQ(left["settings"]["MXGameLanguageKey"].GetInt(), 1) << leave;
    }
}

}  // namespace
