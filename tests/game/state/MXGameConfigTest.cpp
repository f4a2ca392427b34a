/*
 * Runs the settings getters and setters against a fresh settings file and a clock that moves only
 * when told. The fixture opens the store while its members are built and installs the clock in
 * SetUp, so a test starts with nothing saved and the time at 1700000000. Writes are checked by
 * reading the value back, by looking for its key in the bytes on disk, or by counting the
 * notifications posted.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "SettingsFile.h"
#include "engine/services/Clock.h"
#include "engine/services/FileUtils.h"
#include "engine/services/NotificationCenter.h"
#include "state/MXGameConfig.h"

namespace {

// Counts posts of one notification while it lives.
class PostCounter {
  public:
    explicit PostCounter(const std::string& name) : name_(name) {
        // The callback captures this, so the observer must be gone before the counter dies; the
        // destructor sees to that.
        engine::NotificationCenter::shared().addObserver(this, name_, [this](engine::Ref*) { ++count; });
    }
    ~PostCounter() { engine::NotificationCenter::shared().removeAllObservers(this); }
    int count = 0;

  private:
    std::string name_;
};

class GameConfig : public ::testing::Test {
  protected:
    void SetUp() override {
        clock = std::make_shared<engine::ManualClock>(1700000000);
        engine::Clock::install(clock);
    }
    // Takes the manual clock out of its process-wide slot, so later tests do not run on a frozen
    // time.
    void TearDown() override { engine::Clock::install(nullptr); }
    SettingsFile settings;
    std::shared_ptr<engine::ManualClock> clock;
};

TEST_F(GameConfig, AFreshInstallReadsTheDefaults) {
    EXPECT_EQ(MXGameConfig::getCocoaCount(), 0);
    EXPECT_EQ(MXGameConfig::getCurrentLanguage(), 0);
    EXPECT_TRUE(MXGameConfig::isSoundOn());
    EXPECT_EQ(MXGameConfig::getRecord(), 0);
    EXPECT_EQ(MXGameConfig::getCollectionUnlocked(), 0);
    EXPECT_EQ(MXGameConfig::getCurrentCharacterId(), "02");
    EXPECT_EQ(MXGameConfig::getItemCount("01"), 3);
    EXPECT_EQ(MXGameConfig::getItemCount("02"), 3);
    // The default lies above the 1500 that fillStaminaTime caps at; the cap is applied on a fill,
    // not on a read.
    EXPECT_EQ(MXGameConfig::getStaminaTime(), 3000);
    EXPECT_EQ(MXGameConfig::getUserName(), "");
    MXGameConfig::YearMonthDay& date = MXGameConfig::getLastLaunchYearMonthDay();
    EXPECT_EQ(date.year, 0);
    EXPECT_EQ(date.month, 0);
    EXPECT_EQ(date.day, 0);
    EXPECT_EQ(MXGameConfig::getLastRecordTime(), 1700000000) << "no stored time reads as now";
}

TEST_F(GameConfig, RecordAndCollectionOnlyGoUp) {
    MXGameConfig::setRecord(500);
    EXPECT_EQ(MXGameConfig::getRecord(), 500);
    EXPECT_NE(settings.onDisk().find("MXGameRecordKey"), std::string::npos) << "a new record is flushed";

    std::string before = settings.onDisk();
    // 500 equals the record and 20 is below it. Comparing the whole file shows a write to any key,
    // not just to this one.
    MXGameConfig::setRecord(500);
    MXGameConfig::setRecord(20);
    EXPECT_EQ(MXGameConfig::getRecord(), 500);
    EXPECT_EQ(settings.onDisk(), before) << "an equal or lower score neither writes nor flushes";

    MXGameConfig::setCollectionUnlocked(3);
    MXGameConfig::setCollectionUnlocked(2);
    MXGameConfig::setCollectionUnlocked(3);
    EXPECT_EQ(MXGameConfig::getCollectionUnlocked(), 3);
}

TEST_F(GameConfig, StaminaClockStaysWithin0And1500AndAlwaysNotifies) {
    PostCounter posts(MXGameConfig::kStaminaChangedNotification);
    struct Case {
        int start;
        int64_t delta;
        int stored;
    };
    // 1500 - 300 gives 1200, 100 - 400 stops at 0, and 3000 + 0 drops to 1500 because even an
    // empty fill applies the cap. The INT64 extremes catch a delta cut to 32 bits: INT64_MIN would
    // become 0 and leave 1200 unchanged.
    const Case cases[] = {{1499, 1, 1500}, {1500, 1, 1500},      {1500, -300, 1200},  {3000, 0, 1500},
                          {100, -400, 0},  {1200, INT64_MIN, 0}, {0, INT64_MAX, 1500}};
    int expectedPosts = 0;
    for (const Case& c : cases) {
        engine::SettingsStore::shared().setInt("MXStaminaKey", c.start);
        MXGameConfig::fillStaminaTime(c.delta);
        EXPECT_EQ(MXGameConfig::getStaminaTime(), c.stored) << c.start << " + " << c.delta;
        // One post per fill, including 1500 + 1, which leaves the value as it was.
        EXPECT_EQ(posts.count, ++expectedPosts);
    }
    EXPECT_NE(settings.onDisk().find("MXStaminaKey"), std::string::npos) << "stamina is flushed";
}

TEST_F(GameConfig, RecordedTimesPast2038NeitherWrapNorOverflowTheirDifference) {
    // 2^32 seconds is 4294967296, which a 32-bit time would cut to 0.
    const int64_t in2106 = int64_t(1) << 32;
    clock->set(in2106);
    MXGameConfig::recordCurrentTime();
    EXPECT_EQ(MXGameConfig::getLastRecordTime(), in2106);
    clock->advance(400);
    EXPECT_EQ(MXGameConfig::secondsSinceLastRecord(), 400);
    clock->set(1700000000);
    // The span goes negative, here to -2594967296, and is not raised to 0.
    EXPECT_EQ(MXGameConfig::secondsSinceLastRecord(), 1700000000 - in2106) << "a clock set back";
    engine::SettingsStore::shared().setInt64("MXTimeKey", INT64_MIN);  // a hand-edited file
    // 1700000000 minus INT64_MIN does not fit in 64 bits, so the result must stop at INT64_MAX.
    EXPECT_EQ(MXGameConfig::secondsSinceLastRecord(), INT64_MAX);
    engine::SettingsStore::shared().setString("MXTimeKey", "garbage");
    EXPECT_EQ(MXGameConfig::secondsSinceLastRecord(), 0) << "an unreadable time credits nothing";
}

TEST_F(GameConfig, CocoaAndItemWritesNotifyEvenWhenUnchanged) {
    PostCounter cocoa(MXGameConfig::kCocoaCountChangedNotification);
    PostCounter items(MXGameConfig::kItemCountChangedNotification);
    // The count is already 0, so both posts come from writes that change nothing.
    MXGameConfig::setCocoaCount(0);
    MXGameConfig::setCocoaCount(0);
    EXPECT_EQ(cocoa.count, 2);
    EXPECT_EQ(MXGameConfig::getCocoaCount(), 0);
    MXGameConfig::setCocoaCount(25);
    EXPECT_EQ(MXGameConfig::getCocoaCount(), 25);

    MXGameConfig::setItemCount("01", 5);
    EXPECT_EQ(items.count, 1);
    EXPECT_EQ(MXGameConfig::getItemCount("01"), 5);
    EXPECT_EQ(MXGameConfig::getItemCount("02"), 3) << "each item has its own key";
    EXPECT_NE(settings.onDisk().find("MXItemStoredKey_id_01"), std::string::npos) << "item stock is flushed";
}

TEST_F(GameConfig, FlushingWritersReachTheDiskAtOnce) {
    MXGameConfig::setIsSoundOn(false);
    EXPECT_NE(settings.onDisk().find("MXSoundOnOffKey"), std::string::npos);
    MXGameConfig::setCurrentCharacterId("04");
    EXPECT_NE(settings.onDisk().find("MXCharacterCurrentKey"), std::string::npos);
    MXGameConfig::setUserName("Mai");
    EXPECT_NE(settings.onDisk().find("MXUserNameKey"), std::string::npos);
    MXGameConfig::recordCurrentTime();
    EXPECT_NE(settings.onDisk().find("MXTimeKey"), std::string::npos);

    EXPECT_FALSE(MXGameConfig::isSoundOn());
    EXPECT_EQ(MXGameConfig::getCurrentCharacterId(), "04");
    EXPECT_EQ(MXGameConfig::getUserName(), "Mai");
    // A missing time would read as now, so the clock moves on by 90 to prove that the stored
    // moment comes back.
    clock->advance(90);
    EXPECT_EQ(MXGameConfig::getLastRecordTime(), 1700000000);
}

TEST_F(GameConfig, LaunchDateRecordIsRefilledOnEveryCall) {
    MXGameConfig::setLastLaunchYearMonthDay(2026, 12, 23);
    MXGameConfig::YearMonthDay& first = MXGameConfig::getLastLaunchYearMonthDay();
    EXPECT_EQ(first.year, 2026);
    EXPECT_EQ(first.month, 12);
    EXPECT_EQ(first.day, 23);
    MXGameConfig::setLastLaunchYearMonthDay(2027, 1, 2);
    MXGameConfig::YearMonthDay& second = MXGameConfig::getLastLaunchYearMonthDay();
    // Both calls hand out one shared record, so the second call changes what the first reference
    // shows. Copy the fields if they must outlast another call.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.year, 2027);
    EXPECT_EQ(first.day, 2);
}

TEST_F(GameConfig, TextTableFollowsTheSavedLanguage) {
    // This fixture does not set up resources, so the test points the file lookup at the shipped
    // data before it loads a table.
    engine::FileUtils::shared().setResourceRoot(ZILVO_SOURCE_DIR "/assets/data");
    engine::FileUtils::shared().setSearchPaths({""});
    MXGameConfig::setLanguage(0);
    MXGameConfig::loadTextTable();
    ASSERT_TRUE(MXGameConfig::pText);
    EXPECT_STREQ(MXGameConfig::localizedText("touch_to_start"), "Touch to start");
    MXGameConfig::setLanguage(2);
    MXGameConfig::loadTextTable();
    ASSERT_TRUE(MXGameConfig::pText);
    EXPECT_STREQ(MXGameConfig::localizedText("touch_to_start"), "แตะเพื่อเริ่ม");

    // Language 7 has no table. Loading must then drop the one from language 2, or the old text
    // would still be found.
    MXGameConfig::setLanguage(7);
    MXGameConfig::loadTextTable();
    EXPECT_FALSE(MXGameConfig::pText);
    EXPECT_STREQ(MXGameConfig::localizedText("wave", "?"), "?") << "no table: the fallback";
    EXPECT_STREQ(MXGameConfig::localizedText("wave"), "");
}

}  // namespace
