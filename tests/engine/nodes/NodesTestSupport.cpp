/*
 * Gives tests a private resource folder, picture bytes built in memory, a capture of log lines and
 * a director with a scene running. makeResourceDir points the shared FileUtils at its folder, so
 * what writeFile puts there can be loaded by relative name. The helpers change state shared by the
 * whole process (file root, log sink, director), so each test sets up what it needs.
 */
#include "NodesTestSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"

namespace nodestest {

std::string makeResourceDir(const std::string& name) {
    // CTest runs each test in its own process, in parallel: every test gets a folder of its own.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // For example "frames-SpriteKindsAndFrameNames-4242"; outside a running test the middle part
    // is "none".
    std::string unique = name + "-" + (test ? std::string(test->name()) : std::string("none")) + "-" +
                         std::to_string(::getpid());
    std::filesystem::path dir = std::filesystem::path(ZILVO_BINARY_DIR) / "test-resources" / "nodes" / unique;
    // A process id can be reused, so leftovers of an earlier run are cleared first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::FileUtils::shared().setResourceRoot(dir.string());
    engine::FileUtils::shared().setSearchPaths({""});
    // The trailing slash lets callers append a file name directly.
    return dir.string() + "/";
}

void removeResourceDir(const std::string& dir) {
    // With an error_code a failed deletion does not throw out of a test's teardown.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void writeFile(const std::string& path, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << contents;
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<unsigned char> makePng(int width, int height, engine::Color4B fill, engine::Color4B corner) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return {};
    for (int y = 0; y < height; ++y) {
        // Rows are pitch bytes apart, which may be more than width * 4.
        auto* row = static_cast<unsigned char*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x) {
            engine::Color4B c = (x == 0 && y == 0) ? corner : fill;
            row[x * 4 + 0] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
    // A tiny PNG can be larger than its raw pixels, hence the 4096 spare bytes: 6 x 3 gives 72 +
    // 4096.
    std::vector<unsigned char> buffer(std::size_t(width) * std::size_t(height) * 4 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    // The 0 leaves the stream open, so its position can still be read as the encoded length.
    int status = IMG_SavePNG_RW(surface, rw, 0);
    Sint64 length = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    if (status != 0 || length <= 0) return {};
    buffer.resize(std::size_t(length));
    return buffer;
}

std::vector<unsigned char> makeJpeg(int width, int height, engine::Color4B fill) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return {};
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, fill.r, fill.g, fill.b, fill.a));
    std::vector<unsigned char> buffer(std::size_t(width) * std::size_t(height) * 4 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    int status = IMG_SaveJPG_RW(surface, rw, 0, 90);
    Sint64 length = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    if (status != 0 || length <= 0) return {};
    buffer.resize(std::size_t(length));
    return buffer;
}

LogRecorder::LogRecorder() {
    engine::setLogToStderr(false);
    // The sink captures this, so the destructor has to take it out. It sets no sink rather than
    // the former one: use one recorder at a time.
    engine::setLogSink([this](const std::string& line) { lines_.push_back(line); });
}

LogRecorder::~LogRecorder() {
    engine::setLogSink(nullptr);
    engine::setLogToStderr(true);
}

int LogRecorder::count(const std::string& fragment) const {
    int n = 0;
    // Counts lines, not occurrences: a line holding the fragment twice adds one.
    for (const std::string& line : lines_) n += line.find(fragment) != std::string::npos ? 1 : 0;
    return n;
}

}  // namespace nodestest

namespace nodestest {

engine::Scene* runEmptyScene() {
    engine::Director& director = engine::Director::shared();
    director.resetForTests();
    director.setFrameSize(1024, 800);
    director.setDesignResolutionSize(1024, 800, engine::ResolutionPolicy::FixedWidth);
    director.runWithScene(engine::Scene::create());
    director.step(0);
    return director.getRunningScene();
}

}  // namespace nodestest
