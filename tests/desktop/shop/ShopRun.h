// Runs the real zilvo executable headless on a script, for the shop and leaderboard screens: the exit code,
// the log, the dumps (nodes and stored settings) and the host stand-in's log of host calls.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "DriverSupport.h"

namespace shop_run {

using driver::readFile;

// Every node of the dump whose class is `name`, front to back in tree order.
inline void findAll(const rapidjson::Value& node, const std::string& name,
                    std::vector<const rapidjson::Value*>* out) {
    if (node.HasMember("class") && name == node["class"].GetString()) out->push_back(&node);
    if (node.HasMember("children"))
        for (const auto& child : node["children"].GetArray()) findAll(child, name, out);
}

inline const rapidjson::Value* findClass(const rapidjson::Value& node, const std::string& name) {
    std::vector<const rapidjson::Value*> found;
    findAll(node, name, &found);
    return found.empty() ? nullptr : found.front();
}

// The texts of the labels under node, in tree order.
inline void texts(const rapidjson::Value& node, std::vector<std::string>* out) {
    if (node.HasMember("text") && node["text"].IsString()) out->push_back(node["text"].GetString());
    if (node.HasMember("children"))
        for (const auto& child : node["children"].GetArray()) texts(child, out);
}

inline bool showsText(const rapidjson::Value& node, const std::string& text) {
    std::vector<std::string> all;
    texts(node, &all);
    for (const std::string& t : all)
        if (t == text) return true;
    return false;
}

// Holds a loopback address for this test across processes (the same lock files as the service tests), so
// that two runs on one machine take turns on it.
class AddressLock {
  public:
    explicit AddressLock(const std::string& address) {
        const std::string path = "/tmp/zilvo-services-test-" + address + ".lock";
        fd_ = ::open(path.c_str(), O_CREAT | O_RDWR, 0666);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~AddressLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    AddressLock(const AddressLock&) = delete;
    AddressLock& operator=(const AddressLock&) = delete;

  private:
    int fd_ = -1;
};

class ShopRun : public ::testing::Test {
  protected:
    void SetUp() override { dir = driver::makeTempFolder(); }
    void TearDown() override { driver::removeFolder(dir); }
    // Runs zilvo headless from screen `start` on a script, with the data directory `data`; returns the
    // exit code, the log in *err.
    int run(const std::string& start, const std::string& script, const std::string& data = "data",
            const std::string& extra = "", std::string* err = nullptr) {
        const std::string path = dir + "/" + start + std::to_string(++runs) + ".txt";
        std::ofstream(path, std::ios::binary) << script;
        const std::string command = environment + std::string(ZILVO_BINARY_DIR) +
                                    "/zilvo --headless --start " + start +
                                    " --seed 3 --clock 1700000000 --data-dir " + dir + "/" + data +
                                    " --script " + path + " " + extra + " 2>" + path + ".err";
        const int status = std::system(command.c_str());
        lastLog = readFile(path + ".err");
        if (err) *err = lastLog;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    rapidjson::Document dump(const std::string& name) {
        rapidjson::Document document;
        document.Parse(readFile(dir + "/" + name).c_str());
        return document;
    }
    std::string dumpLine(const std::string& name) const { return "dump " + dir + "/" + name + "\n"; }
    std::string hostLog(const std::string& data = "data") const {
        return readFile(dir + "/" + data + "/host.log");
    }
    bool logged(const std::string& text) const { return lastLog.find(text) != std::string::npos; }
    // The last run's log from its 40th line before the end: what a failure message shows, where the end
    // of a long log says most.
    std::string logTail() const {
        std::size_t at = lastLog.size();
        for (int lines = 0; at > 0 && lines <= 40; --at)
            if (lastLog[at - 1] == '\n') ++lines;
        return at == 0 ? lastLog : "[...]\n" + lastLog.substr(at + 1);
    }

    std::string dir;
    std::string lastLog;
    int runs = 0;
    std::string environment;  // "NAME=value " settings put before the game's command line
};

}  // namespace shop_run
