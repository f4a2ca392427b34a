// Shared set-up of the menu screens' tests: the battle's scene fixture (resources, director, fresh
// settings, recording host, captured log) plus a stand-in prepare scene that counts how often it was opened.
#pragma once

#include <string>
#include <vector>

#include "../battle/SceneFixture.h"
#include "app/SceneFlow.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "host/Host.h"

class MenuSceneTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        SceneFlow::setFactory(SceneFlow::kPrepare, [this] {
            ++prepareOpened;
            engine::Ptr<engine::Scene> scene = engine::Scene::create();
            prepareScene = scene.get();
            return scene;
        });
    }
    void TearDown() override {
        SceneFlow::setFactory(SceneFlow::kPrepare, nullptr);
        SceneTest::TearDown();
    }
    // Runs scene as the only one and lets it enter.
    static void run(engine::Ptr<engine::Scene> scene) {
        engine::Director::shared().runWithScene(scene);
        step(1.0f / 60);
    }
    // The first text argument of each host call of method, in order.
    std::vector<std::string> hostArgs(const std::string& method) const {
        std::vector<std::string> out;
        for (const auto& call : host->calls()) {
            if (call.method != method || call.args.empty()) continue;
            std::string joined;
            for (const host::Arg& arg : call.args) {
                if (const std::string* text = std::get_if<std::string>(&arg)) {
                    joined += (joined.empty() ? "" : ",") + *text;
                }
            }
            out.push_back(joined);
        }
        return out;
    }
    template <class T>
    static T* childOf(engine::Node* parent) {
        for (const auto& child : parent->getChildren()) {
            if (T* found = dynamic_cast<T*>(child.get())) return found;
        }
        return nullptr;
    }

    int prepareOpened = 0;
    engine::Scene* prepareScene = nullptr;
};
