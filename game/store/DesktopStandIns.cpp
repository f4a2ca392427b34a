/*
 * Sets up the desktop run in one call: the host is installed first because its file then supplies
 * the market's purchase answer and the video plug-in's availability and length.
 */
#include "store/DesktopStandIns.h"

#include <cstdlib>

#include "host/DesktopHost.h"
#include "storekit/Market.h"
#include "storekit/Store.h"
#include "videoads/PokktManager.h"
#include "videoads/VideoOverlay.h"

std::shared_ptr<host::DesktopHost> installDesktopPlatform(const std::string& dataDir,
                                                          const std::string& hostConfigPath, bool window) {
    std::shared_ptr<host::DesktopHost> desktop = host::installDesktopHost(dataDir, hostConfigPath);
    storekit::Store::shared().setMarket(
        std::make_shared<storekit::DesktopMarket>(desktop->value("market.purchase", "complete")));
    videoads::PokktManager& pokkt = videoads::PokktManager::shared();
    pokkt.setAvailable(desktop->boolValue("video.available", true));
    float seconds = std::strtof(desktop->value("video.seconds", "3").c_str(), nullptr);
    if (window) pokkt.setPresenter(std::make_shared<videoads::OverlayPresenter>());
    // Text that is not a number reads as 0 and falls back to 3 seconds; so do -5 and 600, while
    // 599 is kept.
    pokkt.setVideoSeconds(seconds > 0 && seconds < 600 ? seconds : 3.0f);
    videoads::attachToDirector();
    return desktop;
}
