/*
 * Checks on small fixture files which values count as text, how a missing one falls back, and what
 * the typed getters answer when there is nothing to read. The StaticText tests create tables
 * directly, while the StaticDataGetters tests go through the one shared MXStaticData instance.
 * Both find their files through the shared FileUtils, so its root has to be set before a table is
 * created or updated. The shared instance and its language outlive a single test, so the fixture
 * purges before and after each one and sets the language back to 0.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "data/Languages.h"
#include "data/MXStaticData.h"
#include "data/StaticText.h"
#include "engine/services/FileUtils.h"

namespace {

void useTextFixtures() {
    engine::FileUtils::shared().setResourceRoot(ZILVO_SOURCE_DIR "/tests/game/data/fixtures/texts");
    engine::FileUtils::shared().setSearchPaths({""});
}

TEST(StaticText, ServesStringValuesOnly) {
    useTextFixtures();
    LogCapture log;
    engine::Ptr<Nubrix::StaticText> table = Nubrix::StaticText::create("sample.plist");
    ASSERT_TRUE(table);
    // contains() compares whole lines, so a change to the wording or the number in this log line
    // fails the test.
    EXPECT_TRUE(log.contains("Text ok 4"));
    EXPECT_STREQ(table->getValue("greeting"), "Hello");
    EXPECT_STREQ(table->getValue("wave"), "Wave %d");
    EXPECT_EQ(table->getValue("number"), nullptr) << "a number is not a text";
    EXPECT_EQ(table->getValue("nested"), nullptr) << "a dictionary is not a text";
    EXPECT_EQ(table->getValue("absent"), nullptr);
    // A null key is a permitted question with the same answer as an unknown one.
    EXPECT_EQ(table->getValue(nullptr), nullptr);
}

TEST(StaticText, UnreadableFilesGiveNoTable) {
    useTextFixtures();
    LogCapture log;
    // Two different failures, a file that does not exist and one whose content is not a
    // dictionary, look the same to the caller: an empty pointer.
    EXPECT_FALSE(Nubrix::StaticText::create("missing.plist"));
    EXPECT_FALSE(Nubrix::StaticText::create("not_a_dict.plist"));
    EXPECT_FALSE(log.lines.empty());
}

TEST(StaticText, TextOrFallsBackWithoutATableOrKey) {
    useTextFixtures();
    engine::Ptr<Nubrix::StaticText> table = Nubrix::StaticText::create("sample.plist");
    EXPECT_STREQ(Nubrix::textOr(table.get(), "greeting"), "Hello");
    // The key exists but its value is not a text, so the default is used just as for an absent
    // key. With a null table the default is returned as well.
    EXPECT_STREQ(Nubrix::textOr(table.get(), "number", "?"), "?");
    EXPECT_STREQ(Nubrix::textOr(nullptr, "greeting", "?"), "?");
}

TEST(StaticText, AKeyTheTableLacksComesFromItsFallback) {
    useTextFixtures();
    engine::Ptr<Nubrix::StaticText> english = Nubrix::StaticText::create("sample.plist");
    engine::Ptr<Nubrix::StaticText> thai = Nubrix::StaticText::create("sample_th.plist");
    ASSERT_TRUE(english && thai);
    // From here thai is asked first and english only when thai has no text for the key. The link
    // goes one way: english answers as before.
    thai->setFallback(english);
    EXPECT_STREQ(thai->getValue("greeting"), "สวัสดี") << "the table's own text first";
    EXPECT_STREQ(thai->getValue("wave"), "Wave %d") << "a value that is not a text falls back too";
    EXPECT_EQ(thai->getValue("absent"), nullptr);
    EXPECT_STREQ(english->getValue("greeting"), "Hello") << "the fallback itself is unchanged";

    LogCapture log;
    english->setFallback(thai);  // would lead back to english: refused
    EXPECT_EQ(english->getFallback(), nullptr);
    EXPECT_EQ(english->getValue("absent"), nullptr) << "no endless look-up";
    // A table may not be its own fallback either. The refused call keeps the earlier link to
    // english instead of clearing it.
    thai->setFallback(thai);
    EXPECT_EQ(thai->getFallback(), english.get());
    EXPECT_FALSE(log.lines.empty());
}

TEST(Languages, EachNumberNamesItsFilesAndUnknownNumbersFallBackToEnglishFiles) {
    struct Case {
        int language;
        const char* textTable;
        const char* atlas;
        const char* font;
    };
    // 7 and -1 stand for numbers outside the known range on either side. They get a usable atlas
    // and font but a null textTable, so callers have to handle that field being null.
    const Case cases[] = {
        {0, "static_data_en.plist", "lang_en.plist", "fonts/bradybun.ttf"},
        {1, "static_data_my.plist", "lang_my.plist", "fonts/bradybun.ttf"},
        {2, "static_data_th.plist", "lang_th.plist", "fonts/bradybun.ttf"},
        {3, "static_data_id.plist", "lang_id.plist", "fonts/bradybun.ttf"},
        {4, "static_data_vn.plist", "lang_vn.plist", "fonts/FreeSans.ttf"},
        {7, nullptr, "lang_en.plist", "fonts/bradybun.ttf"},
        {-1, nullptr, "lang_en.plist", "fonts/bradybun.ttf"},
    };
    for (const Case& c : cases) {
        const LanguageFiles& files = languageFiles(c.language);
        if (c.textTable) {
            EXPECT_STREQ(files.textTable, c.textTable) << c.language;
        } else {
            EXPECT_EQ(files.textTable, nullptr) << c.language;
        }
        EXPECT_STREQ(files.atlasPlist, c.atlas) << c.language;
        EXPECT_STREQ(files.font, c.font) << c.language;
    }
    // With no table name for this number, the loader hands back an empty pointer and not the
    // English table.
    EXPECT_FALSE(loadTextTable(7));
}

class StaticDataGetters : public ::testing::Test {
  protected:
    // The root is set before anything asks for the instance, and the purge makes the next
    // sharedData() build a new one from the fixtures.
    void SetUp() override {
        useTextFixtures();
        MXStaticData::purge();
    }
    void TearDown() override {
        // The language is kept apart from the instance, so purging alone would leave the last
        // test's choice in place for whoever comes next.
        MXStaticData::setLanguage(0);
        MXStaticData::purge();
    }
};

TEST_F(StaticDataGetters, EachLanguageReadsItsOwnHelpFileWithTheEnglishOneBehindIt) {
    struct Case {
        int language;
        const char* path;
        const char* title;
        int count;
    };
    // Thai has a file of its own; Indonesian has none here and an unknown number reads English.
    const Case cases[] = {
        {2, "XML/mx_static_data_th.plist", "วิธีเล่น", 3},
        {3, "XML/mx_static_data_id.plist", "Help", 17},
        {9, "XML/mx_static_data_en.plist", "Help", 17},
    };
    for (const Case& c : cases) {
        MXStaticData::setLanguage(c.language);
        MXStaticData* data = MXStaticData::sharedData();
        // From the second case on, sharedData() may return the instance made for the previous
        // language, so it is told to read again. The count shows which file answered: 3 is the
        // Thai one, 17 the English one.
        data->update();
        EXPECT_EQ(data->getStaticDAtaPath(), c.path) << c.language;
        ASSERT_TRUE(data->hasDictionary()) << c.language;
        EXPECT_STREQ(data->stringFromKey("title"), c.title) << c.language;
        EXPECT_EQ(data->intFromKey("count"), c.count) << c.language;
        EXPECT_EQ(data->rectFromKey("rect"), engine::Rect(1, 2, 3, 4)) << c.language << ": from English";
    }
}

TEST_F(StaticDataGetters, TypedValuesFromTheHelpFile) {
    MXStaticData::setLanguage(0);
    MXStaticData* data = MXStaticData::sharedData();
    EXPECT_EQ(data->getStaticDAtaPath(), "XML/mx_static_data_en.plist");
    ASSERT_TRUE(data->hasDictionary());
    EXPECT_STREQ(data->stringFromKey("title"), "Help");
    EXPECT_EQ(data->ccStringFromKey("title"), "Help");
    EXPECT_EQ(data->intFromKey("count"), 17);
    EXPECT_FLOAT_EQ(data->floatFromKey("ratio"), 2.5f);
    EXPECT_EQ(data->pointFromKey("point"), engine::Vec2(10, 20));
    EXPECT_EQ(data->sizeFromKey("size"), engine::Size(30.5f, 40));
    EXPECT_EQ(data->rectFromKey("rect"), engine::Rect(1, 2, 3, 4));
}

// The getter does not interpret words: flag_no counts as true, just like an ordinary text such as
// title. An absent key reads as false.
TEST_F(StaticDataGetters, BooleansAreFalseOnlyForEmptyZeroAndFalse) {
    MXStaticData* data = MXStaticData::sharedData();
    EXPECT_FALSE(data->booleanFromKey("flag_false"));
    EXPECT_FALSE(data->booleanFromKey("flag_zero"));
    EXPECT_FALSE(data->booleanFromKey("flag_empty"));
    EXPECT_FALSE(data->booleanFromKey("absent"));
    EXPECT_TRUE(data->booleanFromKey("flag_no"));
    EXPECT_TRUE(data->booleanFromKey("title"));
}

TEST_F(StaticDataGetters, AbsentOrNonTextValuesReadAsTheEmptyString) {
    MXStaticData* data = MXStaticData::sharedData();
    // "number" is present but is not stored as text, and even intFromKey() gives 0 for it. The
    // typed getters parse strings, so a numeric setting has to be written as a string in the
    // plist.
    for (const char* key : {"absent", "number"}) {
        EXPECT_STREQ(data->stringFromKey(key), "") << key;
        EXPECT_EQ(data->intFromKey(key), 0) << key;
        EXPECT_EQ(data->floatFromKey(key), 0.0f) << key;
        EXPECT_EQ(data->pointFromKey(key), engine::Vec2(0, 0)) << key;
        EXPECT_EQ(data->sizeFromKey(key), engine::Size(0, 0)) << key;
        EXPECT_EQ(data->rectFromKey(key), engine::Rect(0, 0, 0, 0)) << key;
    }
}

TEST_F(StaticDataGetters, WithoutItsFileEveryGetterStillAnswers) {
    // Replaces the root chosen in SetUp() before the first sharedData() call, so the instance is
    // built where its help file cannot be found.
    engine::FileUtils::shared().setResourceRoot(ZILVO_SOURCE_DIR "/tests/game/data/fixtures/tables");
    LogCapture log;
    MXStaticData* data = MXStaticData::sharedData();
    EXPECT_FALSE(data->hasDictionary());
    EXPECT_STREQ(data->stringFromKey("title"), "");
    EXPECT_FALSE(data->booleanFromKey("flag_no"));
    EXPECT_EQ(data->rectFromKey("rect"), engine::Rect());
}

TEST_F(StaticDataGetters, UpdateRereadsAndPurgeForgetsTheInstance) {
    engine::FileUtils::shared().setResourceRoot(ZILVO_SOURCE_DIR "/tests/game/data/fixtures/tables");
    MXStaticData* data = MXStaticData::sharedData();
    EXPECT_FALSE(data->hasDictionary());
    useTextFixtures();
    data->update();
    EXPECT_TRUE(data->hasDictionary());
    // update() refreshes the object in place, so a pointer obtained earlier stays usable and sees
    // the new data. That holds only until purge(), after which the test asks for the instance
    // again and no longer uses data.
    EXPECT_EQ(MXStaticData::sharedData(), data);
    MXStaticData::purge();
    EXPECT_TRUE(MXStaticData::sharedData()->hasDictionary());
}

}  // namespace
