// ImageHeader: what a PNG or JPEG file says about itself before any pixel is decoded (its format and size).
//
// The decoder (Texture::createWithImageData) reads this first and refuses a picture too large for a texture
// without decoding it: a header that claims 100,000 x 100,000 pixels would otherwise ask for 40 GB.
// Only the header is read, within the given bytes; nothing is decoded and nothing is allocated.
#pragma once

#include <cstddef>

namespace engine {

enum class ImageFormat { Unknown, Png, Jpeg };

struct ImageHeader {
    ImageFormat format = ImageFormat::Unknown;
    // Positive when the header was read; 0 when the bytes end before the size or the header is malformed.
    int width = 0;
    int height = 0;
};

// PNG: the signature, then the IHDR chunk that must come first. JPEG: the start-of-image marker, then the
// segments up to the first start-of-frame marker (any of the baseline, progressive, lossless or arithmetic
// kinds). The format is recognised from the first bytes even when the size cannot be read.
ImageHeader readImageHeader(const unsigned char* bytes, std::size_t length);

}  // namespace engine
