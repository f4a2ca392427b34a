// Texture: a decoded picture kept on the CPU as straight (not premultiplied) RGBA8 rows, top row first.
//
// The renderer uploads the pixels when it first draws the texture and keeps its own object in
// rendererHandle; generation() counts pixel edits so it knows when to upload again. Conversions such as a
// grey-scale or outline look read pixels() directly. Sizes in points are pixels / the content scale that was
// in force when the texture was made; that scale is kept with the texture so that its frames stay consistent
// even if the director's scale changes later.
//
// File-backed pixels: a texture that TextureCache decoded from a file may let its pixels go (releasePixels)
// and has them decoded from the same file again on the next read (pixels(), pixelAt()); the renderer lets
// them go once it holds its own copy, and the director's picture purge (Director::purgeUnusedPictures) lets
// them go everywhere, so a picture is held once, or not at all while nothing draws it. Readers see no
// difference but the time of the decode. A texture whose pixels were edited (updatePixels) or that came from
// memory keeps them: there is nothing to read them back from. A file that no longer decodes to the same
// size gives transparent pixels and one log line.
//
// Does not talk to the GPU and does not decode files itself (TextureCache does).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Texture : public Ref {
  public:
    // Takes rows of width*height RGBA8 pixels. Null when the size is not positive or the buffer is short.
    static Ptr<Texture> createWithPixels(std::vector<uint8_t> rgba, int width, int height, float contentScale,
                                         const std::string& key = std::string());
    // Decodes PNG or JPEG bytes (format recognised from the data; no other format is accepted). The size is
    // read from the header first (ImageHeader.h): a picture wider or higher than maxImageSize() is refused
    // before any pixel is decoded. Null and one log line naming `what` when the bytes are refused or do not
    // decode.
    static Ptr<Texture> createWithImageData(const unsigned char* bytes, std::size_t length,
                                            float contentScale, const std::string& what);
    // The decode behind createWithImageData, with its checks and log lines, into RGBA8 rows (*rgba is
    // replaced; width and height set). PNGs of 8-bit RGB or RGBA are read by libpng straight into the rows;
    // other PNGs and JPEGs go through SDL_image and a conversion, with the same pixels as a result.
    static bool decodeImage(const unsigned char* bytes, std::size_t length, const std::string& what,
                            std::vector<uint8_t>* rgba, int* width, int* height);
    // decodeImage's libpng path alone, without a log line, for any thread (TextureCache::decodeAhead's
    // workers): true with the same rows when the bytes are a PNG that passes decodeImage's checks and that
    // path reads; false for anything else, which decodeImage then decodes or refuses, saying why.
    static bool decodePlainPngQuietly(const unsigned char* bytes, std::size_t length,
                                      std::vector<uint8_t>* rgba, int* width, int* height);
    // A file-backed texture whose pixels are decoded at their first read (see the top): only the header is
    // read now, with the same checks as createWithImageData's (format, size, the maximum image size). Null
    // and one log line naming the file when the header is refused.
    static Ptr<Texture> createFromFileHeader(const unsigned char* bytes, std::size_t length,
                                             float contentScale, const std::string& path);
    // The largest width or height that createWithImageData accepts: the maximum texture size. The Renderer
    // sets it to its own when it is made; 4096 (the headless renderer's) until then. Values below 1 are
    // taken as 1.
    static void setMaxImageSize(int pixels);
    static int maxImageSize();

    Texture() = default;
    ~Texture() override;
    bool init(std::vector<uint8_t> rgba, int width, int height, float contentScale, const std::string& key);

    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    Size contentSizeInPixels() const { return Size(float(width_), float(height_)); }
    // The size in points.
    Size contentSize() const { return contentSizeInPixels() / contentScale_; }
    float contentScale() const { return contentScale_; }
    // The cache key: the full path for files, the caller's key for memory images.
    const std::string& key() const { return key_; }
    bool hasPremultipliedAlpha() const { return false; }

    // width*height*4 bytes, RGBA, rows top to bottom (decoded again first when they were let go).
    const std::vector<uint8_t>& pixels() const {
        if (!resident_) reloadPixels();
        return pixels_;
    }
    // The RGBA of one pixel (x right, y down from the top row); transparent black outside.
    Color4B pixelAt(int x, int y) const;
    // Replaces the pixels (same size) and bumps the generation so the renderer uploads again.
    bool updatePixels(const std::vector<uint8_t>& rgba);
    uint32_t generation() const { return generation_; }

    // ---- file-backed pixels (see the top) ----
    // Reads a file's pixels again: the full path (key()) and the size they must have; false when it fails.
    using PixelLoader =
        std::function<bool(const std::string& path, int width, int height, std::vector<uint8_t>& rgba)>;
    static void setPixelLoader(PixelLoader loader);
    // Marks the pixels as those of the file at key(), so that they may be let go (TextureCache).
    void setFileBacked() { fileBacked_ = true; }
    bool isFileBacked() const { return fileBacked_; }
    // Lets a file-backed texture's pixels go; false (they stay) for any other texture.
    bool releasePixels();
    bool pixelsResident() const { return resident_; }

    // Owned by the renderer: its GPU object for this texture, with the generation it was uploaded from.
    void* rendererHandle = nullptr;
    uint32_t rendererGeneration = 0;
    // Called with rendererHandle when a texture that has one is destroyed, so the renderer frees it.
    static void setHandleReleaser(std::function<void(void* handle)> releaser);

  private:
    void reloadPixels() const;

    mutable std::vector<uint8_t> pixels_;
    mutable bool resident_ = true;
    bool fileBacked_ = false;
    int width_ = 0;
    int height_ = 0;
    float contentScale_ = 1;
    uint32_t generation_ = 1;
    std::string key_;
};

}  // namespace engine
