// The desktop game's stand-ins for what a phone's host application provides: one call at start-up installs
// the desktop host (host file answers, host log) and configures the store package's market and the video
// plug-in from the same host file (platform/host/HOSTFILE.md).
//
// Host file keys read here: "market.purchase" (complete, cancel or fail; what the desktop market answers),
// "video.available" (whether a rewarded video can be shown) and "video.seconds" (how long one plays, more
// than 0 and less than 600; anything else is logged and gives 3).
#pragma once

#include <memory>
#include <string>

namespace host {
class DesktopHost;
}

namespace desktop {

// dataDir: the --data-dir folder; hostConfigPath: the --host-config file, or empty for dataDir/host.conf;
// window: true in a window (videos show an overlay), false headless (videos are a timer of game time).
std::shared_ptr<host::DesktopHost> installDesktopPlatform(const std::string& dataDir,
                                                          const std::string& hostConfigPath, bool window);

}  // namespace desktop
