// Where frames are drawn: an offscreen surface with SDL's software renderer (headless, tests, benchmarks),
// or a window with the accelerated renderer.
//
// Offscreen needs no video subsystem. Headless runs draw only when a picture is asked for (the caller
// decides). A window draws into a frame of its own, fixed when it opens (the size asked for, in drawable
// pixels): pixelSize() is that frame, whatever the user does to the window, and present() shows it scaled
// to fit the window, centred, with black bars where the shapes differ (letterboxRect). So the game keeps
// the screen it was laid out for, and a screenshot is the frame, never the bars.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace engine {

// Where a frame of frameW x frameH pixels shows in an output of outputW x outputH: the largest box of the
// frame's shape that fits, centred (the rest are bars). An empty box when either size is not positive.
SDL_Rect letterboxRect(int frameW, int frameH, int outputW, int outputH);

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
    // The frame's size in pixels.
    void pixelSize(int* width, int* height) const override;
    // Shows the frame letterboxed in the window as it is now.
    void present() override;
    // Where the frame shows in the window, in window coordinates (what mouse events carry).
    SDL_Rect frameInWindow() const;
    // A point in window coordinates to frame pixels (outside the frame's range over a bar); false when
    // the window has no area.
    bool windowToFrame(float x, float y, float* frameX, float* frameY) const;

  private:
    WindowTarget() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_ = nullptr;  // the render target everything is drawn into
    int frameW_ = 0, frameH_ = 0;
};

}  // namespace engine
