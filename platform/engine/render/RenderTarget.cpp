#include "engine/render/RenderTarget.h"

#include <SDL.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/AtomicFile.h"

namespace engine {

namespace {

// Encodes opaque ARGB8888 rows as an 8-bit RGB PNG into *out. The file is written in one checked step
// afterwards, so a full disk cannot end in an empty "written" picture. Screenshots favour speed (the title's
// first picture is timed up to its file): compression level 1 and the Sub filter make files a little larger
// than the default and several times faster to write.
bool encodePng(const uint8_t* pixels, int pitch, int w, int h, std::string* out, std::string* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *error = "no memory for the encoder";
        return false;
    }
    std::vector<uint8_t> row(std::size_t(w) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "the encoder failed";
        return false;
    }
    png_set_write_fn(
        png, out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        const auto* source = reinterpret_cast<const uint32_t*>(pixels + std::size_t(y) * std::size_t(pitch));
        for (int x = 0; x < w; ++x) {
            const uint32_t argb = source[x];
            row[std::size_t(x) * 3] = uint8_t(argb >> 16);
            row[std::size_t(x) * 3 + 1] = uint8_t(argb >> 8);
            row[std::size_t(x) * 3 + 2] = uint8_t(argb);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool RenderTarget::saveScreenshot(const std::string& path, std::string* reason) {
    int w = 0, h = 0;
    pixelSize(&w, &h);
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
    if (!encoded) encodeError = SDL_GetError();
    if (encoded) {
        encoded =
            encodePng(static_cast<const uint8_t*>(shot->pixels), shot->pitch, w, h, &png, &encodeError) &&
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
