// Where frames are drawn: an offscreen surface with SDL's software renderer (headless, tests, benchmarks),
// or a window with the accelerated renderer.
//
// Offscreen needs no video subsystem. Headless runs draw only when a picture is asked for (the caller
// decides). A window's size follows the user's resizing; pixelSize() is the drawable size in pixels.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace engine {

class RenderTarget {
  public:
    virtual ~RenderTarget() = default;
    virtual SDL_Renderer* renderer() const = 0;
    virtual void pixelSize(int* width, int* height) const = 0;
    // Shows the drawn frame (windows only; offscreen does nothing).
    virtual void present() {}
    // Writes what was last drawn as a PNG. False, with the reason in *reason (nothing is logged: the caller
    // says what failed, in its own words), when the picture cannot be made or not every byte of it reached
    // the file (a full disk, a failed close).
    bool saveScreenshot(const std::string& path, std::string* reason);
};

class OffscreenTarget : public RenderTarget {
  public:
    // Null (with a log line) when the surface or the software renderer cannot be made.
    static std::unique_ptr<OffscreenTarget> create(int width, int height);
    ~OffscreenTarget() override;
    SDL_Renderer* renderer() const override { return renderer_; }
    void pixelSize(int* width, int* height) const override;
    SDL_Surface* surface() const { return surface_; }

  private:
    OffscreenTarget() = default;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

class WindowTarget : public RenderTarget {
  public:
    // Needs SDL's video subsystem. Null (with a log line) when no window or renderer can be made.
    static std::unique_ptr<WindowTarget> create(const std::string& title, int width, int height);
    ~WindowTarget() override;
    SDL_Renderer* renderer() const override { return renderer_; }
    SDL_Window* window() const { return window_; }
    void pixelSize(int* width, int* height) const override;
    void present() override { SDL_RenderPresent(renderer_); }

  private:
    WindowTarget() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace engine
