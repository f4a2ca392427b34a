#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <string>

#include "TestSupport.h"
#include "engine/services/SettingsStore.h"

using engine::SettingsStore;
using engine::Value;
using engine::ValueDict;
using servicestest::LogCapture;
using servicestest::TempFolder;

namespace {

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { store.open(path); }
    void TearDown() override { store.flush(); }
    // Opens the same file again, as the next run of the game would.
    void reopen() { store.open(path); }

    TempFolder folder;
    std::string path = folder.file("settings.plist");
    SettingsStore& store = SettingsStore::shared();
};

}  // namespace

TEST_F(SettingsStoreTest, MissingKeysReadTheirDefaults) {
    EXPECT_FALSE(store.contains("MXSoundOnOffKey"));
    EXPECT_TRUE(store.getBool("MXSoundOnOffKey", true));
    EXPECT_EQ(store.getInt("MXItemStoredKey_id_01", 3), 3);
    EXPECT_EQ(store.getString("MXCharacterCurrentKey", "02"), "02");
    EXPECT_FLOAT_EQ(store.getFloat("volume", 0.5f), 0.5f);
    EXPECT_DOUBLE_EQ(store.getDouble("volume", 0.25), 0.25);
}

TEST_F(SettingsStoreTest, ValuesKeepTheirTypeAcrossAReopen) {
    store.setInt("MXGameCocoaCountKey", 2147483647);
    store.setInt("MXStaminaKey", -1500);
    store.setBool("MXSoundOnOffKey", false);
    store.setBool("MXGameCharacterUnlockedKey_01", true);
    store.setFloat("volume", 0.1f);
    store.setDouble("precise", 0.1);
    store.setString("MXUserNameKey", "Ann <&> \"quoted\" \xc3\xa9\r\n");
    store.setString("MXCharacterCurrentKey", "01");
    store.setString("empty", "");
    store.setString("key with <markup> & spaces", "v");
    ASSERT_TRUE(store.flush());
    reopen();
    EXPECT_EQ(store.getInt("MXGameCocoaCountKey"), 2147483647);
    EXPECT_EQ(store.getInt("MXStaminaKey"), -1500);
    EXPECT_FALSE(store.getBool("MXSoundOnOffKey", true));
    EXPECT_TRUE(store.getBool("MXGameCharacterUnlockedKey_01"));
    EXPECT_EQ(store.getFloat("volume"), 0.1f);
    EXPECT_EQ(store.getDouble("precise"), 0.1);
    EXPECT_EQ(store.getString("MXUserNameKey"), "Ann <&> \"quoted\" \xc3\xa9\r\n");
    EXPECT_EQ(store.getString("MXCharacterCurrentKey", "02"), "01");
    EXPECT_TRUE(store.contains("empty"));
    EXPECT_EQ(store.getString("empty", "fallback"), "");
    EXPECT_EQ(store.getString("key with <markup> & spaces"), "v");
    ValueDict all = store.snapshot();
    ASSERT_EQ(all.size(), 10u);
    EXPECT_TRUE(all.get("MXGameCocoaCountKey").isInteger());
    EXPECT_TRUE(all.get("MXSoundOnOffKey").isBool());
    EXPECT_TRUE(all.get("volume").isReal());
    EXPECT_EQ(all.entries().front().first, "MXCharacterCurrentKey");  // key order
}

TEST_F(SettingsStoreTest, ValuesOfAnotherTypeReadAsDocumented) {
    store.setString("digits", "12abc");
    store.setString("words", "abc");
    store.setString("yes", "yes");
    store.setString("big", "99999999999");
    store.setDouble("real", -7.9);
    store.setBool("flag", true);
    store.setInt("number", 0);
    EXPECT_EQ(store.getInt("digits", 5), 12);
    EXPECT_EQ(store.getInt("words", 5), 5);
    EXPECT_EQ(store.getInt("big"), INT_MAX);
    EXPECT_EQ(store.getInt("real"), -7);
    EXPECT_EQ(store.getInt("flag"), 1);
    EXPECT_TRUE(store.getBool("yes"));
    EXPECT_TRUE(store.getBool("words", true));
    EXPECT_FALSE(store.getBool("words", false));
    EXPECT_FALSE(store.getBool("number", true));
    EXPECT_DOUBLE_EQ(store.getDouble("digits"), 12.0);
    EXPECT_EQ(store.getString("number"), "0");
    EXPECT_EQ(store.getString("flag"), "true");
    // A later write of another type replaces the value and its type.
    store.setInt("words", 4);
    EXPECT_EQ(store.getString("words"), "4");
}

TEST_F(SettingsStoreTest, MissingFileIsAnEmptyStoreWithOneLogLine) {
    LogCapture logs;
    store.open(folder.file("fresh.plist"));
    EXPECT_TRUE(store.snapshot().empty());
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(folder.list(), std::vector<std::string>{});  // opening writes nothing
}

TEST_F(SettingsStoreTest, CorruptFileIsKeptAsideAndTheBackupLoads) {
    store.setInt("MXGameRecordKey", 100);
    ASSERT_TRUE(store.flush());
    store.setInt("MXGameRecordKey", 200);
    ASSERT_TRUE(store.flush());  // the file holding 100 is now the backup
    folder.write("settings.plist", "<plist><dict><key>MXGameRecordKey</key><integer>2");

    {
        LogCapture logs;
        reopen();
        EXPECT_EQ(logs.lines().size(), 1u);
        ASSERT_FALSE(logs.lines().empty());
        EXPECT_NE(logs.lines()[0].find("settings.plist.corrupt-1"), std::string::npos) << logs.lines()[0];
    }
    EXPECT_EQ(store.getInt("MXGameRecordKey"), 100);
    EXPECT_EQ(folder.read("settings.plist.corrupt-1"), "<plist><dict><key>MXGameRecordKey</key><integer>2");
    // The good file is written back at the next flush.
    ASSERT_TRUE(store.flushIfDirty());
    reopen();
    EXPECT_EQ(store.getInt("MXGameRecordKey"), 100);

    // A second bad file goes beside the first, which stays as it was.
    folder.write("settings.plist", std::string("\0\1\2binary", 9));
    {
        LogCapture logs;
        reopen();
    }
    EXPECT_EQ(folder.read("settings.plist.corrupt-2"), std::string("\0\1\2binary", 9));
    EXPECT_EQ(folder.read("settings.plist.corrupt-1"), "<plist><dict><key>MXGameRecordKey</key><integer>2");
    EXPECT_EQ(store.getInt("MXGameRecordKey"), 100);
}

TEST_F(SettingsStoreTest, UnreadableBackupToo_StartsEmptyAndKeepsBoth) {
    folder.write("settings.plist", "<plist><array/></plist>");  // wrong shape: not a dict
    folder.write("settings.plist.bak", "<plist><dict><key>a</key><array/></dict></plist>");
    {
        LogCapture logs;
        reopen();
        EXPECT_EQ(logs.lines().size(), 1u);
    }
    EXPECT_TRUE(store.snapshot().empty());
    EXPECT_EQ(folder.read("settings.plist.corrupt-1"), "<plist><array/></plist>");
    EXPECT_EQ(folder.read("settings.plist.bak.corrupt-1"),
              "<plist><dict><key>a</key><array/></dict></plist>");
}

TEST_F(SettingsStoreTest, MissingFileWithAnUnreadableBackupKeepsTheBackupAsideThroughFlushes) {
    const std::string bad = "<plist><dict><key>MXGameRecordKey</key><integer>9";
    folder.write("settings.plist.bak", bad);
    {
        LogCapture logs;
        reopen();
        EXPECT_EQ(logs.lines().size(), 1u);
    }
    EXPECT_TRUE(store.snapshot().empty());
    store.setInt("MXGameRecordKey", 1);
    ASSERT_TRUE(store.flush());
    store.setInt("MXGameRecordKey", 2);
    ASSERT_TRUE(store.flush());  // this flush replaces whatever backup there is
    EXPECT_EQ(folder.read("settings.plist.bak.corrupt-1"), bad);
}

TEST_F(SettingsStoreTest, FailedFlushKeepsValuesAndRetries) {
    std::string missingFolder = folder.file("not-yet");
    store.open(missingFolder + "/settings.plist");
    store.setInt("MXGameCocoaCountKey", 42);
    {
        LogCapture logs;
        EXPECT_FALSE(store.flush());
        EXPECT_FALSE(store.flushIfDirty());
        EXPECT_FALSE(store.flushIfDirty());
        EXPECT_EQ(logs.lines().size(), 1u);  // a failure retried every frame is reported once
    }
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(store.getInt("MXGameCocoaCountKey"), 42);
    ASSERT_EQ(::mkdir(missingFolder.c_str(), 0755), 0);
    {
        LogCapture logs;
        EXPECT_TRUE(store.flushIfDirty());
    }
    EXPECT_FALSE(store.isDirty());
    store.open(missingFolder + "/settings.plist");
    EXPECT_EQ(store.getInt("MXGameCocoaCountKey"), 42);
}

TEST_F(SettingsStoreTest, OnlyChangesMakeTheStoreDirty) {
    store.setInt("a", 1);
    EXPECT_TRUE(store.isDirty());
    ASSERT_TRUE(store.flushIfDirty());
    store.setInt("a", 1);
    EXPECT_FALSE(store.isDirty());
    store.setDouble("a", 1.0);  // same number, another type: a change
    EXPECT_TRUE(store.isDirty());
}

TEST_F(SettingsStoreTest, OpeningAnotherFileFlushesTheOpenOneFirst) {
    store.setString("MXUserNameKey", "kept");
    store.open(folder.file("other.plist"));
    EXPECT_FALSE(store.contains("MXUserNameKey"));
    reopen();
    EXPECT_EQ(store.getString("MXUserNameKey"), "kept");
}

TEST(SettingsFile, DecodeAcceptsOnlyADictOfScalars) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"<plist><dict><key>a</key><integer>1</integer><key>b</key><string>x</string></dict></plist>", true},
        {"<plist><dict/></plist>", true},
        {"<plist><array/></plist>", false},
        {"<plist><dict><key>a</key><dict/></dict></plist>", false},
        {"<plist><dict><key>a</key><integer>1.5</integer></dict></plist>", false},
        {"", false},
        {"\xff\xfe\x00garbage", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ValueDict values;
        std::string error;
        EXPECT_EQ(SettingsStore::decode(c.text, std::strlen(c.text), values, error), c.ok);
        EXPECT_EQ(error.empty(), c.ok);
    }
}
