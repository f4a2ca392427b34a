// A running scene with an enemy layer over the built resources and the shipped tables, a recording audio
// engine, a throwaway settings store, and hand-made records for the cases the tables do not have.
// Skips when the resources have not been built.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle/MXEnemy.h"
#include "battle/MXEnemyLayer.h"
#include "data/GameData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"

namespace battletest {

constexpr float kFrame = 1.0f / 60;
constexpr float kWidth = 1024, kHeight = 800;

class BattleFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string resources = ZILVO_BINARY_DIR "/resources";
        engine::FileUtils::shared().setResourceRoot(resources);
        engine::FileUtils::shared().setSearchPaths({"1024", ""});
        if (!engine::FileUtils::shared().isFileExist("enemy.plist"))
            GTEST_SKIP() << "no built resources in " << resources;
        char pattern[] = "/tmp/zilvo-battle-XXXXXX";
        directory = mkdtemp(pattern);
        engine::SettingsStore::shared().open(directory + "/settings.plist");
        audio = std::make_shared<engine::NullAudioEngine>();
        engine::AudioEngine::install(audio);
        engine::Director::shared().resetForTests();
        GameData::sharedGameData();
        srand48(7);
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });

        engine::Ptr<engine::Scene> scene = engine::Scene::create();
        layer = MXEnemyLayer::create();
        scene->addChild(layer);
        engine::Director::shared().runWithScene(scene);
        engine::Director::shared().step(0);
        audio->calls.clear();
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
        engine::NotificationCenter::shared().removeAllObservers(this);
        layer = nullptr;
        engine::Director::shared().resetForTests();
        engine::AutoreleasePool::drain();
        engine::AudioEngine::install(nullptr);
        if (!directory.empty()) {
            std::string command = "rm -rf '" + directory + "'";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
    }

    // Advances game time in 1/60 s frames.
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine::Director::shared().step(kFrame);
    }

    // A path record kept for the test's life.
    const PathData* path(int type, int speed, int peak = 0, int y1 = 1, int y2 = 3) {
        engine::Ptr<PathData> p(new PathData());
        p->id = "t" + std::to_string(paths.size());
        p->type = type;
        p->speed = speed;
        p->peak = peak;
        p->y1 = y1;
        p->y2 = y2;
        paths.push_back(p);
        return p.get();
    }
    // An enemy record kept for the test's life; img "01" is a shipped walker.
    const EnemyData* record(int hp, const std::string& img = "01", int score = 10, int damage = 1) {
        engine::Ptr<EnemyData> e(new EnemyData());
        e->id = "e" + std::to_string(records.size());
        e->img = img;
        e->pathId = "01";
        e->hp = hp;
        e->score = score;
        e->damage = damage;
        records.push_back(e);
        return e.get();
    }
    // An enemy on the field at (x, y), levelled, not yet moving.
    MXEnemy* place(const EnemyData* data, const PathData* p, float x, float y, int level = 1) {
        engine::Ptr<MXEnemy> enemy = MXEnemy::create(data, p);
        if (!enemy) return nullptr;
        enemy->setPosition(x, y);
        enemy->setLevel(level);
        layer->addChild(enemy);
        return enemy.get();
    }
    int effects(const std::string& file) const {
        int n = 0;
        for (const std::string& call : audio->calls) n += call == "playEffect " + file;
        return n;
    }
    bool logged(const std::string& prefix) const {
        for (const std::string& line : logLines)
            if (line.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }
    // Counts the posts of a notification and keeps their objects.
    std::vector<engine::Ref*>* observe(const std::string& name) {
        posts.emplace_back();
        std::vector<engine::Ref*>* seen = &posts.back();
        engine::NotificationCenter::shared().addObserver(
            this, name, [seen](engine::Ref* object) { seen->push_back(object); });
        return seen;
    }

    std::string directory;
    std::shared_ptr<engine::NullAudioEngine> audio;
    engine::Ptr<MXEnemyLayer> layer;
    std::vector<std::string> logLines;
    std::vector<engine::Ptr<PathData>> paths;
    std::vector<engine::Ptr<EnemyData>> records;
    std::deque<std::vector<engine::Ref*>> posts;
};

}  // namespace battletest
