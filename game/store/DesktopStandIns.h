// The desktop game's stand-ins for what a phone's host application provides: one call at start-up installs
// the desktop host (host file answers, host log) and configures the store package's market and the video
// plug-in from the same host file (platform/host/HOSTFILE.md).
#pragma once

#include <memory>
#include <string>

namespace host {
class DesktopHost;
}

// dataDir: the --data-dir folder; hostConfigPath: the --host-config file, or empty for dataDir/host.conf;
// window: true in a window (videos show an overlay), false headless (videos are a timer of game time).
std::shared_ptr<host::DesktopHost> installDesktopPlatform(const std::string& dataDir,
                                                          const std::string& hostConfigPath = "",
                                                          bool window = false);
