// The workload shared by the scene benchmark and its instruction-count driver: 1,000 sprites, each running
// RepeatForever(Sequence(MoveBy, ScaleTo)) through the director, and the same motion on plain structs.
//
// Every sprite (and its plain twin) starts at its own point of the loop, so that on any frame some are
// moving, some scaling and some wrapping: neither side sees one branch pattern for all its items.
#pragma once

#include <vector>

#include "engine/nodes/Sprite.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"

namespace scene_workload {

constexpr int kSprites = 1000;
constexpr float kFrame = 1.0f / 60;
constexpr float kMoveTime = 0.5f, kScaleTime = 0.5f;
constexpr float kMoveX = 5, kMoveY = 3;

inline float startOffset(int i) {
    return float(i % 60) / 60 * (kMoveTime + kScaleTime);
}
inline float endScale(int i) {
    return 1 + float(i % 7) / 7;
}

// Builds and runs the scene; the director's first step (0) has entered it.
inline void buildScene() {
    using namespace engine;
    Director& director = Director::shared();
    director.resetForTests();
    auto scene = Scene::create();
    for (int i = 0; i < kSprites; ++i) {
        auto sprite = Sprite::createColorRect(Size(8, 8));
        sprite->setPosition(float(i % 100) * 10, float(i / 100) * 10);
        scene->addChild(sprite);
        Action* action = sprite->runAction(RepeatForever::create(Sequence::create(
            MoveBy::create(kMoveTime, Vec2(kMoveX, kMoveY)), ScaleTo::create(kScaleTime, endScale(i)))));
        // Set the sprite at its own point of the loop before the frames start.
        action->step(startOffset(i));
    }
    director.runWithScene(scene);
    director.step(0);
}

// The same motion on plain data: a two-phase loop that carries leftover time into the next phase, with
// its parameters in the struct as a data-oriented version would keep them.
struct Mover {
    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    float startX = 0, startY = 0, startScaleX = 1, startScaleY = 1;
    float dx = kMoveX, dy = kMoveY, endScale = 1;
    float duration[2] = {kMoveTime, kScaleTime};
    float elapsed = 0;
    int phase = 0;
};

inline void stepMover(Mover& m, float dt) {
    float remaining = dt;
    for (;;) {
        float duration = m.duration[m.phase];
        m.elapsed += remaining;
        bool done = m.elapsed + 1e-5f >= duration;
        float t = done ? 1 : m.elapsed / duration;
        if (m.phase == 0) {
            m.x = m.startX + m.dx * t;
            m.y = m.startY + m.dy * t;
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

inline void stepBaseline(std::vector<Mover>& movers, float dt) {
    for (Mover& m : movers) stepMover(m, dt);
}

inline std::vector<Mover> buildBaseline() {
    std::vector<Mover> movers(kSprites);
    for (int i = 0; i < kSprites; ++i) {
        Mover& m = movers[i];
        m.x = m.startX = float(i % 100) * 10;
        m.y = m.startY = float(i / 100) * 10;
        m.endScale = endScale(i);
        stepMover(m, startOffset(i));
    }
    return movers;
}

}  // namespace scene_workload
