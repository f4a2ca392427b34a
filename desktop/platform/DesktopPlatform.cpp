/*
 * Installs the desktop host, then sets up the store's market and the video plug-in from the
 * answers in its host file. The host has to come first, because the market and video values are
 * read from it. It is returned once the video plug-in is attached to the director.
 */
#include "desktop/platform/DesktopPlatform.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "host/DesktopHost.h"
#include "storekit/Market.h"
#include "storekit/Store.h"
#include "videoads/PokktManager.h"
#include "videoads/VideoOverlay.h"

namespace desktop {

namespace {

constexpr float kDefaultVideoSeconds = 3.0f;
constexpr float kMaxVideoSeconds = 600.0f;

float videoSeconds(const host::DesktopHost& desktop) {
    const std::string text = desktop.value("video.seconds");
    if (text.empty()) return kDefaultVideoSeconds;
    // strtof sets errno on overflow but does not clear it on success, so an older error would look
    // like a failure here.
    errno = 0;
    char* end = nullptr;
    const float seconds = std::strtof(text.c_str(), &end);
    // The whole text must be a number: "5s" stops before its end and gives 3. The negated range
    // test also refuses NaN, for which both comparisons are false.
    if (errno != 0 || end != text.c_str() + text.size() || !(seconds > 0 && seconds < kMaxVideoSeconds)) {
        engine::log("host file: video.seconds wants seconds between 0 and %.0f; using %.0f", kMaxVideoSeconds,
                    kDefaultVideoSeconds);
        return kDefaultVideoSeconds;
    }
    return seconds;
}

}  // namespace

std::shared_ptr<host::DesktopHost> installDesktopPlatform(const std::string& dataDir,
                                                          const std::string& hostConfigPath, bool window) {
    std::shared_ptr<host::DesktopHost> desktop = host::installDesktopHost(dataDir, hostConfigPath);
    storekit::Store::shared().setMarket(
        std::make_shared<storekit::DesktopMarket>(desktop->value("market.purchase", "complete")));
    videoads::PokktManager& pokkt = videoads::PokktManager::shared();
    pokkt.setAvailable(desktop->boolValue("video.available", true));
    if (window) pokkt.setPresenter(std::make_shared<videoads::OverlayPresenter>());
    pokkt.setVideoSeconds(videoSeconds(*desktop));
    videoads::attachToDirector();
    return desktop;
}

}  // namespace desktop
