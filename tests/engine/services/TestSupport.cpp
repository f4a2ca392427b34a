/*
 * Gives a test a scratch folder on disk and a record of the engine's log lines, each lasting as
 * long as one object. The folder's name is settled once in the constructor, and reading, writing,
 * listing and the final removal all start from it. The log capture swaps the engine's output over
 * on construction and puts stderr back on destruction.
 */
#include "TestSupport.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace servicestest {

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zilvo-services-XXXXXX";
    // mkdtemp replaces the X's in place, hence the writable string. On failure path_ stays empty
    // and the destructor removes nothing.
    char* made = ::mkdtemp(&pattern[0]);
    path_ = made ? made : "";
}

TempFolder::~TempFolder() {
    if (path_.empty()) return;
    std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

void TempFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out << bytes;
}

std::string TempFolder::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::vector<std::string> TempFolder::list() const {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path_.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

LogCapture::LogCapture() {
    engine::setLogToStderr(false);
    // The sink holds this, so the destructor must detach it before lines_ goes.
    engine::setLogSink([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() {
    engine::setLogSink(nullptr);
    engine::setLogToStderr(true);
}

}  // namespace servicestest
