/*
 * Drives the settings store against real files in a temporary folder: tests set values, flush,
 * open the path again and check what comes back, what stands beside the file and how many lines
 * were logged. The store is one shared object, so the fixture opens it on its own folder before a
 * test and closes it afterwards, and the members are built in the order they depend on each other.
 * Damage is made by writing to the folder directly, behind the store's back. The helpers in the
 * later part look at the result from outside the store, with lstat and with Python's plistlib.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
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
    // The folder is still empty here, so a test begins with an empty store, and the log line for
    // the missing file falls before any LogCapture the test makes.
    void SetUp() override { store.open(path); }
    void TearDown() override { store.close(); }
    // Opens the same file again, as the next run of the game would.
    void reopen() { store.open(path); }

    // Must stay declared before path, whose initialiser calls it. TearDown runs before members are
    // destroyed, so the store is closed while the folder object still exists.
    TempFolder folder;
    std::string path = folder.file("settings.plist");
    // A reference to the process-wide instance, not a store per test: what one test leaves open
    // would carry over to the next without TearDown.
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
    // Covers what XML could damage: markup, quotes, a two-byte UTF-8 letter and a CR LF pair,
    // which an XML parser turns into a lone LF when it stands literally in the text.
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
    // Compared exactly, unlike the defaults above: enough digits must reach the file for 0.1f and
    // the double 0.1, which are different numbers, to come back bit for bit.
    EXPECT_EQ(store.getFloat("volume"), 0.1f);
    EXPECT_EQ(store.getDouble("precise"), 0.1);
    EXPECT_EQ(store.getString("MXUserNameKey"), "Ann <&> \"quoted\" \xc3\xa9\r\n");
    EXPECT_EQ(store.getString("MXCharacterCurrentKey", "02"), "01");
    EXPECT_TRUE(store.contains("empty"));
    // An empty string is a stored value, so the fallback applies only to a missing key.
    EXPECT_EQ(store.getString("empty", "fallback"), "");
    EXPECT_EQ(store.getString("key with <markup> & spaces"), "v");
    ValueDict all = store.snapshot();
    ASSERT_EQ(all.size(), 10u);
    EXPECT_TRUE(all.get("MXGameCocoaCountKey").isInteger());
    EXPECT_TRUE(all.get("MXSoundOnOffKey").isBool());
    EXPECT_TRUE(all.get("volume").isReal());
    // Order is by byte, so the capitals of "MX" come before "empty" or "volume", and among the MX
    // keys 'C' comes before 'G', 'S' and 'U'.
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
    // Leading digits are enough for a number: "12abc" gives 12, while "abc" has none and gives the
    // default.
    EXPECT_EQ(store.getInt("digits", 5), 12);
    EXPECT_EQ(store.getInt("words", 5), 5);
    // 99999999999 does not fit an int, so it clamps to 2147483647 instead of wrapping.
    EXPECT_EQ(store.getInt("big"), INT_MAX);
    // Truncated toward zero; rounding down would give -8.
    EXPECT_EQ(store.getInt("real"), -7);
    EXPECT_EQ(store.getInt("flag"), 1);
    EXPECT_TRUE(store.getBool("yes"));
    // Text that is no recognisable bool returns the caller's default. Asking with both defaults
    // shows that the result is not a fixed value.
    EXPECT_TRUE(store.getBool("words", true));
    EXPECT_FALSE(store.getBool("words", false));
    // A stored 0 is a real false and beats the default of true.
    EXPECT_FALSE(store.getBool("number", true));
    EXPECT_DOUBLE_EQ(store.getDouble("digits"), 12.0);
    EXPECT_EQ(store.getString("number"), "0");
    EXPECT_EQ(store.getString("flag"), "true");
    // A later write of another type replaces the value and its type.
    store.setInt("words", 4);
    EXPECT_EQ(store.getString("words"), "4");
}

TEST_F(SettingsStoreTest, MissingFileIsAnEmptyStoreWithOneLogLine) {
    // Created after SetUp has run, so only the open below is counted.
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
    // Cut off in the middle of a number, as a torn write would leave it. The store has just
    // flushed and is not dirty, so the reopen does not write its own 200 over these bytes.
    folder.write("settings.plist", "<plist><dict><key>MXGameRecordKey</key><integer>2");

    {
        LogCapture logs;
        reopen();
        EXPECT_EQ(logs.lines().size(), 1u);
        ASSERT_FALSE(logs.lines().empty());
        EXPECT_NE(logs.lines()[0].find("settings.plist.corrupt-1"), std::string::npos) << logs.lines()[0];
    }
    // The 200 was only in the damaged file, so falling back costs the last flush and gives the
    // value of the one before.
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
    // The length is passed because the text begins with a NUL: three control bytes and six letters
    // make 9. The number in the name goes up to 2 since corrupt-1 is taken.
    EXPECT_EQ(folder.read("settings.plist.corrupt-2"), std::string("\0\1\2binary", 9));
    EXPECT_EQ(folder.read("settings.plist.corrupt-1"), "<plist><dict><key>MXGameRecordKey</key><integer>2");
    EXPECT_EQ(store.getInt("MXGameRecordKey"), 100);
}

TEST_F(SettingsStoreTest, UnreadableBackupToo_StartsEmptyAndKeepsBoth) {
    folder.write("settings.plist", "<plist><array/></plist>");  // wrong shape: not a dict
    // A well-formed plist, but an array is no scalar, so the backup is refused too.
    folder.write("settings.plist.bak", "<plist><dict><key>a</key><array/></dict></plist>");
    {
        LogCapture logs;
        reopen();
        // One line covers both refused files.
        EXPECT_EQ(logs.lines().size(), 1u);
    }
    EXPECT_TRUE(store.snapshot().empty());
    EXPECT_EQ(folder.read("settings.plist.corrupt-1"), "<plist><array/></plist>");
    EXPECT_EQ(folder.read("settings.plist.bak.corrupt-1"),
              "<plist><dict><key>a</key><array/></dict></plist>");
}

TEST_F(SettingsStoreTest, MissingFileWithAnUnreadableBackupKeepsTheBackupAsideThroughFlushes) {
    // There is no main file in this test, so the backup is the only candidate when the store
    // opens.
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
    // The first flush creates the file holding 1; the second makes that file the backup. Had the
    // unreadable backup not been moved away at open, its bytes would be lost here.
    ASSERT_TRUE(store.flush());  // this flush replaces whatever backup there is
    EXPECT_EQ(folder.read("settings.plist.bak.corrupt-1"), bad);
}

TEST_F(SettingsStoreTest, FailedFlushKeepsValuesAndRetries) {
    // Only a name so far: with no such folder, no file can be created in it and the flush has to
    // fail.
    std::string missingFolder = folder.file("not-yet");
    store.open(missingFolder + "/settings.plist");
    store.setInt("MXGameCocoaCountKey", 42);
    {
        LogCapture logs;
        EXPECT_FALSE(store.flush());
        // The failed flush left the store dirty, so this is a real second attempt and not a call
        // with nothing to do.
        EXPECT_FALSE(store.flushIfDirty());
        EXPECT_FALSE(store.flushIfDirty());
        EXPECT_EQ(logs.lines().size(), 1u);  // a failure retried every frame is reported once
    }
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(store.getInt("MXGameCocoaCountKey"), 42);
    ASSERT_EQ(::mkdir(missingFolder.c_str(), 0755), 0);
    {
        LogCapture logs;
        // Succeeds without another set call: the values of the failed flushes were still waiting.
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
    // The same value and type again, on a store just flushed, is no change and would cost a
    // needless write if it counted as one.
    store.setInt("a", 1);
    EXPECT_FALSE(store.isDirty());
    store.setDouble("a", 1.0);  // same number, another type: a change
    EXPECT_TRUE(store.isDirty());
}

TEST_F(SettingsStoreTest, OpeningAnotherFileFlushesTheOpenOneFirst) {
    store.setString("MXUserNameKey", "kept");
    // Nothing has been flushed by hand, so "kept" reaches the first file only if open writes it
    // before switching.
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
        // The error text is filled exactly when decoding fails, so a caller can rely on either
        // sign.
        EXPECT_EQ(error.empty(), c.ok);
    }
}

namespace {

bool isRegularFile(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so a link to a regular file gives false; stat would follow
    // it and hide the difference the tests check.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool existsAtAll(const std::string& path) {
    struct stat st;
    // Also true for a dangling link, which stat would report as missing.
    return ::lstat(path.c_str(), &st) == 0;
}

// The store's file as Python's plistlib reads it: one line "<key hex> <value hex>" per string value, sorted
// by key; "refused" (and plistlib's complaint) when it does not accept the file.
std::string readWithPlistlib(const std::string& path) {
    // The script stands in single quotes for the shell, so it may use only double quotes inside,
    // and the path must not contain a single quote. Errors are merged into the output, so a Python
    // that cannot run shows up in the failed comparison.
    const std::string command =
        "python3 -c 'import plistlib, sys\n"
        "try:\n"
        "    d = plistlib.load(open(sys.argv[1], \"rb\"))\n"
        "except Exception as e:\n"
        "    print(\"refused\", e); sys.exit(0)\n"
        "for k in sorted(d):\n"
        "    v = d[k]\n"
        "    if isinstance(v, str): print(k.encode().hex(), v.encode().hex())\n"
        "' '" +
        path + "' 2>&1";
    std::string out;
    // If the pipe cannot be opened the result is empty, which matches no expected listing.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, because a byte above 0x7f in a signed char would give a negative index. 0xEF
    // becomes "ef".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

TEST_F(SettingsStoreTest, OnlyARegularFileOfBoundedSizeIsReadAnythingElseIsSetAside) {
    store.setInt("MXGameRecordKey", 7);
    ASSERT_TRUE(store.flush());
    store.setInt("MXGameRecordKey", 8);
    ASSERT_TRUE(store.flush());  // the backup holds 7
    // The bytes holding 7 are kept so that each case can start from the same backup.
    const std::string backup = folder.read("settings.plist.bak");
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"folder", [&] { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); }},
        {"dangling link", [&] { ASSERT_EQ(::symlink(folder.file("nowhere").c_str(), path.c_str()), 0); }},
        {"file one byte too large",
         [&] {
             std::string big = backup;
             // Blanks before the closing tag leave the document valid, so size is the only reason
             // to refuse it. The padding makes the total exactly kMaxFileBytes + 1.
             big.insert(big.find("</plist>"),
                        std::string(SettingsStore::kMaxFileBytes + 1 - big.size(), ' '));
             folder.write("settings.plist", big);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.close();
        // The name must be free first, since symlink, mkfifo and mkdir all fail on an existing
        // one.
        ASSERT_EQ(::unlink(path.c_str()) == 0 || ::rmdir(path.c_str()) == 0, true);
        folder.write("settings.plist.bak", backup);
        c.make();
        {
            LogCapture logs;
            // Must come back at all: opening a FIFO that has no writer can block, and /dev/zero
            // has no end.
            reopen();
            EXPECT_EQ(logs.lines().size(), 1u);
            ASSERT_FALSE(logs.lines().empty());
            EXPECT_NE(logs.lines()[0].find("settings.plist.corrupt-1"), std::string::npos) << logs.lines()[0];
        }
        EXPECT_EQ(store.getInt("MXGameRecordKey"), 7);
        // Checked without following links, since the thing set aside may be a dangling one. It is
        // removed at the end of the round so that the next case gets the number 1 again.
        EXPECT_TRUE(existsAtAll(folder.file("settings.plist.corrupt-1")));
        ASSERT_TRUE(store.flushIfDirty());
        // No value was set since the reopen, so loading from the backup must itself mark the store
        // dirty for the file to be written back.
        EXPECT_TRUE(isRegularFile(path));
        ::unlink(folder.file("settings.plist.corrupt-1").c_str());
        ::rmdir(folder.file("settings.plist.corrupt-1").c_str());
    }
}

TEST_F(SettingsStoreTest, ALinkToARegularFileIsReadAndTheNextFlushReplacesTheLinkByAFile) {
    TempFolder elsewhere;
    // Built with the store's own encoder, so the target is a valid file and only the link is
    // unusual.
    elsewhere.write("real.plist", SettingsStore::encode([] {
                        ValueDict d;
                        d.set("MXGameCocoaCountKey", Value(5));
                        return d;
                    }()));
    const std::string original = elsewhere.read("real.plist");
    store.close();
    ASSERT_EQ(::symlink(elsewhere.file("real.plist").c_str(), path.c_str()), 0);
    reopen();
    EXPECT_EQ(store.getInt("MXGameCocoaCountKey"), 5);
    // Nothing was changed, yet the flush must write: opening through a link leaves the store dirty
    // so that the link gets replaced.
    ASSERT_TRUE(store.flushIfDirty());
    EXPECT_TRUE(isRegularFile(path));
    EXPECT_EQ(elsewhere.read("real.plist"), original);  // the link's target is never written
    reopen();
    EXPECT_EQ(store.getInt("MXGameCocoaCountKey"), 5);
}

TEST_F(SettingsStoreTest, SixtyFourBitIntegersKeepEveryDigitAcrossAReopen) {
    // 4294967296, one more than 32 bits can hold even unsigned, so any narrowing on the way would
    // show.
    const int64_t after2038 = int64_t(1) << 32;  // seconds since 1970, in 2106
    store.setInt64("MXTimeKey", after2038);
    store.setInt64("negative", INT64_MIN);
    store.setInt("small", 7);
    store.setString("text", "4294967296");
    ASSERT_TRUE(store.flush());
    reopen();
    EXPECT_EQ(store.getInt64("MXTimeKey"), after2038);
    EXPECT_EQ(store.getInt("MXTimeKey"), INT32_MAX) << "the int reader still clamps";
    EXPECT_EQ(store.getInt64("negative"), INT64_MIN);
    EXPECT_EQ(store.getInt64("small"), 7);
    // Text is parsed at full width as well, not through the int reader.
    EXPECT_EQ(store.getInt64("text"), after2038);
    EXPECT_EQ(store.getInt64("missing", -5), -5);
    EXPECT_TRUE(store.snapshot().get("MXTimeKey").isInteger()) << "the same integer type in the file";
}

TEST_F(SettingsStoreTest, AnIntegerBeyond64BitsCostsThatKeyAloneClamped) {
    store.close();
    folder.write("settings.plist",
                 "<plist><dict><key>MXGameCocoaCountKey</key><integer>12</integer>"
                 "<key>MXGameRecordKey</key><integer>123456789012345678901234567890</integer>"
                 "<key>MXStaminaKey</key><integer>-123456789012345678901234567890</integer>"
                 "<key>MXUserNameKey</key><string>Ann</string></dict></plist>");
    {
        LogCapture logs;
        reopen();
        // One line per clamped key, in the order the keys have in the file.
        ASSERT_EQ(logs.lines().size(), 2u);
        EXPECT_NE(logs.lines()[0].find("MXGameRecordKey"), std::string::npos) << logs.lines()[0];
        EXPECT_NE(logs.lines()[1].find("MXStaminaKey"), std::string::npos) << logs.lines()[1];
    }
    EXPECT_EQ(store.getInt("MXGameCocoaCountKey"), 12);
    EXPECT_EQ(store.getString("MXUserNameKey"), "Ann");
    // Read from the snapshot to see the stored value itself: each number clamps to the end of the
    // 64-bit range on its own side. The int reader then clamps again, to INT_MAX.
    EXPECT_EQ(store.snapshot().get("MXGameRecordKey"), Value(INT64_MAX));
    EXPECT_EQ(store.snapshot().get("MXStaminaKey"), Value(INT64_MIN));
    EXPECT_EQ(store.getInt("MXGameRecordKey"), INT_MAX);
    // An oversized number does not make the file corrupt, so it stays in place and the other keys
    // load normally.
    EXPECT_FALSE(existsAtAll(folder.file("settings.plist.corrupt-1")));
}

TEST_F(SettingsStoreTest, WhateverStandsAtTheScratchNamesNeverStopsAFlush) {
    TempFolder elsewhere;
    elsewhere.write("precious", "keep me");
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"empty folder", [](const std::string& at) { ASSERT_EQ(::mkdir(at.c_str(), 0755), 0); }},
        {"folder with a file in it",
         [](const std::string& at) {
             ASSERT_EQ(::mkdir(at.c_str(), 0755), 0);
             std::ofstream(at + "/inside") << "x";
         }},
        {"link to another file",
         [&](const std::string& at) {
             ASSERT_EQ(::symlink(elsewhere.file("precious").c_str(), at.c_str()), 0);
         }},
        {"FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
    };
    int round = 0;
    for (const auto& c : cases) {
        // The two names a flush may use for unfinished work, one beside the file and one beside
        // its backup.
        for (const char* scratch : {".tmp", ".bak.tmp"}) {
            SCOPED_TRACE(std::string(c.name) + " at " + scratch);
            TempFolder own;
            const std::string file = own.file("settings.plist");
            store.open(file);
            // The counter rises before each set, so the value always differs from the last one and
            // the store is dirty for each flush.
            store.setInt("round", ++round);
            // Done before the obstacle exists, so the later flushes have an older file to turn
            // into the backup and need both scratch names.
            ASSERT_TRUE(store.flush());
            c.make(file + scratch);
            LogCapture logs;  // a folder that stays in the way is reported once
            // Repeated because an obstacle may outlast one flush, and the log must still not grow
            // with every attempt.
            for (int i = 0; i < 3; ++i) {
                store.setInt("round", ++round);
                ASSERT_TRUE(store.flush());
            }
            EXPECT_LE(logs.lines().size(), 1u) << ::testing::PrintToString(logs.lines());
            store.open(file);
            EXPECT_EQ(store.getInt("round"), round);
            EXPECT_EQ(SettingsStore::shared().getInt("round"), round);
            EXPECT_TRUE(isRegularFile(file + ".bak"));
            // Writing through the link would have overwritten this file; the scratch name has to
            // be cleared or avoided, not followed.
            EXPECT_EQ(elsewhere.read("precious"), "keep me");
            // Closed before own goes out of scope, so the shared store does not keep a path in a
            // folder that is done with.
            store.close();
        }
    }
}

TEST_F(SettingsStoreTest, TextIsStoredAsAStandardPlistReaderReadsIt) {
    // U+FFFD, the replacement character, in UTF-8.
    const std::string R = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string text;
        // What the store should hold. Broken UTF-8 gives one mark for each piece that cannot
        // continue: the surrogate's ED cannot be followed by B2, so its three bytes give three
        // marks, while E0 B8 is a good start cut short and gives one. U+FFFE is well-formed but
        // not allowed in XML, so its three bytes give one mark together.
        std::string kept;
    } cases[] = {
        {"NUL", std::string("Ann\0Bob", 7), "Ann" + R + "Bob"},
        {"control characters", "a\x01\x07\x1b[0m\x7f", "a" + R + R + R + "[0m\x7f"},
        {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", R + R},
        {"surrogate", "x\xED\xB2\x80", "x" + R + R + R},
        {"overlong slash", "\xC0\xAF", R + R},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"truncated at the end", "name\xE0\xB8", "name" + R},
        {"tab, LF, CR and markup stay", "\t<a&b>\r\n", "\t<a&b>\r\n"},
        {"Thai and an emoji stay", "\xE0\xB8\xAA\xF0\x9F\x98\x80", "\xE0\xB8\xAA\xF0\x9F\x98\x80"},
    };
    std::string expected;
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string key = "text" + std::to_string(i);
        LogCapture logs;
        store.setString(key, c.text);
        // A log line appears only when the text had to be altered.
        EXPECT_EQ(logs.lines().size(), c.text == c.kept ? 0u : 1u);
        // The repair happens when the value is set, so this run and the next one read the same
        // text.
        EXPECT_EQ(store.getString(key), c.kept);
        // Lines are appended in case order, which matches the sorted listing only while the index
        // has one digit: "text10" would sort before "text2".
        expected += hex(key) + " " + hex(c.kept) + "\n";
    }
    // A key is text in the file too, and a getter finds it under the same raw key.
    {
        LogCapture logs;
        store.setString(std::string("bad\0key", 7), "v");
        EXPECT_EQ(logs.lines().size(), 1u);
    }
    // The getter must repair the key in the same way as the setter, or the raw key would miss the
    // stored one.
    EXPECT_EQ(store.getString(std::string("bad\0key", 7)), "v");
    // Put in front because "bad" sorts before "text0".
    expected = hex("bad" + R + "key") + " " + hex("v") + "\n" + expected;
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(readWithPlistlib(path), expected);
    reopen();
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(store.getString("text" + std::to_string(i)), cases[i].kept) << cases[i].name;
}

TEST_F(SettingsStoreTest, AFlushTooLargeToBeReadBackFailsAndLeavesTheFileAsItWas) {
    store.setInt("MXGameRecordKey", 3);
    ASSERT_TRUE(store.flush());
    const std::string before = folder.read("settings.plist");
    // The value alone fills the whole limit, so with its key and markup the file must exceed it.
    store.setString("huge", std::string(SettingsStore::kMaxFileBytes, 'x'));
    {
        LogCapture logs;
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(logs.lines().size(), 1u);
    }
    // The size is checked before the file is replaced, so the last good contents remain.
    EXPECT_EQ(folder.read("settings.plist"), before);
    store.setString("huge", "small again");
    {
        LogCapture logs;
        // Shrinking the one value is enough to recover; the store had kept its contents through
        // the failure.
        EXPECT_TRUE(store.flush());
    }
    reopen();
    EXPECT_EQ(store.getString("huge"), "small again");
}
