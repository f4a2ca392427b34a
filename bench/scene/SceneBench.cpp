// One frame of 1,000 sprites, each running RepeatForever(Sequence(MoveBy, ScaleTo)), through the director,
// against a baseline that applies the same arithmetic to 1,000 plain structs. Both run in the same
// process; the Ratio benchmark times them side by side and reports engine / baseline.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/nodes/Sprite.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

constexpr int kSprites = 1000;
constexpr float kFrame = 1.0f / 60;
constexpr float kMoveTime = 0.5f, kScaleTime = 0.5f;

// The scene: sprites with staggered starts so that they are spread over both phases.
void buildScene() {
    Director& director = Director::shared();
    director.resetForTests();
    auto scene = Scene::create();
    for (int i = 0; i < kSprites; ++i) {
        auto sprite = Sprite::createColorRect(Size(8, 8));
        sprite->setPosition(float(i % 100) * 10, float(i / 100) * 10);
        scene->addChild(sprite);
        float phase = float(i % 60) / 60;
        sprite->setScale(1 + phase);
        sprite->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(kMoveTime, Vec2(5, 3)), ScaleTo::create(kScaleTime, 1 + phase))));
    }
    director.runWithScene(scene);
    director.step(0);
}

// The same motion on plain data: a two-phase loop that carries leftover time into the next phase.
struct Mover {
    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    float startX = 0, startY = 0, startScaleX = 1, startScaleY = 1, endScale = 1;
    float elapsed = 0;
    int phase = 0;
};

void stepBaseline(std::vector<Mover>& movers, float dt) {
    for (Mover& m : movers) {
        float remaining = dt;
        for (;;) {
            float duration = m.phase == 0 ? kMoveTime : kScaleTime;
            m.elapsed += remaining;
            bool done = m.elapsed + 1e-5f >= duration;
            float t = done ? 1 : m.elapsed / duration;
            if (m.phase == 0) {
                m.x = m.startX + 5 * t;
                m.y = m.startY + 3 * t;
            } else {
                m.scaleX = m.startScaleX + (m.endScale - m.startScaleX) * t;
                m.scaleY = m.startScaleY + (m.endScale - m.startScaleY) * t;
            }
            if (!done) break;
            remaining = m.elapsed > duration ? m.elapsed - duration : 0;
            m.elapsed = 0;
            m.phase = 1 - m.phase;
            m.startX = m.x;
            m.startY = m.y;
            m.startScaleX = m.scaleX;
            m.startScaleY = m.scaleY;
        }
    }
}

std::vector<Mover> buildBaseline() {
    std::vector<Mover> movers(kSprites);
    for (int i = 0; i < kSprites; ++i) {
        Mover& m = movers[i];
        m.x = m.startX = float(i % 100) * 10;
        m.y = m.startY = float(i / 100) * 10;
        m.endScale = m.scaleX = m.scaleY = m.startScaleX = m.startScaleY = 1 + float(i % 60) / 60;
    }
    return movers;
}

void BM_EngineFrame(benchmark::State& state) {
    buildScene();
    for (auto _ : state) Director::shared().step(kFrame);
    state.counters["ms_per_frame"] = benchmark::Counter(
        double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Director::shared().resetForTests();
}
BENCHMARK(BM_EngineFrame);

void BM_BaselineFrame(benchmark::State& state) {
    auto movers = buildBaseline();
    for (auto _ : state) {
        stepBaseline(movers, kFrame);
        benchmark::DoNotOptimize(movers.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BaselineFrame);

// Alternates one engine frame and one baseline frame and reports both and their ratio.
void BM_Ratio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    buildScene();
    auto movers = buildBaseline();
    double engineSeconds = 0, baselineSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        Director::shared().step(kFrame);
        auto t1 = Clock::now();
        stepBaseline(movers, kFrame);
        benchmark::DoNotOptimize(movers.data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        baselineSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = double(state.iterations());
    state.counters["engine_ms"] = engineSeconds / n * 1e3;
    state.counters["baseline_ms"] = baselineSeconds / n * 1e3;
    state.counters["ratio"] = baselineSeconds > 0 ? engineSeconds / baselineSeconds : 0;
    Director::shared().resetForTests();
}
BENCHMARK(BM_Ratio);

}  // namespace

BENCHMARK_MAIN();
