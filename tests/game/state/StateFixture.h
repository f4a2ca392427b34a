// Shared set-up of the player-state tests: the shipped tables as resources, a fresh settings file, a
// recording host, the director at the design size, and a hero record with round intervals.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "SettingsFile.h"
#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "host/RecordingHost.h"

class StateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::FileUtils::shared().setResourceRoot(ZILVO_SOURCE_DIR "/assets/data");
        engine::FileUtils::shared().setSearchPaths({""});
        // The tables are read from the resource folder, so the root and search paths have to be
        // set before this.
        ASSERT_NE(nullptr, GameData::sharedGameData());
        host = std::make_shared<host::RecordingHost>();
        host::install(host);
        engine::setLogToStderr(false);
        // The sink captures this, so TearDown has to remove it before the fixture goes.
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
        host::install(nullptr);
    }
    // Intervals 100, 200, ... 900 (thresholds 100, 300, ... 4500), hit points 10..19, skill "02".
    static engine::Ptr<CharacterData> roundRecord() {
        engine::Ptr<CharacterData> data(new CharacterData());
        data->id = "02";
        data->name = "Kiri";
        data->skillId = "02";
        data->superRecharge = 20;
        data->superType = 1;
        for (int i = 0; i < CharacterData::kLevels; ++i) data->hp[i] = 10 + i;
        for (int i = 0; i < CharacterData::kLevelIntervals; ++i) data->levelIntervals[i] = 100 * (i + 1);
        return data;
    }
    static void step(float seconds) {
        // Runs whole frames of 1/60 second. Adding 1/60 over and over in float can end just short
        // of the target; the margin of 1e-4 keeps that from costing an extra frame, so 0.5 seconds
        // gives 30.
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60) engine::Director::shared().step(1.0f / 60);
    }
    // Matches the start of a line, so callers may leave out the part that varies.
    bool logged(const std::string& prefix) const {
        for (const std::string& line : logLines)
            if (line.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }

    // Opens its file when the members are built, before SetUp, and removes it when the fixture is
    // destroyed, after TearDown.
    SettingsFile settings;
    std::shared_ptr<host::RecordingHost> host;
    std::vector<std::string> logLines;
};
