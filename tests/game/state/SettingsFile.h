// A settings store on a fresh file of its own, removed after the test.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/services/SettingsStore.h"

class SettingsFile {
  public:
    SettingsFile() {
        char pattern[] = "/tmp/zilvo-settings-XXXXXX";
        directory_ = mkdtemp(pattern);
        path_ = directory_ + "/settings.plist";
        engine::SettingsStore::shared().open(path_);
    }
    ~SettingsFile() {
        std::string command = "rm -rf '" + directory_ + "'";
        if (std::system(command.c_str()) != 0) std::perror("rm");
    }
    const std::string& path() const { return path_; }
    // What is durable right now: the bytes of the file on disk.
    std::string onDisk() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

  private:
    std::string directory_;
    std::string path_;
};
