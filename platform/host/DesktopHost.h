// The desktop game's host: the answers a phone's host application would give, in C++.
//
// Configuration values (the bundle id, the manifest meta-data strings and booleans) come from the host file
// (HOSTFILE.md: key=value lines), read once when the host is made. Every other call (events, achievements,
// shares, ads, notifications, purchases) is appended as one line to "host.log" in the data directory and
// answered with its signature's default (nothing, false, 0, null).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/Host.h"

namespace host {

class DesktopHost : public Host {
  public:
    // Reads hostFilePath, or dataDir + "/host.conf" when it is empty. A missing file gives no values (one
    // log line when a path was named explicitly); unreadable lines are skipped with one log line each.
    static std::shared_ptr<DesktopHost> create(const std::string& dataDir,
                                               const std::string& hostFilePath = "");

    CallResult callStatic(const std::string& classPath, const std::string& method,
                          const std::string& signature, const Args& args) override;

    // A value of the host file, or fallback when absent.
    std::string value(const std::string& key, const std::string& fallback = std::string()) const;
    bool hasValue(const std::string& key) const;
    // "true", "yes" and "1" (any case) are true.
    bool boolValue(const std::string& key, bool fallback = false) const;
    const std::string& logPath() const { return logPath_; }

    // Parses key=value text: blank lines and lines starting with '#' are skipped, keys and values trimmed.
    static std::map<std::string, std::string> parse(const std::string& text, const std::string& what);

  private:
    void appendLog(const std::string& line);

    std::map<std::string, std::string> values_;
    std::string logPath_;
};

// Makes the desktop host from the data directory and the optional --host-config file, installs it as the
// process's host (with the banner class that the host application would register) and returns it.
std::shared_ptr<DesktopHost> installDesktopHost(const std::string& dataDir,
                                                const std::string& hostFilePath = "");

// The banner class path of our host application (com/nubrix/ads/BannerView).
extern const char* const kBannerClassPath;

}  // namespace host
