// A fixture that gives every test a clean director, and a node that records its lifecycle calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace scenetest {

constexpr float kFrame = 1.0f / 60;

// Tests share one Director, so state left in it would carry over into the next test; it is reset
// both before and after each one. Time passes only through steps() or a direct step() call.
class SceneFixture : public ::testing::Test {
  protected:
    void SetUp() override { engine::Director::shared().resetForTests(); }
    void TearDown() override {
        engine::Director::shared().resetForTests();
        // Drained after the reset, so that objects still in the pool once the scenes are dropped
        // are released as well.
        engine::AutoreleasePool::drain();
    }
    engine::Director& director() { return engine::Director::shared(); }
    void steps(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) director().step(dt);
    }
    // Runs a fresh scene and makes it current.
    engine::Scene* runScene() {
        auto scene = engine::Scene::create();
        director().runWithScene(scene);
        // A step of zero length lets the director take up the scene without using any time that a
        // test counts.
        director().step(0);
        // The local Ptr ends here, so the raw pointer relies on the director holding the scene.
        return scene.get();
    }
};

// Appends "<name>:<event>" to a shared log for each lifecycle call.
template <class Base>
class Recording : public Base {
  public:
    // The log is not owned and must outlive the node's last lifecycle call.
    static engine::Ptr<Recording> make(const std::string& name, std::vector<std::string>* log) {
        auto node = engine::makeRef<Recording>();
        node->name_ = name;
        node->log_ = log;
        return node;
    }
    void onEnter() override {
        // Logged before the base call, which passes the event on to the children, so a parent's
        // entry comes before theirs.
        log_->push_back(name_ + ":enter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_->push_back(name_ + ":enterDone");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        log_->push_back(name_ + ":exitStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        log_->push_back(name_ + ":exit");
        Base::onExit();
    }

  private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

using RecordingNode = Recording<engine::Node>;
using RecordingScene = Recording<engine::Scene>;

}  // namespace scenetest
