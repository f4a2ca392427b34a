// MXGameConfig: every value the game remembers between runs, one static reader and writer per key, on the
// engine's settings store. It is the only code that knows the keys.
//
// Writers that must survive a crash at once (sound, record, current hero, items, stamina, time, name) flush
// the store; the others rely on the store's end-of-frame write. Some writers post a notification so that
// open screens refresh; observers run synchronously inside the setter.
// It also holds the current language's text table, MXGameConfig::pText.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "data/StaticText.h"
#include "engine/core/Ref.h"

class MXCharacter;

class MXGameConfig {
  public:
    struct YearMonthDay {
        int year = 0;
        int month = 0;
        int day = 0;
    };

    // The current language's text table; null before start-up loads one or for an unknown language.
    static engine::Ptr<Nubrix::StaticText> pText;
    // Replaces pText with the table of the saved language, the English table behind it for keys it lacks
    // (left null for a language outside 0..4 or an unreadable file), and points the help table
    // (MXStaticData) at the same language. Start-up and the language change call it.
    static void loadTextTable();
    // pText's text for key, or fallback when there is no table or no such text. Never null.
    static const char* localizedText(const char* key, const char* fallback = "");

    static constexpr const char* kCocoaCountChangedNotification = "CocoaCountChangedNotification";
    static constexpr const char* kItemCountChangedNotification = "ItemCountChangedNotification";
    static constexpr const char* kStaminaChangedNotification = "StaminaChangedNotification";

    static int getCocoaCount();
    // Stores n as it is and posts kCocoaCountChangedNotification, even when n is unchanged.
    static void setCocoaCount(int n);

    static int getCurrentLanguage();
    static void setLanguage(int language);

    static bool isSoundOn();
    static void setIsSoundOn(bool on);

    static int getRecord();
    // Stores and flushes only a score above the stored record.
    static void setRecord(long score);

    static int getCollectionUnlocked();
    // Stores only a count above the stored one.
    static void setCollectionUnlocked(int n);

    // Refilled from the store on every call: a second call overwrites what the first returned.
    static YearMonthDay& getLastLaunchYearMonthDay();
    static void setLastLaunchYearMonthDay(int year, int month, int day);

    static std::string getCurrentCharacterId();
    static void setCurrentCharacterId(const std::string& id);

    // A new hero built from the characters table and the saved progress (experience, unlock state); null
    // with one log line when the table has no such id. "02" is always unlocked; "01" is unlocked when its
    // flag is stored or, for free, once "02" has reached level 10 (logs "unlock free" and, while "01" is
    // not saved as unlocked, reports the free-unlock achievement on every call).
    static engine::Ptr<MXCharacter> getCharacter(const std::string& id);
    // Writes the hero's experience and unlock state under its id and flushes. A null hero does nothing.
    static void updateAndSaveCharacter(const MXCharacter* character);

    // Default 3 of every item.
    static int getItemCount(const char* itemId);
    // Stores n, flushes and posts kItemCountChangedNotification.
    static void setItemCount(const char* itemId, int n);

    // The stamina clock in seconds; default 3000.
    static int getStaminaTime();
    // Adds delta, keeps the result within 0..1500, stores, posts kStaminaChangedNotification, flushes.
    static void fillStaminaTime(int64_t delta);

    // Stores the wall clock's seconds since 1970 (64-bit: no wrap after 2038) and flushes.
    static void recordCurrentTime();
    // The stored time, or the current time when none was stored.
    static int64_t getLastRecordTime();
    // What the wall clock says has passed since the stored time (negative for a clock set back), without
    // overflow whatever the stored value.
    static int64_t secondsSinceLastRecord();

    static std::string getUserName();
    static void setUserName(const std::string& name);

    // The per-entity keys, for the few places that must name them (the script driver, tests).
    static std::string characterExpKey(const std::string& id);
    static std::string characterUnlockedKey(const std::string& id);
    static std::string itemStoredKey(const char* itemId);
};
