// Drawing cost on the software renderer at 1024x800: a battle-like scene (500 sprites, 20 labels) through
// the engine's renderer, against raw loops that send the same pictures to SDL_RenderGeometry or to
// SDL_RenderCopyExF in the same run; the engine with its sprite copy path on and off, offscreen and in a
// window (where SDL picks an accelerated renderer when it has one); headless frames of an idle scene; and
// the peak memory of a headless sample run with screenshots.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/sample/SampleScene.h"
#include "engine/nodes/FontMetrics.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/TtfText.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

using namespace engine;

struct Battle {
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<Renderer> renderer;
    Ptr<Scene> scene;
};

Battle makeBattle() {
    Battle b;
    b.target = OffscreenTarget::create(1024, 800);
    b.renderer.reset(new Renderer(b.target->renderer()));
    b.renderer->setDesignScale(1, 1);
    FontMetrics::install(std::make_shared<TtfFontMetrics>());
    desktop::loadSampleAtlas();
    b.scene = Scene::create();
    const char* frames[] = {"sample_star.png", "sample_body.png", "sample_head.png", "sample_arm.png"};
    srand48(3);
    for (int i = 0; i < 500; ++i) {
        auto s = Sprite::createWithSpriteFrameName(frames[i % 4]);
        s->setPosition(float(lrand48() % 1024), float(lrand48() % 800));
        s->setRotation(float(lrand48() % 360));
        s->setScale(0.5f + float(lrand48() % 100) / 100.0f);
        if (i % 3 == 0) s->setColor(Color3B(255, 160, 160));
        b.scene->addChild(s, int(lrand48() % 3));
    }
    for (int i = 0; i < 20; ++i) {
        auto l = Label::create("Score 12345", "/usr/share/fonts/truetype/freefont/FreeSans.ttf", 24);
        l->setPosition(float(60 + (i % 5) * 200), float(100 + (i / 5) * 150));
        b.scene->addChild(l, 5);
    }
    return b;
}

void reportPaths(benchmark::State& state, const Renderer& renderer) {
    state.counters["copies"] = renderer.lastFrameStats().copies;
    state.counters["quads"] = renderer.lastFrameStats().quads;
    state.counters["batches"] = renderer.lastFrameStats().batches;
}

// The engine as it ships (the copy path on, as for every software renderer).
void BM_EngineBattleFrame(benchmark::State& state) {
    Battle b = makeBattle();
    b.renderer->draw(b.scene);  // warm the texture and label caches
    for (auto _ : state) {
        b.renderer->draw(b.scene);
        SDL_RenderFlush(b.target->renderer());
    }
    reportPaths(state, *b.renderer);
}
BENCHMARK(BM_EngineBattleFrame)->Unit(benchmark::kMillisecond);

// The choice measured: the same frames with the copy path off (0) and on (1), alternated in one loop.
void BM_EngineCopyPathChoice(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Battle b = makeBattle();
    b.renderer->draw(b.scene);
    double seconds[2] = {0, 0};
    unsigned copies[2] = {0, 0};
    for (auto _ : state) {
        for (int on = 0; on < 2; ++on) {
            b.renderer->setCopyPathEnabled(on == 1);
            auto t0 = Clock::now();
            b.renderer->draw(b.scene);
            SDL_RenderFlush(b.target->renderer());
            seconds[on] += std::chrono::duration<double>(Clock::now() - t0).count();
            copies[on] = b.renderer->lastFrameStats().copies;
        }
    }
    const double frames = double(state.iterations());
    state.counters["geometry_ms"] = seconds[0] * 1000.0 / frames;
    state.counters["copy_ms"] = seconds[1] * 1000.0 / frames;
    state.counters["copy/geometry"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
    state.counters["copies_on"] = copies[1];
    state.counters["copies_off"] = copies[0];
}
BENCHMARK(BM_EngineCopyPathChoice)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same picture without the engine: the vertices are captured once and then replayed with one
// SDL_RenderGeometry call per texture run, as a hand-written loop would.

struct RawRun {
    SDL_Texture* texture;
    std::size_t first, count;
};

struct RawQuads {
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<RawRun> runs;
    SDL_Texture* labelTexture = nullptr;
    ~RawQuads() {
        if (labelTexture) SDL_DestroyTexture(labelTexture);
    }
};

// Builds raw quads from the same nodes: position, rotation, scale, texture rectangle, colour.
void captureRaw(Battle& b, RawQuads& raw) {
    b.renderer->draw(b.scene);
    raw.renderer = b.target->renderer();
    for (const auto& child : b.scene->getChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child.get());
        if (!sprite) continue;  // labels are added below from the store's pictures
        SDL_Texture* texture = b.renderer->textureStore().texture(sprite->getTexture());
        Rect px = sprite->getTextureRectInPixels();
        float tw = float(sprite->getTexture()->pixelsWide()), th = float(sprite->getTexture()->pixelsHigh());
        Rect uv(px.minX() / tw, px.minY() / th, px.size.width / tw, px.size.height / th);
        Size size = child->getContentSize();
        AffineTransform t = child->nodeToParentTransform();
        Vec2 corners[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(size.width, 0)), t.apply(Vec2(0, size.height)),
                           t.apply(Vec2(size.width, size.height))};
        SDL_FPoint uvs[4] = {
            {uv.minX(), uv.maxY()}, {uv.maxX(), uv.maxY()}, {uv.minX(), uv.minY()}, {uv.maxX(), uv.minY()}};
        Color3B c = child->getColor();
        if (raw.runs.empty() || raw.runs.back().texture != texture)
            raw.runs.push_back({texture, raw.indices.size(), 0});
        int base = int(raw.vertices.size());
        for (int k = 0; k < 4; ++k)
            raw.vertices.push_back(
                SDL_Vertex{{corners[k].x, 800 - corners[k].y}, {c.r, c.g, c.b, 255}, uvs[k]});
        for (int q : {0, 1, 2, 1, 3, 2}) raw.indices.push_back(base + q);
        raw.runs.back().count += 6;
    }
    // Labels: one textured quad each, from a picture of the same size.
    SDL_Surface* text = renderTextLines("/usr/share/fonts/truetype/freefont/FreeSans.ttf", 24, 1,
                                        Size(140, 30), {"Score 12345"}, {Vec2(0, 0)}, 30, 0, nullptr);
    raw.labelTexture = SDL_CreateTextureFromSurface(raw.renderer, text);
    SDL_FreeSurface(text);
    for (int i = 0; i < 20; ++i) {
        float x = float(60 + (i % 5) * 200) - 70, y = 800 - float(100 + (i / 5) * 150) - 15;
        raw.runs.push_back({raw.labelTexture, raw.indices.size(), 6});
        int base = int(raw.vertices.size());
        SDL_FPoint p[4] = {{x, y + 30}, {x + 140, y + 30}, {x, y}, {x + 140, y}};
        SDL_FPoint u[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        for (int k = 0; k < 4; ++k) raw.vertices.push_back(SDL_Vertex{p[k], {255, 255, 255, 255}, u[k]});
        for (int q : {0, 1, 2, 1, 3, 2}) raw.indices.push_back(base + q);
    }
}

void drawRaw(const RawQuads& raw) {
    SDL_Renderer* r = raw.renderer;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const RawRun& run : raw.runs)
        SDL_RenderGeometry(r, run.texture, raw.vertices.data(), int(raw.vertices.size()),
                           raw.indices.data() + run.first, int(run.count));
    SDL_RenderFlush(r);
}

void BM_RawGeometryFrame(benchmark::State& state) {
    Battle b = makeBattle();
    RawQuads raw;
    captureRaw(b, raw);
    for (auto _ : state) drawRaw(raw);
}
BENCHMARK(BM_RawGeometryFrame)->Unit(benchmark::kMillisecond);

// Engine and raw frames alternated in one loop, so both see the same machine load; reports engine / raw.
template <class DrawRaw>
void timeSideBySide(benchmark::State& state, Battle& b, DrawRaw drawRawFrame) {
    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0, rawSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        b.renderer->draw(b.scene);
        SDL_RenderFlush(b.target->renderer());
        auto t1 = Clock::now();
        drawRawFrame();
        auto t2 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double frames = double(state.iterations());
    state.counters["engine_ms"] = engineSeconds * 1000.0 / frames;
    state.counters["raw_ms"] = rawSeconds * 1000.0 / frames;
    state.counters["ratio"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0;
}

// Engine / the raw geometry loop.
void BM_RenderRatio(benchmark::State& state) {
    Battle b = makeBattle();
    RawQuads raw;
    captureRaw(b, raw);
    timeSideBySide(state, b, [&raw] { drawRaw(raw); });
}
BENCHMARK(BM_RenderRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same sprites without the engine through SDL's copy path: source rectangle, destination, turn and
// tint taken once from the nodes, then one SDL_RenderCopyExF each, and the labels' pictures copied.
struct RawCopy {
    SDL_Texture* texture;
    SDL_Rect source;
    SDL_FRect destination;
    double angle;
    Color3B tint;
};

struct RawCopies {
    SDL_Renderer* renderer = nullptr;
    std::vector<RawCopy> copies;
    SDL_Texture* labelTexture = nullptr;
    ~RawCopies() {
        if (labelTexture) SDL_DestroyTexture(labelTexture);
    }
};

void captureRawCopies(Battle& b, RawCopies& raw) {
    b.renderer->draw(b.scene);
    raw.renderer = b.target->renderer();
    for (const auto& child : b.scene->getChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child.get());
        if (!sprite) continue;
        SDL_Texture* texture = b.renderer->textureStore().texture(sprite->getTexture());
        Rect px = sprite->getTextureRectInPixels();
        SDL_Rect src = {int(px.minX()), int(px.minY()), int(px.size.width), int(px.size.height)};
        float w = px.size.width * sprite->getScaleX(), h = px.size.height * sprite->getScaleY();
        SDL_FRect dst = {sprite->getPositionX() - w / 2, 800 - sprite->getPositionY() - h / 2, w, h};
        raw.copies.push_back({texture, src, dst, sprite->getRotation(), sprite->getColor()});
    }
    SDL_Surface* text = renderTextLines("/usr/share/fonts/truetype/freefont/FreeSans.ttf", 24, 1,
                                        Size(140, 30), {"Score 12345"}, {Vec2(0, 0)}, 30, 0, nullptr);
    raw.labelTexture = SDL_CreateTextureFromSurface(raw.renderer, text);
    SDL_SetTextureBlendMode(raw.labelTexture, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(text);
    for (int i = 0; i < 20; ++i) {
        float x = float(60 + (i % 5) * 200) - 70, y = 800 - float(100 + (i / 5) * 150) - 15;
        raw.copies.push_back({raw.labelTexture, {0, 0, 140, 30}, {x, y, 140, 30}, 0, Color3B(255, 255, 255)});
    }
}

void drawRawCopies(const RawCopies& raw) {
    SDL_Renderer* r = raw.renderer;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const RawCopy& c : raw.copies) {
        SDL_SetTextureColorMod(c.texture, c.tint.r, c.tint.g, c.tint.b);
        SDL_RenderCopyExF(r, c.texture, &c.source, &c.destination, c.angle, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderFlush(r);
}

void BM_RawCopyFrame(benchmark::State& state) {
    Battle b = makeBattle();
    RawCopies raw;
    captureRawCopies(b, raw);
    for (auto _ : state) drawRawCopies(raw);
}
BENCHMARK(BM_RawCopyFrame)->Unit(benchmark::kMillisecond);

// Engine / the raw copy loop.
void BM_RenderCopyRatio(benchmark::State& state) {
    Battle b = makeBattle();
    RawCopies raw;
    captureRawCopies(b, raw);
    timeSideBySide(state, b, [&raw] { drawRawCopies(raw); });
    reportPaths(state, *b.renderer);
}
BENCHMARK(BM_RenderCopyRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same scene in a window, copy path off (0) and on (1), alternated: SDL's window renderer is the
// accelerated one where the machine has it (under a software GL, still a GL renderer). Skipped without a
// display.
void BM_WindowCopyPathChoice(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    {
        auto window = WindowTarget::create("bench", 1024, 800);
        if (!window) {
            state.SkipWithError("no window");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return;
        }
        SDL_RendererInfo info;
        SDL_GetRendererInfo(window->renderer(), &info);
        SDL_RenderSetVSync(window->renderer(), 0);
        Battle b = makeBattle();
        Renderer renderer(window->renderer());
        renderer.setDesignScale(1, 1);
        renderer.draw(b.scene);
        double seconds[2] = {0, 0};
        std::vector<uint8_t> pixel(4);
        for (auto _ : state) {
            for (int on = 0; on < 2; ++on) {
                renderer.setCopyPathEnabled(on == 1);
                auto t0 = Clock::now();
                renderer.draw(b.scene);
                // Reading a pixel back waits until the frame is really drawn.
                SDL_Rect one{0, 0, 1, 1};
                SDL_RenderReadPixels(window->renderer(), &one, SDL_PIXELFORMAT_ARGB8888, pixel.data(), 4);
                seconds[on] += std::chrono::duration<double>(Clock::now() - t0).count();
            }
        }
        const double frames = double(state.iterations());
        state.counters["geometry_ms"] = seconds[0] * 1000.0 / frames;
        state.counters["copy_ms"] = seconds[1] * 1000.0 / frames;
        state.counters["copy/geometry"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
        state.counters["software"] = (info.flags & SDL_RENDERER_SOFTWARE) ? 1 : 0;
        state.SetLabel(info.name);
        b.renderer.reset();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_WindowCopyPathChoice)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The copy path SDL offers for unskewed sprites, for the choice between it and geometry.
void BM_RawCopyExFrame(benchmark::State& state) {
    Battle b = makeBattle();
    b.renderer->draw(b.scene);
    SDL_Renderer* r = b.target->renderer();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const auto& child : b.scene->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child.get());
            if (!sprite) continue;
            SDL_Texture* t = b.renderer->textureStore().texture(sprite->getTexture());
            Rect px = sprite->getTextureRectInPixels();
            SDL_Rect src = {int(px.minX()), int(px.minY()), int(px.size.width), int(px.size.height)};
            float w = px.size.width * sprite->getScaleX(), h = px.size.height * sprite->getScaleY();
            SDL_FRect dst = {sprite->getPositionX() - w / 2, 800 - sprite->getPositionY() - h / 2, w, h};
            Color3B c = sprite->getColor();
            SDL_SetTextureColorMod(t, c.r, c.g, c.b);
            SDL_RenderCopyExF(r, t, &src, &dst, sprite->getRotation(), nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(r);
    }
}
BENCHMARK(BM_RawCopyExFrame)->Unit(benchmark::kMillisecond);

// Headless frames per second of an idle scene without screenshots: a whole `zilvo --headless` run of
// 60 s of game time (3600 frames) on the sample scene, timed from outside.
void BM_HeadlessIdleRun(benchmark::State& state) {
    std::string dir = "/tmp/zilvo-bench-idle";
    std::system(("mkdir -p " + dir).c_str());
    for (auto _ : state) {
        pid_t child = fork();
        if (child == 0) {
            std::string exe = std::string(ZILVO_BENCH_BINARY_DIR) + "/zilvo";
            execl(exe.c_str(), exe.c_str(), "--headless", "--start", "sample", "--seconds", "60",
                  "--data-dir", (dir + "/data").c_str(), (char*)nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("zilvo failed");
    }
    state.counters["fps"] =
        benchmark::Counter(3600.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessIdleRun)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// Peak resident memory of `zilvo --headless --start sample` taking screenshots, measured in a child.
void BM_SampleRunPeakMemory(benchmark::State& state) {
    std::string dir = "/tmp/zilvo-bench-memory";
    std::string script = dir + "/script.txt";
    std::system(("mkdir -p " + dir).c_str());
    FILE* f = std::fopen(script.c_str(), "w");
    if (!f) {
        state.SkipWithError("cannot write the script");
        return;
    }
    for (int i = 0; i < 5; ++i) std::fprintf(f, "wait 1\nscreenshot %s/shot%d.png\n", dir.c_str(), i);
    std::fclose(f);
    long peakKb = 0;
    for (auto _ : state) {
        // The child's own peak, VmHWM of its address space, read from /proc while it runs: its ru_maxrss
        // would also count this process's pages, which the child holds between fork and exec.
        pid_t child = fork();
        if (child == 0) {
            std::string exe = std::string(ZILVO_BENCH_BINARY_DIR) + "/zilvo";
            execl(exe.c_str(), exe.c_str(), "--headless", "--start", "sample", "--data-dir",
                  (dir + "/data").c_str(), "--script", script.c_str(), (char*)nullptr);
            _exit(127);
        }
        const std::string status_path = "/proc/" + std::to_string(child) + "/status";
        int status = 0;
        bool execed = false;
        while (waitpid(child, &status, WNOHANG) == 0) {
            FILE* proc = std::fopen(status_path.c_str(), "r");
            if (proc) {
                char line[256];
                while (std::fgets(line, sizeof line, proc)) {
                    if (std::strncmp(line, "Name:", 5) == 0) execed = std::strstr(line, "zilvo") != nullptr;
                    long kb = 0;
                    if (execed && std::sscanf(line, "VmHWM: %ld kB", &kb) == 1 && kb > peakKb) peakKb = kb;
                }
                std::fclose(proc);
            }
            usleep(2000);
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("zilvo failed");
    }
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
}
BENCHMARK(BM_SampleRunPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
