// A touch that fires a shot in a running battle, counted in heap allocations: the whole touch (the battle's
// touch handler, the hero's shot ring, the shot's start and the hit test over the field) against the shot's
// start alone (MXShootAction::shoot, which builds the engine's actions for the hit animation). The
// difference is what the touch path allocates beyond the engine's actions; it should be 0.
// Every allocation of the process goes through the counting operator new below.
//
// Figures (2026-12-23): a touch that fired a shot cost 20 allocations: the touch dispatcher 9 (a touch
// that fires nothing cost them too), the shot's actions 8, the shot leaving and entering the running shot
// layer 2 (the scheduler's pause set and the action manager's entry), and about 1 that the parts measured
// alone do not show (the ring hands out a shot that still plays, which the hero stops first).
// Then: the touch dispatcher keeps its working lists and reuses lifted touches, the director keeps its input
// queues, and the action manager's target index and the scheduler's pause set are flat pointer maps
// (engine/core/PointerMap.h) that allocate nothing once grown, and the end-of-frame pool keeps its capacity.
// Now a touch that fires costs 8, of which the shot's actions are 7; entering and leaving the field costs 0
// and a touch during the cooldown 0. The one left is the recording null audio engine that this benchmark
// runs with, which keeps the name of every effect it is told to play.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "battle/GameScene.h"
#include "battle/MXEnemy.h"
#include "battle/MXEnemyLayer.h"
#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "state/GameManager.h"
#include "state/MXCharacter.h"
#include "state/MXGameConfig.h"
#include "state/MXShootAction.h"

namespace {
std::atomic<long> allocations{0};
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

GameScene* runningBattle() {
    static engine::Ptr<engine::Scene> scene;
    if (scene) return dynamic_cast<GameScene*>(scene->getChildren().front().get());
    engine::setLogToStderr(false);
    engine::Director& director = engine::Director::shared();
    engine::FileUtils::shared().setResourceRoot(ZILVO_BINARY_DIR "/resources");
    engine::FileUtils::shared().setSearchPaths({"1024", ""});
    director.setFrameSize(1024, 800);
    director.setDesignResolutionSize(1024, 800, engine::ResolutionPolicy::FixedWidth);
    GameData::sharedGameData();
    MXGameConfig::loadTextTable();
    GameManager::getInstance()->setTutorialShown(true);
    scene = GameScene::scene();
    director.runWithScene(scene);
    for (int i = 0; i < 90; ++i) director.step(1.0f / 60);  // past the first banner
    GameScene* battle = dynamic_cast<GameScene*>(scene->getChildren().front().get());
    // Twenty enemies on the field for the hit test, out of reach of the touch point.
    for (int i = 0; i < 20; ++i) {
        engine::Ptr<MXEnemy> enemy = MXEnemy::create(GameData::sharedGameData()->getEnemyDataWithKey("01"));
        enemy->setPosition(700 + 10 * float(i), 600);
        battle->getEnemyLayer()->addChild(enemy);
    }
    return battle;
}

void BM_TouchThatFiresAShot(benchmark::State& state) {
    GameScene* battle = runningBattle();
    MXCharacter* hero = battle->getCharacter();
    engine::Director& director = engine::Director::shared();
    long total = 0, shots = 0;
    for (auto _ : state) {
        hero->cooldown();
        const long before = allocations.load();
        director.dispatchTouchBegan(1, engine::Vec2(300, 150));
        total += allocations.load() - before;
        director.dispatchTouchEnded(1, engine::Vec2(300, 150));
        ++shots;
        director.step(1.0f / 60);
    }
    state.counters["allocations_per_touch"] = double(total) / double(shots);
}
BENCHMARK(BM_TouchThatFiresAShot);

void BM_ShotStartAlone(benchmark::State& state) {
    GameScene* battle = runningBattle();
    MXCharacter* hero = battle->getCharacter();
    long total = 0, shots = 0;
    for (auto _ : state) {
        hero->cooldown();
        MXShootAction* shot = hero->getSkillShoot();
        shot->setPosition(300, 150);
        battle->getShotLayer()->addChild(shot);
        const long before = allocations.load();
        shot->shoot();
        total += allocations.load() - before;
        ++shots;
        engine::Director::shared().step(1.0f / 60);
    }
    state.counters["allocations_per_shot_start"] = double(total) / double(shots);
}
BENCHMARK(BM_ShotStartAlone);

// The same touch while the skill cools down: the dispatch and the battle's handler, no shot.
void BM_TouchDuringCooldown(benchmark::State& state) {
    GameScene* battle = runningBattle();
    engine::Director& director = engine::Director::shared();
    battle->getCharacter()->cooldown();
    director.dispatchTouchBegan(1, engine::Vec2(300, 150));
    director.dispatchTouchEnded(1, engine::Vec2(300, 150));
    long total = 0, touches = 0;
    for (auto _ : state) {
        const long before = allocations.load();
        director.dispatchTouchBegan(1, engine::Vec2(300, 150));
        total += allocations.load() - before;
        director.dispatchTouchEnded(1, engine::Vec2(300, 150));
        ++touches;
    }
    state.counters["allocations_per_touch"] = double(total) / double(touches);
}
BENCHMARK(BM_TouchDuringCooldown);

// The battle's touch handler called directly (no dispatcher), firing a shot each time.
void BM_BattleHandlerFiresAShot(benchmark::State& state) {
    GameScene* battle = runningBattle();
    MXCharacter* hero = battle->getCharacter();
    engine::Ptr<engine::Touch> touch(new engine::Touch());
    touch->init(1, engine::Vec2(300, 150));
    const std::vector<engine::Touch*> touches = {touch.get()};
    long total = 0, shots = 0;
    for (auto _ : state) {
        hero->cooldown();
        const long before = allocations.load();
        battle->touchesBegan(touches);
        total += allocations.load() - before;
        ++shots;
        engine::Director::shared().step(1.0f / 60);
    }
    state.counters["allocations_per_touch"] = double(total) / double(shots);
}
BENCHMARK(BM_BattleHandlerFiresAShot);

// A shot entering the running shot layer and leaving it again, without playing.
void BM_ShotEntersAndLeavesTheField(benchmark::State& state) {
    GameScene* battle = runningBattle();
    MXCharacter* hero = battle->getCharacter();
    hero->cooldown();
    MXShootAction* shot = hero->getSkillShoot();
    long total = 0, rounds = 0;
    for (auto _ : state) {
        const long before = allocations.load();
        battle->getShotLayer()->addChild(shot);
        shot->removeFromParent();
        total += allocations.load() - before;
        ++rounds;
    }
    state.counters["allocations_per_round"] = double(total) / double(rounds);
}
BENCHMARK(BM_ShotEntersAndLeavesTheField);

// The hero handing out a shot: the ring and the cooldown's timer on the scheduler.
void BM_HeroHandsOutAShot(benchmark::State& state) {
    GameScene* battle = runningBattle();
    MXCharacter* hero = battle->getCharacter();
    long total = 0, shots = 0;
    for (auto _ : state) {
        hero->cooldown();
        const long before = allocations.load();
        benchmark::DoNotOptimize(hero->getSkillShoot());
        total += allocations.load() - before;
        ++shots;
    }
    state.counters["allocations_per_shot"] = double(total) / double(shots);
}
BENCHMARK(BM_HeroHandsOutAShot);

}  // namespace

BENCHMARK_MAIN();
