// One frame of 1,000 sprites, each running RepeatForever(Sequence(MoveBy, ScaleTo)), through the director,
// against a baseline that applies the same arithmetic to 1,000 plain structs (SceneWorkload.h). Both run in
// the same process; the Ratio benchmark times them side by side and reports engine / baseline.
//
// Figures (this machine, 2026-12-23; instructions from scene_profile under callgrind, per sprite per frame;
// ratios are the median of 5 runs, and vary with the machine's load because the baseline frame is short):
//   first:  engine 177 instructions, baseline 30; Ratio median 17.7 (engine ~0.048 ms a frame)
//   second: engine 171 instructions, baseline 30; Ratio median 6.3, range 5.9-7.6 (engine ~0.02-0.03 ms)
//   third:  engine 68 instructions, baseline 30; Ratio median 3.5 and 3.7 in two sets of 5 runs, range
//           2.9-4.0 (engine ~0.010-0.012 ms); the second's code measured 7.3 (range 7.1-7.3) the same day
// The second was mostly memory: contiguous manager entries and pooled, line-aligned actions and nodes took
// the last-level misses of a frame from ~3 per sprite to none. The third is the step itself: a tree of
// built-in actions that runs no game code (sealed, engine/scene/ActionStepper.h) is stepped straight from
// the manager with one dispatch per level, the small updates inlined, and none of the re-entrancy checks,
// node references and virtual calls that callbacks need. What remains per sprite is five cache lines
// (entry, RepeatForever, Sequence, the running child, the node) against the baseline's one.
// 2026-12-26: ms_per_frame is plain milliseconds (it printed an inverted rate, in seconds with an SI
// prefix, a thousand times off). Ratio 3.0-3.2, the same as the build before that day's action work in
// alternate runs: this workload was already on the sealed path. With the running child's state as a flat
// record inline in the manager's entry (a sprite touches its entry and its node, two lines instead of five):
// median 1.99 (1.89-2.18) against 3.30 for the build before, in alternate runs; what remains is
// instructions (63 a sprite against the baseline's 30): the record's checks, the switch on its kind and the
// node's setters.
// 2026-12-26, later (records per action slot, entries of one cache line with the objects' side in a
// parallel array, a sealed sequence's record without the end-of-sequence check): 57 instructions a sprite
// under callgrind against 63; BM_Ratio median 1.93 (7 runs, 2 over 2) against 2.04 for the build before,
// and 2.08 (9 runs, 6 over 2) against 2.16, in alternate runs in the same minutes: some 5 % better, not yet
// clearly under 2. Later the same day, with other work merged (nothing in the scene code), that build
// before measured 1.97-2.09 and the merged main without this work 2.23-2.25, this work on it 2.21-2.31: the
// binary's layout alone moves this figure by a tenth, as much as the work did. What remains is a frame's
// walk (an entry and a node a sprite, against the baseline's one struct) and the move to the next child,
// a sixth of the frame, through the action objects.
// 2026-12-26, last (the record moves the sequence to its next child itself, and wraps the RepeatForever:
// the child's final update and the next one's first from the record, the starts, stops and clocks the
// objects' own, the next child's object fetched early): 59.3 instructions a sprite under callgrind against
// 59.8 for the build before; BM_Ratio median 2.16 against 2.25 and 2.17 against 2.25 (9 and 11 alternate
// runs, load average 3-8); without the early fetch the same change measured 2.31 against 2.30. The child
// change still touches the sequence's objects (the sequence, both children, the RepeatForever at a wrap),
// and those lines, not the instructions, are what it costs; the aim of 2 is not reached reliably.
// 2026-12-26, later still (a sequence whose children are all of the flat kinds keeps them as a flat table,
// and the record moves to the next child and wraps the RepeatForever from that table and the node, writing
// the objects but reading none of them): 57.4 instructions a sprite under callgrind against 59.3; BM_Ratio
// median 1.65 (1.59-1.71) against 2.07 (1.99-2.33) for the build before, 6 alternate sets of 5 runs. What
// remains is the walk: an entry and a node a sprite against the baseline's one struct, ~50 instructions
// against 30 (a software prefetch of the node some entries ahead measured worse: 1.80 against 1.64).
// Built with clang the same code measured 2.74: clang called the record's step once per target instead of
// inlining it; forced inline, 1.82 under clang and 1.63 against 1.70 under g++ (5 alternate sets of 5).
// Building the first update of the next child from locals (not reading back the record just written)
// measured no gain and was left out. The record's move and scale applied as plain branches before the
// switch on its kind (an indirect jump): 54.3 instructions a sprite against 57.4; median 1.65 against 1.76
// (7 alternate sets of 5 runs, every set lower).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "SceneWorkload.h"

using namespace engine;

namespace {

using namespace scene_workload;

void BM_EngineFrame(benchmark::State& state) {
    buildScene();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) Director::shared().step(kFrame);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A plain number of milliseconds (an inverted rate would print in seconds with an SI prefix).
    state.counters["ms_per_frame"] = seconds * 1e3 / double(state.iterations());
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
