// Fuzzes the image decoder's front door: the header reader and the decoder behind it, as a banner from the
// network reaches them. Whatever the bytes: no crash, no sanitizer report, and what decodes has the size its
// header gave and is within the maximum.
#include <cstdint>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/nodes/ImageHeader.h"
#include "engine/nodes/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        engine::setLogToStderr(false);
        // Small pictures only: the fuzzer explores the formats, not the decoders' speed on large ones.
        engine::Texture::setMaxImageSize(256);
        return true;
    }();
    (void)ready;
    const engine::ImageHeader header = engine::readImageHeader(data, size);
    engine::Ptr<engine::Texture> texture = engine::Texture::createWithImageData(data, size, 1.0f, "fuzz");
    if (texture) {
        if (header.format == engine::ImageFormat::Unknown) std::abort();
        if (texture->pixelsWide() != header.width || texture->pixelsHigh() != header.height) std::abort();
        if (texture->pixelsWide() > 256 || texture->pixelsHigh() > 256) std::abort();
    }
    return 0;
}
