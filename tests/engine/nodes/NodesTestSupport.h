// Shared helpers of the node tests: a scratch resource folder, PNG bytes made on the spot, a log recorder.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace nodestest {

// A fresh folder under the build tree for the running test, set as FileUtils' resource root (search paths
// {""}). removeResourceDir deletes it again.
std::string makeResourceDir(const std::string& name);
void removeResourceDir(const std::string& dir);
void writeFile(const std::string& path, const std::string& contents);
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);
// PNG bytes of a w x h picture in one colour, with pixel (0, 0) in `corner`.
std::vector<unsigned char> makePng(int width, int height, engine::Color4B fill, engine::Color4B corner);
// JPEG bytes of a w x h picture in one colour.
std::vector<unsigned char> makeJpeg(int width, int height, engine::Color4B fill);

// Records every log line while alive.
class LogRecorder {
  public:
    LogRecorder();
    ~LogRecorder();
    const std::vector<std::string>& lines() const { return lines_; }
    int count(const std::string& fragment) const;
    void clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
};

}  // namespace nodestest

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace nodestest {

// Resets the director, runs an empty scene and steps once so it is running. Visible size 1024 x 800.
engine::Scene* runEmptyScene();

}  // namespace nodestest
