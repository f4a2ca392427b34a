// What a node that never scheduled or observed anything pays for the lifetime guarantee (Node.h): removing
// and destroying 1,000 such nodes in a scene where 1,000 other nodes keep timers, against the same round in
// a scene with no timers. The Ratio benchmark times the two side by side and reports busy / quiet; near 1
// means the teardown does not walk what other nodes registered (without the marks it would walk every
// timer once per node destroyed).
//
// Figures (this machine, 2026-12-23, under load): ratio 1.04 and 1.17 in two runs; with the marks ignored
// (every teardown walking the timers, as before them) 2.31 in the same conditions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr int kNodes = 1000;
constexpr int kBusyTimers = 1000;

Scene* runScene() {
    Director& director = Director::shared();
    director.resetForTests();
    Ptr<Scene> scene = Scene::create();
    director.runWithScene(scene);
    director.step(0);
    return director.getRunningScene();
}

// Adds and removes kNodes plain nodes, and destroys them at the end-of-frame drain.
void teardownRound(Scene* scene) {
    std::vector<Ptr<Node>> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        nodes.push_back(Node::create());
        scene->addChild(nodes.back());
    }
    for (auto& node : nodes) node->removeFromParent();
    nodes.clear();
    AutoreleasePool::drain();
}

void scheduleBusy(std::vector<Ptr<Node>>& busy) {
    for (auto& node : busy) node->schedule([](float) {}, 10.0f, "busy");
}

void BM_Ratio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Scene* scene = runScene();
    std::vector<Ptr<Node>> busy;
    for (int i = 0; i < kBusyTimers; ++i) {
        busy.push_back(Node::create());
        scene->addChild(busy.back());
    }
    double busySeconds = 0, quietSeconds = 0;
    for (auto _ : state) {
        scheduleBusy(busy);
        auto t0 = Clock::now();
        teardownRound(scene);
        auto t1 = Clock::now();
        for (auto& node : busy) node->unschedule("busy");
        Director::shared().step(0);  // sweeps the unscheduled timers
        auto t2 = Clock::now();
        teardownRound(scene);
        auto t3 = Clock::now();
        busySeconds += std::chrono::duration<double>(t1 - t0).count();
        quietSeconds += std::chrono::duration<double>(t3 - t2).count();
    }
    const double n = double(state.iterations());
    state.counters["busy_ms"] = busySeconds / n * 1e3;
    state.counters["quiet_ms"] = quietSeconds / n * 1e3;
    state.counters["ratio"] = quietSeconds > 0 ? busySeconds / quietSeconds : 0;
    Director::shared().resetForTests();
}
BENCHMARK(BM_Ratio);

}  // namespace

BENCHMARK_MAIN();
