// The one start-up of the core, for every host: the desktop game (a window or an offscreen frame) and a
// phone's view (the engine's own frame, handed to the host). The host does what only it knows first (SDL,
// its clock, its host stand-ins or JNI host, service URLs), then Core::start runs the rest in this order:
//   1. checks: the resource folder exists, the settings folder can be made, a drawing target and a renderer
//      can be made, and the resource folder holds the set the frame and the texture limit choose;
//   2. paths: the resource root, the resource set's search paths and the writable folder (FileUtils), the
//      settings store's file; then the first screen's pictures start decoding on workers
//      (TextureCache::decodeAhead), so that their decode runs beside the rest of the start-up;
//   3. audio: the audio module loads on a worker once the first frame is drawn and comes up at a later
//      frame (ModuleAudioEngine; silent when it cannot); the HTTP module waits for that frame too;
//   4. drawing: the render target and the renderer, SDL2_ttf font metrics;
//   5. the frame size and the driver's maximum texture size, for the director;
//   6. the game's screens (GameScenes, and the battle in place of a prepare scene a build lacks);
//   7. GameApplication launches (store, design resolution, resource set, words, services, splash, sound).
// A start that fails at a check changes nothing the host can see and may be tried again.
//
// The Core owns what it made: the drawing target and renderer, the application object. Destroying it
// releases the drawing, the fonts and the audio engine; the application object stays with the process
// (GameApplication::current keeps working for anything that still asks). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"

class GameApplication;

namespace engine {
class Renderer;
class RenderTarget;
}  // namespace engine

namespace boot {

// Makes the drawing target of a given size, or null (the maker logs why).
using TargetMaker = std::function<std::unique_ptr<engine::RenderTarget>(int width, int height)>;

struct CoreSettings {
    std::string resources;     // the resource root
    std::string writablePath;  // FileUtils' writable folder
    std::string settingsPath;  // the settings store's file (its folder is made when missing)
    int width = 1024;          // the frame in pixels
    int height = 800;
    int maxTextureSize = 0;   // the driver's limit; 0: the renderer's own
    bool showsSplash = true;  // false: the host opens another screen first
    std::string firstScreen;  // the `--start` name of that screen, when the host knows it
    // false: the host draws a frame only when it wants a picture of it (headless). The title's pictures are
    // then not decoded during the splash: nothing would take the rows, which would stay held until a purge.
    bool drawsEveryFrame = true;
};

class Core {
  public:
    // Starts the core; null with a one-line reason in *error when a check fails (nothing logged: the host
    // says it in its own words).
    static std::unique_ptr<Core> start(const CoreSettings& settings, const TargetMaker& makeTarget,
                                       std::string* error);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    GameApplication* application() const { return application_.get(); }
    // Null while the drawing is dropped (dropDrawing).
    engine::RenderTarget* target() const { return target_.get(); }
    engine::Renderer* renderer() const { return renderer_.get(); }

    // A new frame size (a resized window, a turned phone): the director's frame and design resolution.
    void setFrameSize(int width, int height);
    // The surface is gone: the renderer, every picture it uploaded and the target are released. Engine
    // textures keep their pixels, so nothing else changes.
    void dropDrawing();
    // A new target after dropDrawing (or in place of the current one): a new renderer with the same texture
    // limit; every picture is uploaded again when it is next drawn. False (the old drawing kept, if any)
    // when no target can be made.
    bool remakeDrawing(int width, int height);

  private:
    Core() = default;

    CoreSettings settings_;
    TargetMaker makeTarget_;
    engine::Ptr<GameApplication> application_;
    std::unique_ptr<engine::RenderTarget> target_;
    std::unique_ptr<engine::Renderer> renderer_;
};

}  // namespace boot
