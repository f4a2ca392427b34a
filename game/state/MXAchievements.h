// The game-services achievement identifiers this game reports (publisher settings: 18-character texts
// issued by the platform). The platform accepts repeated reports.
#pragma once

namespace MXAchievements {

// "01" comes free once "02" reaches level 10.
constexpr const char* kFreeUnlock = "ZilvoAchvUnlock001";

// Reached past waves 5, 10, 15, 20 and 25.
constexpr int kWaveThresholds = 5;
constexpr int waveThreshold[kWaveThresholds] = {5, 10, 15, 20, 25};
constexpr const char* bossAchievement[kWaveThresholds] = {"ZilvoAchvWave00005", "ZilvoAchvWave00010",
                                                          "ZilvoAchvWave00015", "ZilvoAchvWave00020",
                                                          "ZilvoAchvWave00025"};

}  // namespace MXAchievements

namespace MXAchievements {

// Unlocking a hero with cocoa: "01", "03" and "04" ("02" is the free starter).
constexpr const char* kUnlockCharacter01 = "ZilvoAchvHero00001";
constexpr const char* kUnlockCharacter03 = "ZilvoAchvHero00003";
constexpr const char* kUnlockCharacter04 = "ZilvoAchvHero00004";

}  // namespace MXAchievements
