// Collects engine log lines for the duration of a test.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"

class LogCapture {
  public:
    LogCapture() {
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() {
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
    }
    bool contains(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Index of the first line that starts with prefix, or -1.
    int indexOf(const std::string& prefix) const {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> lines;
};
