// Shared set-up of the screen tests: the built resources (large set) as the resource tree, the shipped
// tables and English texts, a fresh settings file, a recording host, and a running scene at 1024 x 800 to
// add nodes to. Tests skip when the resources have not been built.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SettingsStore.h"
#include "host/RecordingHost.h"
#include "state/MXGameConfig.h"

// The order in SetUp matters: the resource paths are set before the tables and pictures are read,
// and the screen size before the scene runs. Much of the state sits in shared objects. TearDown
// takes back the log settings and the host; the paths, the settings store and the scene stay in
// place until the next SetUp sets them again.
class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string resources = ZILVO_BINARY_DIR "/resources";
        // One atlas list stands for the whole build. The skip returns from SetUp at once, but
        // TearDown still runs, with directory empty and host null.
        if (access((resources + "/1024/ingame.plist").c_str(), R_OK) != 0)
            GTEST_SKIP() << "resources not built";
        engine::FileUtils::shared().setResourceRoot(resources);
        engine::FileUtils::shared().setSearchPaths({"1024", ""});
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/zilvo-screen-XXXXXX";
        directory = mkdtemp(pattern);
        engine::SettingsStore::shared().open(directory + "/settings.plist");
        host = std::make_shared<host::RecordingHost>();
        host::install(host);
        engine::setLogToStderr(false);
        // The sink holds this fixture by pointer, so TearDown has to take it off before the
        // fixture is destroyed.
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        ASSERT_NE(nullptr, GameData::sharedGameData());
        MXGameConfig::loadTextTable();

        engine::Director& director = engine::Director::shared();
        director.setFrameSize(1024, 800);
        // Frame and design size are equal, so touch points and design coordinates are the same
        // numbers.
        director.setDesignResolutionSize(1024, 800, engine::ResolutionPolicy::ExactFit);
        scene = engine::Scene::create();
        root = engine::Layer::create();
        scene->addChild(root);
        director.runWithScene(scene);
        director.step(0);
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
        host::install(nullptr);
        // Empty when SetUp was skipped before making the folder; there is nothing to delete then.
        if (!directory.empty()) {
            std::string command = "rm -rf '" + directory + "'";
            if (std::system(command.c_str()) != 0) std::perror("rm");
        }
    }
    // Runs whole frames of 1/60 s and rounds up: 7/24 s becomes 18 frames, 0.3 s. The small margin
    // keeps a rounding error in t from adding a frame, so 0.25 s stays at 15. Zero runs none.
    static void step(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60) engine::Director::shared().step(1.0f / 60);
    }
    // Both events carry the same touch id, so the end belongs to the beginning. No frame runs
    // between them.
    static void tap(float x, float y) {
        engine::Director::shared().dispatchTouchBegan(1, engine::Vec2(x, y));
        engine::Director::shared().dispatchTouchEnded(1, engine::Vec2(x, y));
    }
    // Taps the centre of a node on the screen.
    static void tapNode(engine::Node* node) {
        // The box is in the parent's coordinates, so the parent converts the centre; without a
        // parent it is taken as it is. The tap goes to that point of the screen, so a node lying
        // above can receive it instead.
        engine::Rect box = node->getBoundingBox();
        engine::Vec2 centre(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
        engine::Vec2 world = node->getParent() ? node->getParent()->convertToWorldSpace(centre) : centre;
        tap(world.x, world.y);
    }
    // Compares the method name alone, so calls to different classes with the same method are
    // counted together.
    int hostCalls(const std::string& method) const {
        int n = 0;
        for (const auto& call : host->calls())
            if (call.method == method) ++n;
        return n;
    }
    // The text arguments of every call of method, in order, joined by ",".
    std::vector<std::string> hostArgs(const std::string& method) const {
        std::vector<std::string> out;
        for (const auto& call : host->calls()) {
            if (call.method != method) continue;
            std::string joined;
            for (const host::Arg& arg : call.args) {
                // The comma depends on the text so far, not on the kind of argument: "a", 5, "b"
                // gives "a,,b", while 5, "a" gives just "a".
                if (!joined.empty()) joined += ",";
                if (const std::string* text = std::get_if<std::string>(&arg)) joined += *text;
            }
            out.push_back(joined);
        }
        return out;
    }
    // True if a line logged since SetUp starts with prefix; a line shorter than prefix does not
    // match.
    bool logged(const std::string& prefix) const {
        for (const std::string& line : logLines)
            if (line.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }
    static bool frameExists(const std::string& name) {
        return engine::SpriteFrameCache::shared().getSpriteFrameByName(name) != nullptr;
    }

    std::string directory;
    // The member shares its name with the namespace. That works because a name before :: is never
    // looked up as a variable.
    std::shared_ptr<host::RecordingHost> host;
    std::vector<std::string> logLines;
    engine::Ptr<engine::Scene> scene;
    engine::Ptr<engine::Layer> root;
};
