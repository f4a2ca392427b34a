#include "engine/render/RenderTarget.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {

// An SDL stream that appends to a string, so the PNG encoder writes into memory and the file is written in
// one checked step afterwards: SDL's file streams drop the error of the final flush at close, which let a
// full disk end in an empty "written" picture.
SDL_RWops* openStringWriter(std::string* bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = bytes;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return Sint64(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    // Appending only: the encoder never seeks, and saying so beats writing in the wrong place.
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        auto* out = static_cast<std::string*>(self->hidden.unknown.data1);
        if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return Sint64(out->size());
        return SDL_SetError("screenshot stream: seeking is not supported");
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

// The whole of bytes into path; false with the reason when any of it was not written or the close failed.
bool writeWholeFile(const std::string& path, const std::string& bytes, std::string* reason) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *reason = n < 0 ? std::strerror(errno) : "nothing was written";
            ::close(fd);
            return false;
        }
        data += n;
        left -= std::size_t(n);
    }
    if (::close(fd) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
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
    bool encoded =
        SDL_RenderReadPixels(renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
    if (encoded) {
        // The frame is opaque; a PNG with stray alpha from blending would look washed out in viewers.
        SDL_SetSurfaceBlendMode(shot, SDL_BLENDMODE_NONE);
        auto* p = static_cast<uint8_t*>(shot->pixels);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(p + y * shot->pitch);
            for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
        }
        SDL_RWops* out = openStringWriter(&png);
        encoded = out && IMG_SavePNG_RW(shot, out, 1) == 0 && !png.empty();
    }
    SDL_FreeSurface(shot);
    if (!encoded) {
        *reason = std::string("the picture could not be made: ") + SDL_GetError();
        return false;
    }
    return writeWholeFile(path, png, reason);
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
