#include "engine/render/RenderTarget.h"

#include <SDL_image.h>

#include "engine/core/Log.h"

namespace engine {

bool RenderTarget::saveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    pixelSize(&w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        log("screenshot %s: no memory for %dx%d", path.c_str(), w, h);
        return false;
    }
    bool ok =
        SDL_RenderReadPixels(renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
    if (ok) {
        // The frame is opaque; a PNG with stray alpha from blending would look washed out in viewers.
        SDL_SetSurfaceBlendMode(shot, SDL_BLENDMODE_NONE);
        auto* p = static_cast<uint8_t*>(shot->pixels);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(p + y * shot->pitch);
            for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
        }
        ok = IMG_SavePNG(shot, path.c_str()) == 0;
    }
    if (!ok) log("screenshot %s could not be written: %s", path.c_str(), SDL_GetError());
    SDL_FreeSurface(shot);
    return ok;
}

std::unique_ptr<OffscreenTarget> OffscreenTarget::create(int width, int height) {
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
        target->renderer_ = SDL_CreateRenderer(target->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!target->renderer_) {
        log("render: cannot make a renderer: %s", SDL_GetError());
        return nullptr;
    }
    return target;
}

WindowTarget::~WindowTarget() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

void WindowTarget::pixelSize(int* width, int* height) const {
    SDL_GetRendererOutputSize(renderer_, width, height);
}

}  // namespace engine
