/*
 * Maps typed readers and writers onto string keys in the shared settings store; apart from the
 * text table and a date buffer nothing is cached here, so getters ask the store again. A reader
 * supplies the default for a key that was never written, so first runs need no set-up. Setters
 * that post a notification write first, so observers that read back see the new value. A hero
 * makes a round trip: getCharacter joins its table record with the saved experience and flag in a
 * new object, and changes to it last only once updateAndSaveCharacter writes them back.
 */
#include "state/MXGameConfig.h"

#include <climits>

#include "data/GameData.h"
#include "data/Languages.h"
#include "data/MXStaticData.h"
#include "engine/core/Log.h"
#include "engine/core/Saturate.h"
#include "engine/services/Clock.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"
#include "nubrix/NativeBridge.h"
#include "state/MXAchievements.h"
#include "state/MXCharacter.h"

namespace {

// Saved values are found by these exact strings: after a change to one, its reader no longer finds
// what was stored and returns the default.
constexpr const char* kCocoaKey = "MXGameCocoaCountKey";
constexpr const char* kLanguageKey = "MXGameLanguageKey";
constexpr const char* kSoundKey = "MXSoundOnOffKey";
constexpr const char* kRecordKey = "MXGameRecordKey";
constexpr const char* kCollectionKey = "MXCollectionItemUnlockedCount";
constexpr const char* kLaunchYearKey = "MXGameLastLaunchDateKey_year";
constexpr const char* kLaunchMonthKey = "MXGameLastLaunchDateKey_month";
constexpr const char* kLaunchDayKey = "MXGameLastLaunchDateKey_day";
constexpr const char* kCurrentCharacterKey = "MXCharacterCurrentKey";
constexpr const char* kStaminaKey = "MXStaminaKey";
constexpr const char* kTimeKey = "MXTimeKey";
constexpr const char* kUserNameKey = "MXUserNameKey";

constexpr int kDefaultItemCount = 3;
constexpr int kDefaultStamina = 3000;
constexpr int kStaminaCeiling = 1500;

engine::SettingsStore& store() {
    return engine::SettingsStore::shared();
}

}  // namespace

engine::Ptr<Nubrix::StaticText> MXGameConfig::pText;

void MXGameConfig::loadTextTable() {
    pText.reset();
    // The :: picks the free function; without it the name would resolve to this member, which
    // takes no argument. A null result is kept, and localizedText then hands out fallbacks.
    pText = ::loadTextTable(getCurrentLanguage());
    MXStaticData::setLanguage(getCurrentLanguage());
}

const char* MXGameConfig::localizedText(const char* key, const char* fallback) {
    return Nubrix::textOr(pText.get(), key, fallback ? fallback : "");
}

int MXGameConfig::getCocoaCount() {
    return store().getInt(kCocoaKey, 0);
}

void MXGameConfig::setCocoaCount(int n) {
    store().setInt(kCocoaKey, n);
    engine::NotificationCenter::shared().postNotification(kCocoaCountChangedNotification);
}

int MXGameConfig::getCurrentLanguage() {
    return store().getInt(kLanguageKey, 0);
}

// pText keeps its old language until loadTextTable runs, so a caller that wants the new texts
// calls that afterwards.
void MXGameConfig::setLanguage(int language) {
    store().setInt(kLanguageKey, language);
    MXStaticData::setLanguage(language);  // the help table follows at its next update
}

bool MXGameConfig::isSoundOn() {
    return store().getBool(kSoundKey, true);
}

void MXGameConfig::setIsSoundOn(bool on) {
    store().setBool(kSoundKey, on);
    store().flush();
}

int MXGameConfig::getRecord() {
    return store().getInt(kRecordKey, 0);
}

void MXGameConfig::setRecord(long score) {
    // The comparison is made in long, before the narrowing: a score beyond the int range is stored
    // as the largest int instead of wrapping to a negative record.
    if (score <= getRecord()) return;
    store().setInt(kRecordKey, engine::saturate<int>(score));
    store().flush();
}

int MXGameConfig::getCollectionUnlocked() {
    return store().getInt(kCollectionKey, 0);
}

void MXGameConfig::setCollectionUnlocked(int n) {
    if (n <= getCollectionUnlocked()) return;
    store().setInt(kCollectionKey, n);
}

MXGameConfig::YearMonthDay& MXGameConfig::getLastLaunchYearMonthDay() {
    static YearMonthDay date;
    date.year = store().getInt(kLaunchYearKey, 0);
    date.month = store().getInt(kLaunchMonthKey, 0);
    date.day = store().getInt(kLaunchDayKey, 0);
    return date;
}

void MXGameConfig::setLastLaunchYearMonthDay(int year, int month, int day) {
    store().setInt(kLaunchYearKey, year);
    store().setInt(kLaunchMonthKey, month);
    store().setInt(kLaunchDayKey, day);
}

std::string MXGameConfig::getCurrentCharacterId() {
    // The default is the hero getCharacter treats as unlocked whatever the store says, so a first
    // run starts with a usable one.
    return store().getString(kCurrentCharacterKey, "02");
}

void MXGameConfig::setCurrentCharacterId(const std::string& id) {
    store().setString(kCurrentCharacterKey, id);
    store().flush();
}

std::string MXGameConfig::characterExpKey(const std::string& id) {
    return "MXGameCharacterExpKey_" + id;
}

std::string MXGameConfig::characterUnlockedKey(const std::string& id) {
    return "MXGameCharacterUnlockedKey_" + id;
}

std::string MXGameConfig::itemStoredKey(const char* itemId) {
    return std::string("MXItemStoredKey_id_") + (itemId ? itemId : "");
}

int MXGameConfig::getItemCount(const char* itemId) {
    std::string key = itemStoredKey(itemId);
    int count = store().getInt(key, kDefaultItemCount);
    engine::log("MXGameConfig::getItemCount = %i, key = %s", count, key.c_str());
    return count;
}

void MXGameConfig::setItemCount(const char* itemId, int n) {
    std::string key = itemStoredKey(itemId);
    store().setInt(key, n);
    engine::log("MXGameConfig::setItemCount = %i, key = %s", n, key.c_str());
    store().flush();
    engine::NotificationCenter::shared().postNotification(kItemCountChangedNotification);
}

int MXGameConfig::getStaminaTime() {
    return store().getInt(kStaminaKey, kDefaultStamina);
}

void MXGameConfig::fillStaminaTime(int64_t delta) {
    // Both terms are far inside the 64-bit range after the clamp of the delta, so the sum cannot wrap.
    const int64_t bound = int64_t(1) << 40;
    // secondsSinceLastRecord can return INT64_MIN or INT64_MAX; the step then becomes -2^40 or
    // 2^40, and the value ends at 0 or 1500.
    const int64_t step = delta > bound ? bound : delta < -bound ? -bound : delta;
    int64_t value = static_cast<int64_t>(getStaminaTime()) + step;
    if (value > kStaminaCeiling - 1) value = kStaminaCeiling;
    // A wall clock set backwards credits a negative time; below 0 it would lock the player out of battles
    // for as long as the clock was moved back, so the clock stops at empty.
    if (value < 0) value = 0;
    store().setInt(kStaminaKey, engine::saturate<int>(value));
    engine::NotificationCenter::shared().postNotification(kStaminaChangedNotification);
    store().flush();
}

void MXGameConfig::recordCurrentTime() {
    // Overwrites the base that secondsSinceLastRecord measures from, so the passed time must be
    // read before this call.
    store().setInt64(kTimeKey, engine::Clock::current().now());
    store().flush();
}

int64_t MXGameConfig::getLastRecordTime() {
    return store().getInt64(kTimeKey, engine::Clock::current().now());
}

int64_t MXGameConfig::secondsSinceLastRecord() {
    const int64_t now = engine::Clock::current().now();
    const int64_t then = getLastRecordTime();
    int64_t passed = 0;
    // On overflow passed holds a wrapped value, so the sign is taken from the operands: now 100
    // and then INT64_MIN gives INT64_MAX.
    if (__builtin_sub_overflow(now, then, &passed)) return now < then ? INT64_MIN : INT64_MAX;
    return passed;
}

std::string MXGameConfig::getUserName() {
    return store().getString(kUserNameKey, "");
}

void MXGameConfig::setUserName(const std::string& name) {
    store().setString(kUserNameKey, name);
    store().flush();
}

engine::Ptr<MXCharacter> MXGameConfig::getCharacter(const std::string& id) {
    GameData* table = GameData::sharedGameData();
    CharacterData* data = table ? table->getCharacterDataWithKey(id.c_str()) : nullptr;
    if (!data) {
        engine::log("MXGameConfig::getCharacter: no character %s", id.c_str());
        return nullptr;
    }
    engine::Ptr<MXCharacter> character = MXCharacter::create(data);
    if (!character) return nullptr;
    character->setExp(store().getInt(characterExpKey(id), 0));
    bool stored = store().getBool(characterUnlockedKey(id), false);

    bool unlocked = stored;
    if (id == "02") {
        unlocked = true;
    } else if (id == "01") {
        // A temporary hero is built just to turn the saved experience of "02" into a level, so the
        // interval sums stay in MXCharacter; it is dropped on leaving this branch.
        CharacterData* starterData = table->getCharacterDataWithKey("02");
        engine::Ptr<MXCharacter> starter = starterData ? MXCharacter::create(starterData) : nullptr;
        if (starter) starter->setExp(store().getInt(characterExpKey("02"), 0));
        if (starter && starter->getLevel() > 9) {
            engine::log("unlock free");
            if (!stored) Nubrix::unlockAchievement(MXAchievements::kFreeUnlock);
            unlocked = true;
        }
    }
    character->setUnlocked(unlocked);
    return character;
}

void MXGameConfig::updateAndSaveCharacter(const MXCharacter* character) {
    if (!character) return;
    // The hero's experience is a long and the stored one an int; wrapped to a negative number it
    // would load as level 1, so it is held at the int limit.
    store().setInt(characterExpKey(character->getId()), engine::saturate<int>(character->getExp()));
    // This also saves a free unlock, after which getCharacter finds it stored and stops reporting
    // the achievement.
    store().setBool(characterUnlockedKey(character->getId()), character->isUnlocked());
    store().flush();
}
