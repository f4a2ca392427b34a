/*
 * Makes the two kinds of place a frame is drawn in, an SDL surface or a window with a texture of
 * its own, and saves the drawn frame as a PNG. Each create() takes its SDL objects one after
 * another, and the destructors give them back in reverse order, coping with a set left half made.
 * A WindowTarget's texture stays the renderer's target between calls, so drawing and screenshots
 * both meet the frame; present() leaves it only while showing it. letterboxRect is the one rule
 * for where the frame sits, shared by present() and the pointer mapping.
 */
#include "engine/render/RenderTarget.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/PngWriter.h"
#include "engine/services/AtomicFile.h"

namespace engine {

namespace {

// The name of the OpenGL implementation behind an SDL renderer ("" for other kinds). The renderer's context
// is current right after it is made.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // Only six characters are compared, so SDL's "opengles" and "opengles2" drivers pass too.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return "";
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

bool isSoftwareRasterizer(const std::string& glName) {
    // A case-sensitive search anywhere in the name. The empty name of a renderer that is not
    // OpenGL matches nothing.
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
        if (glName.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

SDL_Rect letterboxRect(int frameW, int frameH, int outputW, int outputH) {
    if (frameW <= 0 || frameH <= 0 || outputW <= 0 || outputH <= 0) return SDL_Rect{0, 0, 0, 0};
    // Whole pixels; the side that fits exactly keeps the output's full length.
    int w = outputW, h = outputH;
    // Cross-multiplied in 64 bits to compare the shapes without division or overflow. An 800x600
    // frame in 1920x1080: 1152000 > 864000, so the output is the wider one and w = (864000 + 300)
    // / 600 = 1440, where the added half divisor rounds to nearest. A very thin frame can still
    // round to a side of 0.
    if (int64_t(outputW) * frameH > int64_t(outputH) * frameW)
        w = int((int64_t(outputH) * frameW + frameH / 2) / frameH);
    else
        h = int((int64_t(outputW) * frameH + frameW / 2) / frameW);
    // When the spare pixels are odd in number, the right or bottom bar gets the extra one.
    return SDL_Rect{(outputW - w) / 2, (outputH - h) / 2, w, h};
}

bool RenderTarget::saveScreenshot(const std::string& path, std::string* reason) {
    int w = 0, h = 0;
    pixelSize(&w, &h);
    // The surface has the pixel layout encodeOpaquePng reads, so the rows go to it without
    // conversion.
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        *reason = format("no memory for %dx%d pixels", w, h);
        return false;
    }
    std::string png;
    std::string encodeError;
    // The frame is opaque: only its colour goes into the file (stray alpha from blending would look washed
    // out in viewers).
    bool encoded =
        SDL_RenderReadPixels(renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
    // Read at once, before a later SDL call can replace the message.
    if (!encoded) encodeError = SDL_GetError();
    if (encoded) {
        // An encoder that succeeds with no bytes counts as a failure, so an empty file is not
        // written as a picture.
        encoded = encodeOpaquePng(static_cast<const uint8_t*>(shot->pixels), shot->pitch, w, h, &png,
                                  &encodeError) &&
                  !png.empty();
    }
    SDL_FreeSurface(shot);
    if (!encoded) {
        *reason = "the picture could not be made: " + encodeError;
        return false;
    }
    return engine::writeWholeFile(path, png, *reason);
}

std::unique_ptr<OffscreenTarget> OffscreenTarget::create(int width, int height) {
    // Owned from the start: an early return below runs the destructor, which frees whatever was
    // already made.
    std::unique_ptr<OffscreenTarget> target(new OffscreenTarget());
    target->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target->surface_) {
        log("render: cannot make a %dx%d offscreen surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    target->renderer_ = SDL_CreateSoftwareRenderer(target->surface_);
    if (!target->renderer_) {
        log("render: cannot make the software renderer: %s", SDL_GetError());
        return nullptr;
    }
    return target;
}

OffscreenTarget::~OffscreenTarget() {
    // The renderer goes first because it draws into the surface.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenTarget::pixelSize(int* width, int* height) const {
    *width = surface_->w;
    *height = surface_->h;
}

std::unique_ptr<WindowTarget> WindowTarget::create(const std::string& title, int width, int height) {
    std::unique_ptr<WindowTarget> target(new WindowTarget());
    target->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!target->window_) {
        log("render: cannot open a window: %s", SDL_GetError());
        return nullptr;
    }
    target->renderer_ =
        SDL_CreateRenderer(target->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!target->renderer_) {
        log("render: no accelerated renderer (%s); drawing in software", SDL_GetError());
    } else if (const std::string gl = glRendererName(target->renderer_); isSoftwareRasterizer(gl)) {
        // OpenGL rasterised on the CPU (a virtual display, a machine without a driver) costs several times
        // what SDL's own software renderer does for the same frame, and it cannot draw a part of a frame
        // cheaply; the latter, presenting straight to the window's pixels, can.
        log("render: OpenGL here is a software rasterizer (%s); drawing with SDL's software renderer",
            gl.c_str());
        // SDL allows a window one renderer, so this one must go before the software renderer can
        // be made.
        SDL_DestroyRenderer(target->renderer_);
        target->renderer_ = nullptr;
    }
    if (!target->renderer_) {
        // Set before the renderer is made: it keeps SDL from showing the window's pixels through
        // an accelerated renderer of its own, which would bring back the slow OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        target->renderer_ = SDL_CreateRenderer(target->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!target->renderer_) {
        log("render: cannot make a renderer: %s", SDL_GetError());
        return nullptr;
    }
    // The frame is the window's drawable as it opened (larger than width x height on a high-density
    // screen).
    SDL_GetRendererOutputSize(target->renderer_, &target->frameW_, &target->frameH_);
    target->frame_ = SDL_CreateTexture(target->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       target->frameW_, target->frameH_);
    // The frame becomes the target here, so the first drawing already lands in it and not in the
    // window.
    if (!target->frame_ || SDL_SetRenderTarget(target->renderer_, target->frame_) != 0) {
        log("render: cannot draw into a %dx%d frame: %s", target->frameW_, target->frameH_, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(target->frame_, SDL_ScaleModeLinear);
    return target;
}

WindowTarget::~WindowTarget() {
    // The order matters: destroying a renderer frees its textures too, so the texture could not be
    // destroyed after it.
    if (frame_) SDL_DestroyTexture(frame_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

void WindowTarget::pixelSize(int* width, int* height) const {
    *width = frameW_;
    *height = frameH_;
}

void WindowTarget::present() {
    // The window itself must be the target while the frame is copied; a texture cannot be drawn
    // into itself.
    SDL_SetRenderTarget(renderer_, nullptr);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Paints the bars, and also clears what the last present left, as the back buffer's contents
    // are not kept reliably.
    SDL_RenderClear(renderer_);
    const SDL_Rect box = letterboxRect(frameW_, frameH_, w, h);
    SDL_RenderCopy(renderer_, frame_, nullptr, &box);
    SDL_RenderPresent(renderer_);
    // Without this the next frame would be drawn into the window, and a screenshot would read the
    // window with its bars.
    SDL_SetRenderTarget(renderer_, frame_);
}

SDL_Rect WindowTarget::frameInWindow() const {
    int w = 0, h = 0;
    // Window coordinates, not the pixels present() uses: at a density of 2 this box is half as
    // long each way.
    SDL_GetWindowSize(window_, &w, &h);
    return letterboxRect(frameW_, frameH_, w, h);
}

// Undoes the letterbox. With an 800x600 frame shown at {240, 0, 1440, 1080}, x = 960 gives (960 -
// 240) * 800 / 1440 = 400, and x = 100, over the left bar, gives about -78. On false the outputs
// are left untouched.
bool WindowTarget::windowToFrame(float x, float y, float* frameX, float* frameY) const {
    const SDL_Rect box = frameInWindow();
    if (box.w <= 0 || box.h <= 0) return false;
    *frameX = (x - float(box.x)) * float(frameW_) / float(box.w);
    *frameY = (y - float(box.y)) * float(frameH_) / float(box.h);
    return true;
}

}  // namespace engine
