// The enemy side of a battle frame: 200 live enemies on all four path kinds, a boss sending children, and
// one shot a frame from the hero's ring of five, against a baseline loop that moves 200 plain structs along
// the same kinds of path and does the same work per enemy and per hit (below). Both run in the same process;
// BM_Ratio alternates them frame by frame and reports engine / baseline, the hits a frame on each side
// (engine_hits, baseline_hits: they should agree), and the engine's frame against the 16.7 ms budget.
//
// Fair baseline (2026-12-26): the baseline takes the battle's own hit boxes and shot areas, so both sides
// hit some 26 enemies a frame (before, 16.9 against 30.6), and does what the game does per enemy (a frame
// animation from a table, a hit flash's fade) and per hit (a flash restart, one audio engine call behind a
// sound switch). BM_Ratio/feedback:0 against it, medians of 5 alternate runs of the two builds: 7.9 before
// the engine work of that day, 5.5 after (fades and tints sealed, Animate sealed with a frame span, the
// travel sealed until its callback, sealed actions per action, the flash restarted in place, the sound
// switch kept). The later figures below were measured against the old, lighter baseline.
// Records per action (2026-12-26, later): an entry's first two actions step from records in the action
// manager's arrays, so an enemy's picture (its Animate between frame changes beside the flash's running fade
// or delay) steps without reading its action objects; entries are one cache line; exact action types are told
// by type_info address (no strcmp); jumps take their hop fraction without fmodf (exactly); a sealed flash
// restarts without settling the animation's record. BM_Ratio/feedback:0, medians of alternate runs of this
// build and the build before (main, built aside), in the same minutes: 4.60 against 5.08 (9 runs each), 4.83
// against 5.43 and 4.65 against 5.05 (7 each); with the day's other work merged and the inline second slot,
// 4.48 against 5.19 for the merged main without this work (7 runs): a tenth to a seventh off the engine's
// frame, and the 3x aim not reached. Headless battle pictures are byte-identical before and after. Where the
// frame goes now (perf self time, the bench's set-up excluded, about): the entry walk and the records 35 %,
// frame changes of the enemies' Animate through the objects (a new frame about every 7th frame of each enemy:
// frameAt, setSpriteFrame, setTextureRect) 15 %, the shots' own Sequence(Animate, RemoveSelf) on the checked
// path 7 %, the flash's first and last steps through the objects 5 %, the hit test (node and picture of every
// enemy) 14 %, the hits (restart, sound switch, hit points) 12 %. Reaching 3x needs the frame change and the
// sequence's move to its next child in the records too (a flat table of each animation's frame spans, and a
// sealed sequence's children laid out flat), not a cheaper walk.
// A sealed sequence's move to its next child inside its record (2026-12-26, later still): the record ends
// the child and starts the next one itself, with no settle, object step and reload, but the starts and
// stops are still the objects' own (so every handle reads true state). Here it changes nothing measurable:
// BM_Ratio/feedback:0 4.60 against 4.67 for the build before (9 alternate runs each, medians; the earlier
// forms of the change measured 4.41 against 4.32 and 4.56 against 4.53). The flash's cost is its objects'
// cold lines at a restart and a child change, which this keeps touching: laying the children out flat (a
// table read at the change, the objects brought up to date lazily) is what is left to try.
// Frame changes and the hit test (2026-12-26, later still): an animation's frames are one shared table of
// looks (no reference counts or divisions at a change, no vectors per Animate: 4 allocations a shot where
// there were 12), its frame changes are made in the action manager's record from that table (FrameTrack)
// without reading the Animate, fades round and animations floor without library calls, the hit test
// reads each enemy's node line and one line of its own (the picture's size mirrored into the enemy beside
// its hit points and an on-field flag) instead of four, and the frame passes by dropped entries without a
// call. BM_Ratio/feedback:0, medians of alternate runs of each build and the one before: 4.60 -> 4.23 (the
// table), 4.17 -> 4.09 (frame starts apart), 4.25 -> 4.08 (the hit test, after merging main), 4.09 -> 4.03
// (the change from the record in one call), 3.92 -> 3.86 (the change in the record), 3.87 -> 3.79 (dropped
// entries, 10 runs each); main (without this work) against the result, 7 alternate runs each: 4.39
// against 3.79 (/feedback:1 5.50 against 4.84). The 3x aim is not reached. Tried and measured no gain: the
// flash's record loaded at its restart, the flash's handle beside the hit points, the layer's other
// walks on the on-field flag, not reading the objects' line at a change from a frame track. Where the
// frame goes now (perf, inclusive): the entry walk and its records about 67 % (self 37 %: some 400 entries
// a frame; the travels' records 14 %, the animations' quiet steps 7 %, their frame changes 9 %, the
// flash's child changes 7 %, the shots' Sequence(Animate, RemoveSelf) on the checked path 6 %, arrivals
// 3 %), the hit test 10 %, the hits 12 % (the flash's restart 6 %, the sound switch 3 %), newcomers 3 %.
// The flash restarted in its record (2026-12-26, later still): a restart writes the sequence's objects
// directly and leaves its record marked, and the next step starts the first child from the record (no
// sequenceMovedOn, FadeTo::update or loadSlot through the objects). BM_Ratio/feedback:0, medians of
// alternate runs against the build before: 3.84 against 3.89 (10 runs), 3.91 against 4.05 and 3.91
// against 3.90 (7 each); after merging main, 3.71 against 3.75 (17 runs): one to two percent, at the edge
// of the noise. Tried and measured no gain: prefetching the next targets' node lines in the action
// manager's walk and the next enemies' lines in the hit test (so the walk does not wait on memory; the
// time goes to instructions and branches, not misses), and the restart written into the objects alone.
// The hit's path and the pictures' walk (2026-12-26, later still): a restarted flash's first child is
// started from the sequence's flat table (finishFlat) instead of through the objects, an entry of two
// sealed actions (a picture's animation and its flash) is stepped without the loop over its slots, a
// restart finds its entry from a hint kept in the action (checked against the entry's target) instead of
// the map, a picture's delay steps (its flash holding) skip the progress nothing reads, and a flash's child
// starts inline in finishFlat. BM_Ratio/feedback:0, medians of alternate runs of each build and the one
// before (8 runs each unless noted): 3.70 -> 3.63 and 3.80 -> 3.67 (7) (the first child from the table),
// 3.65 -> 3.57 (two slots), 3.69 -> 3.57 and 3.70 -> 3.60 (9) (the hint), 3.56 -> 3.49 and 3.54 -> 3.52
// (delays), 3.63 -> 3.55 and 3.62 -> 3.57 (inline starts); main without this work against the result,
// 3.81 against 3.57 (12 alternate runs). The 3x aim is not reached. Tried and measured no gain: slot 1's
// record on a line of its own (EntryObjects aligned to 128 bytes: 3.71 against 3.59, worse), the record first
// in EntryObjects without the alignment (3.61 against 3.57), the count of an entry's sealed actions kept in
// the entry (3.63 against 3.56). perf self time of BM_BattleFrame/feedback:0 after it: the walk 34 % (some
// 450 entries a frame: about 180 travels before their callback, 170 pictures with two records, 30 with one,
// 15 shots on the checked path), the hit test 10 %, the animations' frame changes 6 % (leaveQuietStretch: a
// division, a floor and the frame search in one dependent chain per change, then the sprite's cold lines and
// the frame name's copy), the flash's child changes 6 % (finishFlat), the restart 2.6 %, playSFX 1.8 %, the
// flash call 1.4 %.
// The shot's frames and the frame name (2026-12-26, later still): a Sprite subclass that overrides neither
// setSpriteFrame nor setContentSize may say so (Sprite::showsFrameLooks, checked when it compiles), and the
// shot does, so its Sequence(Animate, RemoveSelf) makes its frame changes from the animation's looks (no
// dynamic_cast, virtual setter or reference counts); and a sprite holds the frame it shows and reads its
// name when asked instead of copying the name at each change. BM_Ratio/feedback:0, medians of 8 alternate
// runs of each build and the one before: 3.49 -> 3.46 and 3.57 -> 3.49 (the shot's frames), 3.44 -> 3.41
// and 3.43 -> 3.39 (the name); main without this work against the result, 3.50 -> 3.47 and 3.48 -> 3.42
// (10 runs each, the second set on a quiet machine). The 3x aim is not reached. The shot's sequence is still
// stepped through its objects (Sequence::advance and the Animate's virtual step, each under 1 % of perf self
// time now): sealing it needs a sequence whose children are sealed only on their target (an Animate is
// plain only once started on a sprite that takes frame looks), decided when the child starts rather than
// when the sequence is made. perf self time after it: the walk 37 %, the hit test 11 %, the animations'
// frame changes 8 % (leaveQuietStretch), the flash's child changes 6 % (finishFlat), the restart 3 %.
//
// A frame of the battle: the director's step (travels, frame animations, the boss's timer, arrivals),
// one shot (placed on an enemy with a small aiming error, added to the shot layer, shoot, shootBy) and the
// top-up of the field to 200 enemies by the wave generator (what the battle scene's ticks do over time).
//
// BM_ShotAllocations counts heap allocations (global operator new) of firing one shot, and subtracts the
// allocations of building the engine actions the shot and its hits run (the shot's Sequence(Animate,
// RemoveSelf), one flash Sequence per enemy hit), measured the same way: what remains is the game's own.
//
// BM_BattleFrame and BM_Ratio run twice: /feedback:0 the field alone, /feedback:1 with the battle's
// effects layer (a spark restarted on every enemy a shot hurts, a burst and rising points per kill), so
// one run shows the frame without and with the feedback side by side.
//
// Needs the built resources (build/resources); without them it reports an error and measures nothing.
//
// Figures (this machine, 2026-12-23, Release, five runs while the machine's load average was about 60 on
// 15 cores, so single runs vary by a third):
//   BM_Ratio: battle frame 0.035-0.052 ms (under 0.3 % of the 16.7 ms frame budget), baseline 0.0020-0.0037
//   ms, ratio 13-19 (median about 17). A reused flash per enemy took it from 24; before, every hit built a
//   new sequence and the engine's type checks on it were a tenth of the frame.
//   BM_ShotAllocations: 8.0 allocations per shot, all of them the engine actions it starts; 0 beyond them.
// Feedback (2026-12-26, load average about 35): BM_Ratio/feedback:0 0.022-0.032 ms, ratio 15.2-15.9 (the
//   build before the effects, run alternately in the same minutes: ratio 15.7); /feedback:1 0.026-0.037 ms,
//   ratio 18.4-19.1. The bench's shot every frame hits about 7.5 enemies, so the difference is some 450
//   spark restarts a second, all on the sealed path, far more than a player's two taps a second start.
// Where the battle frame goes: without the shot the same field costs about 0.020 ms (ratio about 7, some
// 100 ns an enemy for its node, its travel and its frame animation, against 13 ns for a plain struct). The
// shot's share is mostly the flashes it starts: at 7.5 hits a shot and 0.22 s a flash, about a hundred
// Sequence(FadeTo, DelayTime, FadeTo) run at any time, off the engine's sealed fast path because fades set
// opacity through a virtual setter. perf (self time): the action manager's walk 22 %, Sequence stepping
// 26 %, Animate 15 %, the hit test 8 %, flash restarts 7 %, the shot's own actions 4 %, generation 2 %.
// Making each travel sealed (dropping its trailing CallFunc, as an experiment) did not move the ratio
// measurably. Reaching 3x needs fades and frame animation on the engine's sealed path and a cheaper
// per-action walk in the action manager: engine work, not the battle's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "battle/MXBattleEffects.h"
#include "battle/MXBoss.h"
#include "battle/MXEnemyLayer.h"
#include "data/GameData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/nodes/Animate.h"
#include "engine/nodes/AnimationCache.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"
#include "state/MXShootAction.h"
#include "state/MXSkill.h"

// ---- allocation counter ----
// The replaced operators pair operator new with free; g++ sees the free through inlining and warns about a
// mismatch that the replacement makes correct.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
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

constexpr float kFrame = 1.0f / 60;
constexpr int kLiveEnemies = 200;
constexpr int kHitPoints = 1000;
constexpr float kWidth = 1024, kHeight = 800;

// Plays nothing and keeps nothing (the recording engine would grow with every effect).
class SilentAudio : public engine::NullAudioEngine {
  public:
    unsigned playEffect(const std::string&) override { return 0; }
};

bool setUp() {
    static bool ready = [] {
        engine::setLogToStderr(false);
        engine::FileUtils::shared().setResourceRoot(ZILVO_BINARY_DIR "/resources");
        engine::FileUtils::shared().setSearchPaths({"1024", ""});
        if (!engine::FileUtils::shared().isFileExist("enemy.plist")) return false;
        char pattern[] = "/tmp/zilvo-battle-bench-XXXXXX";
        if (!mkdtemp(pattern)) return false;
        static std::string directory;
        directory = pattern;
        engine::SettingsStore::shared().open(directory + "/settings.plist");
        // The settings folder goes with the run (every run used to leave one behind in /tmp).
        std::atexit([] {
            engine::SettingsStore::shared().close();
            std::error_code ignored;
            std::filesystem::remove_all(directory, ignored);
        });
        engine::AudioEngine::install(std::make_shared<SilentAudio>());
        GameData::sharedGameData();
        return GameData::sharedGameData()->getEnemyDataWithKey("05") != nullptr;
    }();
    return ready;
}

// The engine side: a running scene with the enemy layer and a shot layer, one boss, and the hero's ring.
class Battle {
  public:
    // feedback: with the battle's effects layer over the shots (sparks, bursts, rising points), as the game
    // plays; without it, the field alone, as before the effects.
    explicit Battle(bool feedback = false) {
        engine::Director::shared().resetForTests();
        srand48(1);
        engine::Ptr<engine::Scene> scene = engine::Scene::create();
        layer = MXEnemyLayer::create();
        shotLayer = engine::Layer::create();
        scene->addChild(layer, 1);
        scene->addChild(shotLayer, 2);
        if (feedback) {
            effects = MXBattleEffects::create();
            scene->addChild(effects, 3);
            layer->setEffects(effects.get());
        }
        engine::Director::shared().runWithScene(scene);
        engine::Director::shared().step(0);
        layer->setWave(3);

        // Walkers, dashers, swooping bats, hoppers and jumpers: straight, descending, hop and jump paths.
        normal = new StageData();
        normal->id = "bench";
        normal->generateRate = 1;
        const char* ids[] = {"01", "02", "03", "04", "05"};
        for (int i = 0; i < 5; ++i) normal->enemies[i] = {ids[i], 20};
        engine::Ptr<StageData> bossStage(new StageData());
        bossStage->type = 1;
        bossStage->generateRate = 1.0f;
        bossStage->enemies[0] = {"01", 100};
        layer->setStageData(bossStage.get());
        boss = dynamic_cast<MXBoss*>(layer->generateEnemy(arrival()));
        if (boss) boss->setHp(1 << 30);  // it stays and keeps sending
        layer->setStageData(normal.get());

        for (const char* skillId : {"02", "01"}) {
            engine::Ptr<MXSkill> skill =
                MXSkill::create(GameData::sharedGameData()->getSkillDataWithKey(skillId));
            skills.push_back(skill);
            for (int i = 0; i < 5; ++i) ring.push_back(MXShootAction::create(skill.get(), 1));
        }
        // Fill the field gradually so that enemies spread along their paths, as in a wave.
        for (int frame = 0; frame < 1200; ++frame) this->frame();
    }
    ~Battle() {
        layer = nullptr;
        shotLayer = nullptr;
        effects = nullptr;
        engine::Director::shared().resetForTests();
        engine::AutoreleasePool::drain();
    }
    MXArrivalCall arrival() {
        return [this](MXEnemy* enemy) { layer->removeEnemey(enemy); };
    }
    // Fires the next shot of the ring at a registered enemy, with an aiming error of up to 20 points.
    void shoot() {
        const std::vector<engine::Ptr<MXEnemy>>& enemies = layer->getEnemies();
        if (enemies.empty()) return;
        MXEnemy* target = enemies[(shots * 37) % enemies.size()].get();
        MXShootAction* shot = ring[shots % ring.size()].get();
        ++shots;
        float ex = float(lrand48() % 41 - 20), ey = float(lrand48() % 41 - 20);
        shot->setPosition(target->getPositionX() + ex, target->getPositionY() + ey);
        if (!shot->getParent()) shotLayer->addChild(shot);
        shot->shoot();
        layer->shootBy(shot);
    }
    // One battle frame. The top-up adds at most one enemy a frame, as the battle's generation ticks do, with
    // hit points enough to outlive a few shots (the field stays full: the figure is a full field's frame).
    void frame() {
        engine::Director::shared().step(kFrame);
        shoot();
        if (layer->getEnemiesCount() < kLiveEnemies) {
            if (MXEnemy* enemy = layer->generateEnemy(arrival())) enemy->setHp(kHitPoints);
        }
    }

    engine::Ptr<MXEnemyLayer> layer;
    engine::Ptr<engine::Layer> shotLayer;
    engine::Ptr<MXBattleEffects> effects;
    engine::Ptr<StageData> normal;
    MXBoss* boss = nullptr;
    std::vector<engine::Ptr<MXSkill>> skills;
    std::vector<engine::Ptr<MXShootAction>> ring;
    std::size_t shots = 0;
};

// ---- the baseline: the same work on plain structs ----
// Per frame: the same motion along the same kinds of path, a frame animation per enemy (a frame looked up in
// its table), the hit flash (fade down, hold, fade back) of every enemy hit lately; per shot: the same hit
// tests with the battle's own hit boxes and shot areas (taken from the engine side once it is built, so both
// hit as many enemies a frame), and per hit a flash restart and one call to the audio engine with the same
// effect, behind the same kind of sound switch.

struct Mover {
    float x, y, startX, startY, endY, duration, elapsed, rise;
    float w, h;
    int hops, kind, hp;
    // Frame animation: time into it, its frame table and the frame shown.
    float animationElapsed;
    const void* frame;
    // Hit flash: time since the last hit (negative when none runs) and the picture's opacity.
    float flashElapsed;
    float opacity;
};

// What the baseline takes from the engine side: each enemy kind's hit box and frame table, and each shot of
// the ring's area.
struct BattleShapes {
    struct Kind {
        float w = 80, h = 70;
        std::vector<const void*> frames{nullptr};
        float frameDelay = 0.1f;
    };
    struct Shot {
        bool circle = true;
        float radius = 50, w = 100, h = 100;
    };
    Kind kinds[5];
    std::vector<Shot> ring;
};

struct Baseline {
    static constexpr float kFlashDown = 0.01f, kFlashHold = 0.2f, kFlashUp = 0.01f;

    explicit Baseline(const BattleShapes& shapes) : shapes(shapes) {
        srand48(1);
        movers.resize(kLiveEnemies);
        for (std::size_t i = 0; i < movers.size(); ++i) {
            spawn(movers[i], int(i % 5));
            movers[i].elapsed = movers[i].duration * float(i) / kLiveEnemies;  // spread along the paths
        }
    }
    void spawn(Mover& m, int kind) {
        static const float speeds[] = {55, 85, 60, 60, 70};
        static const float peaks[] = {0, 0, 3, 1, 3};
        m.kind = kind;
        m.w = shapes.kinds[kind].w;
        m.h = shapes.kinds[kind].h;
        m.startX = m.x = kWidth + m.w / 2;
        m.startY = m.y = kHeight * 0.1f + kHeight * 0.2f * float(lrand48()) / 2147483648.0f;
        m.rise = peaks[kind] * kHeight / 10;
        m.endY = kind == 2 ? m.startY - m.rise : m.startY;
        float distance = std::fabs(std::trunc(90 - m.x));
        m.duration = distance / (speeds[kind] + 27 - 1.35f);
        m.hops = kind == 3 ? int(distance / (2 * m.rise)) : 1;
        m.elapsed = 0;
        m.hp = kHitPoints;
        m.animationElapsed = 0;
        m.frame = shapes.kinds[kind].frames[0];
        m.flashElapsed = -1;
        m.opacity = 255;
    }
    void step(float dt) {
        for (Mover& m : movers) {
            m.elapsed += dt;
            float t = std::min(1.0f, m.elapsed / m.duration);
            m.x = m.startX + (90 - m.startX) * t;
            m.y = m.startY + (m.endY - m.startY) * t;
            if (m.kind >= 3) {
                float f = std::fmod(t * float(m.hops), 1.0f);
                m.y += m.rise * 4 * f * (1 - f);
            }
            const BattleShapes::Kind& kind = shapes.kinds[m.kind];
            m.animationElapsed += dt;
            std::size_t frame = std::size_t(m.animationElapsed / kind.frameDelay);
            m.frame = kind.frames[frame % kind.frames.size()];
            if (m.flashElapsed >= 0) {
                float f = m.flashElapsed += dt;
                if (f < kFlashDown) {
                    m.opacity = 255 - 127 * (f / kFlashDown);
                } else if (f < kFlashDown + kFlashHold) {
                    m.opacity = 128;
                } else if (f < kFlashDown + kFlashHold + kFlashUp) {
                    m.opacity = 128 + 127 * ((f - kFlashDown - kFlashHold) / kFlashUp);
                } else {
                    m.opacity = 255;
                    m.flashElapsed = -1;
                }
            }
            if (t >= 1) spawn(m, m.kind);
        }
    }
    void hit(Mover& m) {
        m.hp -= 1;
        m.flashElapsed = 0;
        if (soundOn) engine::AudioEngine::shared().playEffect("minion.mp3");
    }
    void shoot() {
        const Mover& target = movers[(shots * 37) % movers.size()];
        const BattleShapes::Shot& shot = shapes.ring[shots % shapes.ring.size()];
        ++shots;
        float cx = target.x + float(lrand48() % 41 - 20), cy = target.y + float(lrand48() % 41 - 20);
        for (Mover& m : movers) {
            bool isHit;
            if (shot.circle) {
                float reach = std::min(m.w, m.h) / 2 + shot.radius;
                float dx = m.x - cx, dy = m.y - cy;
                isHit = reach * reach >= dx * dx + dy * dy;
            } else {
                isHit = !(m.x + m.w / 2 < cx - shot.w / 2 || cx + shot.w / 2 < m.x - m.w / 2 ||
                          m.y + m.h / 2 < cy - shot.h / 2 || cy + shot.h / 2 < m.y - m.h / 2);
            }
            if (isHit) {
                hit(m);
                ++hits;
            }
            if (m.hp < 1) spawn(m, m.kind);
        }
    }
    void frame() {
        step(kFrame);
        shoot();
    }
    BattleShapes shapes;
    std::vector<Mover> movers;
    std::size_t shots = 0;
    long hits = 0;
    bool soundOn = true;
};

// The hit boxes, frame tables and shot areas of a built battle.
BattleShapes shapesOf(const Battle& battle) {
    BattleShapes shapes;
    const char* ids[] = {"01", "02", "03", "04", "05"};
    for (const engine::Ptr<MXEnemy>& enemy : battle.layer->getEnemies()) {
        for (int k = 0; k < 5; ++k) {
            if (enemy->getId() != ids[k] || enemy.get() == battle.boss) continue;
            BattleShapes::Kind& kind = shapes.kinds[k];
            engine::Rect box = enemy->getBoundingBox();
            kind.w = box.size.width;
            kind.h = box.size.height;
            auto* animate =
                dynamic_cast<engine::Animate*>(enemy->getPicture()->getActionByTag(MXEnemy::kAnimationTag));
            if (animate && !animate->getAnimation()->frames().empty()) {
                kind.frames.clear();
                for (const auto& frame : animate->getAnimation()->frames())
                    kind.frames.push_back(frame.get());
                kind.frameDelay = std::max(1e-3f, animate->getAnimation()->delayPerUnit());
            }
        }
    }
    for (const engine::Ptr<MXShootAction>& shot : battle.ring) {
        BattleShapes::Shot area;
        area.circle = shot->getType() == 0;
        area.radius = shot->getRadius();
        engine::Rect box = shot->getBoundingBox();
        area.w = box.size.width;
        area.h = box.size.height;
        shapes.ring.push_back(area);
    }
    return shapes;
}

// Counts the enemies hit in the battle (each hit plays the minion effect once).
class CountingAudio : public SilentAudio {
  public:
    unsigned playEffect(const std::string& file) override {
        effects += file == "minion.mp3";
        return 0;
    }
    long effects = 0;
};

// Argument 0: the field alone; 1: with the battle's feedback effects.
void BM_BattleFrame(benchmark::State& state) {
    if (!setUp()) return state.SkipWithError("no built resources");
    Battle battle(state.range(0) != 0);
    long kills = 0;
    engine::NotificationCenter::shared().addObserver(&kills, MXEnemyLayer::kEnemyDidDestroiedNotification,
                                                     [&kills](engine::Ref*) { ++kills; });
    for (auto _ : state) battle.frame();
    engine::NotificationCenter::shared().removeAllObservers(&kills);
    state.counters["live"] = double(battle.layer->getEnemiesCount());
    if (std::getenv("BATTLE_BENCH_DEBUG"))
        for (const engine::Ptr<MXEnemy>& e : battle.layer->getEnemies())
            std::fprintf(stderr, "%s hp %d x %.0f y %.0f\n", e->getId().c_str(), e->getHp(),
                         e->getPositionX(), e->getPositionY());
    state.counters["kills_per_frame"] = double(kills) / double(state.iterations());
}
BENCHMARK(BM_BattleFrame)->Arg(0)->Arg(1)->ArgName("feedback")->Unit(benchmark::kMicrosecond);

void BM_BaselineFrame(benchmark::State& state) {
    if (!setUp()) return state.SkipWithError("no built resources");
    BattleShapes shapes;
    {
        Battle battle;
        shapes = shapesOf(battle);
    }
    Baseline baseline(shapes);
    for (auto _ : state) {
        baseline.frame();
        benchmark::DoNotOptimize(baseline.movers.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BaselineFrame)->Unit(benchmark::kMicrosecond);

// Alternates one battle frame and one baseline frame and reports both and their ratio; argument 0 without
// the feedback effects, 1 with them (the two figures side by side in one run).
void BM_Ratio(benchmark::State& state) {
    if (!setUp()) return state.SkipWithError("no built resources");
    using Clock = std::chrono::steady_clock;
    Battle battle(state.range(0) != 0);
    Baseline baseline(shapesOf(battle));
    auto audio = std::make_shared<CountingAudio>();
    engine::AudioEngine::install(audio);
    double engineSeconds = 0, baselineSeconds = 0;
    long baselineHits = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        battle.frame();
        auto t1 = Clock::now();
        long effects = audio->effects;
        baseline.frame();
        baselineHits += audio->effects - effects;
        benchmark::DoNotOptimize(baseline.movers.data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        baselineSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = double(state.iterations());
    state.counters["engine_ms"] = engineSeconds / n * 1e3;
    state.counters["baseline_ms"] = baselineSeconds / n * 1e3;
    state.counters["ratio"] = baselineSeconds > 0 ? engineSeconds / baselineSeconds : 0;
    state.counters["budget_share"] = engineSeconds / n / (1.0 / 60);
    // Both sides should hit about as many enemies a frame (each hit plays one effect).
    state.counters["engine_hits"] = double(audio->effects - baselineHits) / n;
    state.counters["baseline_hits"] = double(baselineHits) / n;
    engine::AudioEngine::install(std::make_shared<SilentAudio>());
}
BENCHMARK(BM_Ratio)->Arg(0)->Arg(1)->ArgName("feedback")->Unit(benchmark::kMicrosecond);

// Allocations of one shot (placing, adding, shoot, shootBy) beyond those of the engine actions it starts.
// The calibration runs the same actions on two probe sprites of the same scene: the shot's
// Sequence(Animate, RemoveSelf) once, and per enemy hit a restart of one flash Sequence(FadeTo, DelayTime,
// FadeTo), as each enemy restarts its own (stop it, runAction). The probe's shot action is left
// running, as a shot of the ring still plays when its turn comes again at one shot a frame.
void BM_ShotAllocations(benchmark::State& state) {
    if (!setUp()) return state.SkipWithError("no built resources");
    Battle battle;
    if (battle.boss) battle.boss->stopFire();  // a fixed field: no kills, no newcomers
    for (const engine::Ptr<MXEnemy>& enemy : battle.layer->getEnemies()) {
        enemy->setHp(1 << 30);
        enemy->gotDamage(0);  // each enemy builds its flash at its first hit: done here, outside the count
    }
    engine::Ptr<engine::Animation> hit = engine::AnimationCache::shared().getAnimation("skill_hit_02");
    engine::Ptr<engine::Sprite> shotProbe = engine::Sprite::create();
    engine::Ptr<engine::Sprite> flashProbe = engine::Sprite::create();
    engine::Ptr<engine::Action> flash =
        engine::Sequence::create({engine::FadeTo::create(0.01f, 128), engine::DelayTime::create(0.2f),
                                  engine::FadeTo::create(0.01f, 255)});
    battle.shotLayer->addChild(shotProbe);
    battle.shotLayer->addChild(flashProbe);
    std::vector<int> before;
    before.reserve(1000);
    long shotAllocations = 0, actionAllocations = 0, shots = 0, hits = 0;
    for (auto _ : state) {
        engine::Director::shared().step(kFrame);
        before.clear();
        for (const engine::Ptr<MXEnemy>& enemy : battle.layer->getEnemies()) before.push_back(enemy->getHp());
        long a0 = allocations.load();
        battle.shoot();
        long a1 = allocations.load();
        int hitNow = 0;
        for (std::size_t i = 0; i < before.size(); ++i)
            hitNow += battle.layer->getEnemies()[i]->getHp() != before[i];

        long b0 = allocations.load();
        shotProbe->stopAllActions();
        shotProbe->runAction(
            engine::Sequence::create(engine::Animate::create(hit), engine::RemoveSelf::create()));
        for (int i = 0; i < hitNow; ++i) {
            flashProbe->stopAction(flash.get());
            flashProbe->runAction(flash);
        }
        long b1 = allocations.load();
        shotAllocations += a1 - a0;
        actionAllocations += b1 - b0;
        hits += hitNow;
        ++shots;
    }
    state.counters["allocs_per_shot"] = double(shotAllocations) / double(shots);
    state.counters["action_allocs_per_shot"] = double(actionAllocations) / double(shots);
    state.counters["game_allocs_per_shot"] = double(shotAllocations - actionAllocations) / double(shots);
    state.counters["hits_per_shot"] = double(hits) / double(shots);
}
BENCHMARK(BM_ShotAllocations)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
