#include "engine/nodes/ImageHeader.h"

#include <cstdint>
#include <cstring>

namespace engine {

namespace {

uint32_t bigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

unsigned bigEndian16(const unsigned char* p) {
    return unsigned(p[0]) << 8 | unsigned(p[1]);
}

void readPngSize(const unsigned char* bytes, std::size_t length, ImageHeader& header) {
    // Signature (8), chunk length (4), "IHDR" (4), width (4), height (4).
    if (length < 24 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return;
    const uint32_t width = bigEndian32(bytes + 16), height = bigEndian32(bytes + 20);
    // The format allows up to 2^31 - 1; an int holds that.
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return;
    header.width = int(width);
    header.height = int(height);
}

bool isStartOfFrame(unsigned marker) {
    // C0..CF, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

void readJpegSize(const unsigned char* bytes, std::size_t length, ImageHeader& header) {
    std::size_t at = 2;  // after the start-of-image marker
    while (at + 4 <= length) {
        if (bytes[at] != 0xFF) return;  // not a marker where one must be
        const unsigned marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // Markers without a segment: TEM, RST0..7, and another SOI.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return;  // end of image or scan before any frame
        const unsigned segment = bigEndian16(bytes + at + 2);
        if (segment < 2) return;
        if (isStartOfFrame(marker)) {
            // Length (2), precision (1), height (2), width (2).
            if (segment < 7 || at + 9 > length) return;
            const unsigned height = bigEndian16(bytes + at + 5), width = bigEndian16(bytes + at + 7);
            // A height of 0 means "given later" (a DNL marker): not something we can check first.
            if (width == 0 || height == 0) return;
            header.width = int(width);
            header.height = int(height);
            return;
        }
        at += 2 + segment;
    }
}

}  // namespace

ImageHeader readImageHeader(const unsigned char* bytes, std::size_t length) {
    static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ImageHeader header;
    if (!bytes) return header;
    if (length >= 8 && std::memcmp(bytes, kPngSignature, 8) == 0) {
        header.format = ImageFormat::Png;
        readPngSize(bytes, length, header);
    } else if (length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        header.format = ImageFormat::Jpeg;
        readJpegSize(bytes, length, header);
    }
    return header;
}

}  // namespace engine
