/*
 * Turns image bytes or ready RGBA rows into textures and manages how long their pixels stay in
 * memory. Encoded bytes pass a header check first, then a direct PNG read or SDL_image, and end as
 * tightly packed RGBA8 rows. A texture made from a file header starts without rows; the first read
 * calls reloadPixels, which asks the installed loader for them, and releasePixels can drop them
 * again. The size limit, the pixel loader and the handle releaser are process-wide, so the loader
 * has to be set before a file-backed texture is first read.
 */
#include "engine/nodes/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/nodes/ImageHeader.h"
#include "engine/nodes/TexturePng.h"

namespace engine {

namespace {
std::function<void(void*)>& handleReleaser() {
    static std::function<void(void*)> releaser;
    return releaser;
}

int maxImageSide = 4096;

Texture::PixelLoader& pixelLoader() {
    static Texture::PixelLoader loader;
    return loader;
}

// Reads the image's header and says whether a picture of it may be made (a PNG or JPEG whose size is known
// and within the maximum texture size); a refusal logs one line naming `what`.
bool acceptedHeader(const unsigned char* bytes, std::size_t length, const std::string& what,
                    ImageHeader* header) {
    // The upper bound keeps the later cast of the length to int, which SDL needs, from
    // overflowing.
    if (!bytes || length == 0 || length > std::size_t(INT32_MAX)) {
        log("texture %s: no image data", what.c_str());
        return false;
    }
    *header = readImageHeader(bytes, length);
    if (header->format == ImageFormat::Unknown) {
        log("texture %s: not a PNG or JPEG image", what.c_str());
        return false;
    }
    if (header->width <= 0 || header->height <= 0) {
        log("texture %s: cannot read the image's size from its header", what.c_str());
        return false;
    }
    // Either side alone can refuse the picture, and the limit itself is allowed: at 4096,
    // 4096x4096 passes and 4097x10 does not.
    if (header->width > maxImageSide || header->height > maxImageSide) {
        log("texture %s: image is %dx%d, over the maximum texture size %d; not decoded", what.c_str(),
            header->width, header->height, maxImageSide);
        return false;
    }
    return true;
}

}  // namespace

void Texture::setPixelLoader(PixelLoader loader) {
    pixelLoader() = std::move(loader);
}

// Returns whether the pixels can be read back from a file, so a second call on already released
// pixels still gives true.
bool Texture::releasePixels() {
    if (!fileBacked_ || !resident_) return fileBacked_;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity
    // allocated.
    std::vector<uint8_t>().swap(pixels_);
    resident_ = false;
    return true;
}

// Const because pixels() calls it on a const texture; it changes only the mutable pixels_ and
// resident_.
void Texture::reloadPixels() const {
    std::vector<uint8_t> rgba;
    const std::size_t size = std::size_t(width_) * std::size_t(height_) * 4;
    if (!pixelLoader() || !pixelLoader()(key_, width_, height_, rgba) || rgba.size() != size) {
        log("texture %s: cannot read its pixels again; transparent", key_.c_str());
        // Readers index by width and height, so even a failed read must leave a buffer of full
        // size. As the texture then counts as resident, the failure is not retried or logged on
        // each read.
        rgba.assign(size, 0);
    }
    pixels_ = std::move(rgba);
    resident_ = true;
}

void Texture::setMaxImageSize(int pixels) {
    maxImageSide = pixels < 1 ? 1 : pixels;
}

int Texture::maxImageSize() {
    return maxImageSide;
}

void Texture::setHandleReleaser(std::function<void(void* handle)> releaser) {
    handleReleaser() = std::move(releaser);
}

Texture::~Texture() {
    if (rendererHandle && handleReleaser()) handleReleaser()(rendererHandle);
}

bool Texture::init(std::vector<uint8_t> rgba, int width, int height, float contentScale,
                   const std::string& key) {
    if (width <= 0 || height <= 0) return false;
    // A short buffer is refused, a longer one is cut: 2x2 needs 16 bytes, so 12 fail and 20 are
    // trimmed to 16.
    if (rgba.size() < std::size_t(width) * std::size_t(height) * 4) return false;
    rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    pixels_ = std::move(rgba);
    width_ = width;
    height_ = height;
    // contentSize() divides by the scale, so zero or a negative value becomes 1.
    contentScale_ = contentScale > 0 ? contentScale : 1.0f;
    key_ = key;
    return true;
}

Ptr<Texture> Texture::createWithPixels(std::vector<uint8_t> rgba, int width, int height, float contentScale,
                                       const std::string& key) {
    return makeRef<Texture>(std::move(rgba), width, height, contentScale, key);
}

Ptr<Texture> Texture::createWithImageData(const unsigned char* bytes, std::size_t length, float contentScale,
                                          const std::string& what) {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!decodeImage(bytes, length, what, &pixels, &w, &h)) return nullptr;
    Ptr<Texture> texture = createWithPixels(std::move(pixels), w, h, contentScale, what);
    if (!texture) log("texture %s: empty image", what.c_str());
    return texture;
}

bool Texture::decodeImage(const unsigned char* bytes, std::size_t length, const std::string& what,
                          std::vector<uint8_t>* rgba, int* width, int* height) {
    // The header decides before the decoder allocates anything: its size is what the decoder would use.
    ImageHeader header;
    if (!acceptedHeader(bytes, length, what, &header)) return false;
    if (header.format == ImageFormat::Png) {
        // Three ways on from here: a failure is logged and ends the decode, a success returns the
        // rows, and any other result falls through to SDL_image below.
        const PngOutcome outcome = decodePlainPngRows(bytes, length, header, rgba);
        if (outcome.result == PngResult::Failed) {
            switch (outcome.failure) {
                case PngOutcome::Failure::NoMemory:
                    log("texture %s: no memory to decode the image", what.c_str());
                    break;
                case PngOutcome::Failure::SizeMismatch:
                    log("texture %s: decoded %dx%d, but the header says %dx%d", what.c_str(),
                        outcome.decodedWidth, outcome.decodedHeight, header.width, header.height);
                    break;
                default:
                    log("texture %s: cannot decode image (%s)", what.c_str(), outcome.message);
                    break;
            }
            return false;
        }
        if (outcome.result == PngResult::Decoded) {
            *width = header.width;
            *height = header.height;
            return true;
        }
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(length));
    // The 1 hands rw to SDL_image, which closes it even when decoding fails, so it is not closed
    // here.
    SDL_Surface* decoded =
        rw ? IMG_LoadTyped_RW(rw, 1, header.format == ImageFormat::Png ? "PNG" : "JPG") : nullptr;
    if (!decoded) {
        log("texture %s: cannot decode image (%s)", what.c_str(), IMG_GetError());
        return false;
    }
    // The size limit was checked against the header, so a picture that decodes to another size is
    // refused.
    if (decoded->w != header.width || decoded->h != header.height) {
        log("texture %s: decoded %dx%d, but the header says %dx%d", what.c_str(), decoded->w, decoded->h,
            header.width, header.height);
        SDL_FreeSurface(decoded);
        return false;
    }
    // RGBA32 is byte order R, G, B, A whatever the machine's endianness.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    // The conversion made its own copy, so the source can go before the result is checked, which
    // covers the failure path too.
    SDL_FreeSurface(decoded);
    if (!converted) {
        log("texture %s: cannot convert image (%s)", what.c_str(), SDL_GetError());
        return false;
    }
    rgba->assign(std::size_t(converted->w) * std::size_t(converted->h) * 4, 0);
    SDL_LockSurface(converted);
    for (int row = 0; row < converted->h; ++row) {
        // Copied row by row because SDL may pad its rows: a width of 3 fills 12 bytes in the
        // target, while the source advances by pitch, which can be more.
        std::memcpy(
            rgba->data() + std::size_t(row) * std::size_t(converted->w) * 4,
            static_cast<const uint8_t*>(converted->pixels) + std::size_t(row) * std::size_t(converted->pitch),
            std::size_t(converted->w) * 4);
    }
    SDL_UnlockSurface(converted);
    *width = converted->w;
    *height = converted->h;
    SDL_FreeSurface(converted);
    return true;
}

bool Texture::decodePlainPngQuietly(const unsigned char* bytes, std::size_t length,
                                    std::vector<uint8_t>* rgba, int* width, int* height) {
    // The engine:: prefix is needed: without it the name would find this member instead of the
    // free function that takes the size limit.
    return engine::decodePlainPngQuietly(bytes, length, maxImageSide, rgba, width, height);
}

Ptr<Texture> Texture::createFromFileHeader(const unsigned char* bytes, std::size_t length, float contentScale,
                                           const std::string& path) {
    ImageHeader header;
    if (!acceptedHeader(bytes, length, path, &header)) return nullptr;
    // Built without init(), which would refuse the missing pixel buffer.
    Ptr<Texture> texture(new Texture());
    texture->width_ = header.width;
    texture->height_ = header.height;
    texture->contentScale_ = contentScale > 0 ? contentScale : 1.0f;
    texture->key_ = path;
    texture->fileBacked_ = true;
    // Makes the first pixels() call decode, using key_ as the path and the header's size as the
    // expected one.
    texture->resident_ = false;
    return texture;
}

Color4B Texture::pixelAt(int x, int y) const {
    // Tested before pixels() is called, so a point outside never sets off a decode.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B(0, 0, 0, 0);
    // Four bytes per pixel, row after row: with width 4, x 1 and y 2 the offset is (2*4+1)*4 = 36.
    const uint8_t* p = &pixels()[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

bool Texture::updatePixels(const std::vector<uint8_t>& rgba) {
    // The size must match exactly here; unlike init(), a longer buffer is not trimmed.
    if (rgba.size() != std::size_t(width_) * std::size_t(height_) * 4) return false;
    pixels_ = rgba;
    // Also covers pixels that had been let go: without this the next read would decode the file
    // over the edit.
    resident_ = true;
    fileBacked_ = false;  // edited: the file no longer holds them
    ++generation_;
    return true;
}

}  // namespace engine
