#include "desktop/app/Demo.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "desktop/app/DemoBattlePlayer.h"
#include "desktop/app/DemoSession.h"
#include "desktop/app/DesktopGame.h"
#include "desktop/app/SceneQuery.h"
#include "engine/core/Log.h"
#include "engine/core/Modules.h"
#include "engine/scene/Director.h"
#include "state/MXGameConfig.h"

namespace desktop {

namespace {

// Resident memory of this process in kilobytes (0 where /proc is not there).
long residentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The anonymous part of it (heap, stacks; not the pages of files and libraries mapped in), in kilobytes
// (0 where /proc is not there).
long anonymousResidentKb() {
    long kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "RssAnon: %ld", &kb) == 1) break;
        std::fclose(f);
    }
    return kb;
}

std::string fileSafe(std::string name) {
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name.empty() ? "none" : name;
}

// One JSON string, quoted and escaped by the same writer the dumps use.
std::string jsonString(const std::string& s) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

int runDemo(DesktopGame& game) {
    const Options& options = game.options();
    const double seconds = options.seconds > 0 ? options.seconds : 60;
    std::vector<std::string> screens;
    std::string last;
    // Each new screen is shot as it appears and shot again, over the same file, once it has settled
    // (screens fade and slide in), so even a screen that leaves at once has its picture.
    const double settle = 1.0;
    std::string shotPath;
    double settledAt = -1;
    int failedShots = 0;
    auto shootTo = [&](const std::string& path) {
        std::string reason;
        if (game.screenshot(path, &reason)) return true;
        engine::log("demo: screenshot %s could not be written: %s", path.c_str(), reason.c_str());
        ++failedShots;
        return false;
    };
    auto shoot = [&] { shootTo(shotPath); };
    std::vector<std::string> shots;
    DemoBattlePlayer::seed(options.hasSeed ? options.seed : long(std::time(nullptr)));
    DemoBattlePlayer battle;
    DemoSession session(game, options.headless);
    // Resident memory at the end of each minute of game time and at the end, for the long-run benchmark.
    std::vector<long> residentByMinute, anonymousByMinute;
    // Headless, the session runs far faster than the clock: the modules that load in the background (the
    // audio, the HTTP library) are let in before it starts, as a real session has them within its first
    // second, not at whatever game minute the clock has reached by then.
    if (options.headless) engine::modules::finishLoads();
    game.frame(DesktopGame::kFrame);
    while (game.gameTime() < seconds && !game.stopRequested()) {
        if (game.gameTime() >= 60.0 * double(residentByMinute.size() + 1)) {
            residentByMinute.push_back(residentKb());
            anonymousByMinute.push_back(anonymousResidentKb());
        }
        std::string screen = runningScreen();
        if (screen != last) {
            last = screen;
            screens.push_back(screen);
            if (!options.screenshots.empty()) {
                char name[32];
                std::snprintf(name, sizeof name, "%02zu-", shots.size() + 1);
                shotPath = options.screenshots + "/" + name + fileSafe(screen) + ".png";
                shoot();
                shots.push_back(shotPath.substr(options.screenshots.size() + 1));
                settledAt = game.gameTime() + settle;
            }
        } else if (settledAt >= 0 && game.gameTime() >= settledAt) {
            shoot();
            settledAt = -1;
        }
        // A battle is played as a person would; its moments worth a picture are shot as they come.
        battle.step(game.gameTime());
        for (const std::string& moment : battle.takeShotRequests()) {
            if (options.screenshots.empty()) break;
            char name[48];
            std::snprintf(name, sizeof name, "%02zu-battle-%s.png", shots.size() + 1, moment.c_str());
            if (shootTo(options.screenshots + "/" + name)) shots.push_back(name);
        }
        // Around the battle, the screens are played as a player goes through them (during a battle the
        // session only counts its waits).
        session.step(game.gameTime());
        game.frame(DesktopGame::kFrame);
    }
    residentByMinute.push_back(residentKb());  // the end of the run
    anonymousByMinute.push_back(anonymousResidentKb());
    const int best = MXGameConfig::getRecord();
    std::string summary = "{\"screens\": [";
    for (std::size_t i = 0; i < screens.size(); ++i) summary += (i ? ", " : "") + jsonString(screens[i]);
    const int waves = battle.wavesReached(), score = battle.bestScore();
    summary += "], \"battles\": " + std::to_string(battle.battles()) +
               ", \"rounds\": " + std::to_string(session.rounds()) + ", \"waves\": " + std::to_string(waves) +
               ", \"score\": " + std::to_string(score) + ", \"best_score\": " + std::to_string(best) +
               ", \"screenshots\": [";
    for (std::size_t i = 0; i < shots.size(); ++i) summary += (i ? ", " : "") + jsonString(shots[i]);
    summary += "], \"resident_kb_by_minute\": [";
    for (std::size_t i = 0; i < residentByMinute.size(); ++i)
        summary += (i ? ", " : "") + std::to_string(residentByMinute[i]);
    summary += "], \"anonymous_kb_by_minute\": [";
    for (std::size_t i = 0; i < anonymousByMinute.size(); ++i)
        summary += (i ? ", " : "") + std::to_string(anonymousByMinute[i]);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    summary += "], \"peak_resident_kb\": " + std::to_string(usage.ru_maxrss) + "}";
    std::printf("%s\n", summary.c_str());
    std::fflush(stdout);
    if (failedShots > 0) {
        std::fprintf(stderr, "zilvo: the demo could not write %d screenshot%s into %s\n", failedShots,
                     failedShots == 1 ? "" : "s", options.screenshots.c_str());
        return 1;
    }
    return 0;
}

}  // namespace desktop
