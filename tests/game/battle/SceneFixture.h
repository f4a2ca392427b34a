// Shared set-up of the battle scene's tests: the built resource tree (large set), the director at the
// design size, a fresh settings file, a recording host, and the log captured.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../state/SettingsFile.h"
#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "host/RecordingHost.h"
#include "state/MXGameConfig.h"

// Brings the global services to the same state before each test. The director is reset first, and
// the resource paths are set before tables, sprite frames and texts are loaded through them. The
// fixture shares ownership of the host, so tests can read its recordings.
class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Director& director = engine::Director::shared();
        director.resetForTests();
        engine::FileUtils::shared().setResourceRoot(ZILVO_BINARY_DIR "/resources");
        engine::FileUtils::shared().setSearchPaths({"1024", ""});
        director.setContentScaleFactor(1.0f);
        director.setFrameSize(1024, 800);
        director.setDesignResolutionSize(1024, 800, engine::ResolutionPolicy::FixedWidth);
        ASSERT_NE(nullptr, GameData::sharedGameData());
        engine::SpriteFrameCache::shared().addSpriteFramesWithFile("ingame.plist");
        engine::SpriteFrameCache::shared().addSpriteFramesWithFile("lang_en.plist");
        MXGameConfig::loadTextTable();
        host = std::make_shared<host::RecordingHost>();
        host::install(host);
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        engine::Director::shared().resetForTests();
        // The log sink holds a bare `this`, so it must be dropped before the fixture goes away.
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
        host::install(nullptr);
    }
    static void step(float seconds) {
        // The small slack keeps rounding in the running sum from adding a frame: 0.25 seconds
        // gives 15 frames. A part of a frame counts as a whole one.
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60) engine::Director::shared().step(1.0f / 60);
    }
    int logged(const std::string& part) const {
        // Counts matching lines, so a line that holds the text twice adds one; the result also
        // serves as a yes or no.
        int n = 0;
        for (const std::string& line : logLines) n += line.find(part) != std::string::npos;
        return n;
    }

    SettingsFile settings;
    std::shared_ptr<host::RecordingHost> host;
    std::vector<std::string> logLines;
};
