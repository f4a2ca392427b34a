/*
 * Reads PNG bytes held in memory through libpng into packed RGBA8 rows. decodePlainPngQuietly
 * checks format and size from the header alone, then hands over to decodePlainPngRows, which
 * compares that size with the one libpng parses before it makes room for pixels. libpng reports
 * errors by a long jump, so a failure while reading ends in the one setjmp branch, which frees
 * libpng's structs and fills the outcome.
 */
#include "engine/nodes/TexturePng.h"

#include <png.h>
#include <sys/mman.h>

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// The read position in the caller's bytes, which are not copied and must outlive the decode.
// offset never passes length, so length - offset cannot wrap.
struct PngSource {
    const unsigned char* bytes;
    std::size_t length;
    std::size_t offset;
};

// What the error callback fills through libpng's error pointer; a longer message is cut to 159
// characters.
struct PngFailure {
    std::jmp_buf jump;
    char message[160];
};

// Room for `size` bytes of rows, zeroed. A new buffer of a fresh process is all page faults (a 2048 x 832
// atlas, 6.8 MB, is some 1,700 of them, a sixth of its decode): asked for as huge pages before its first
// touch, its 2 MB-aligned middle faults in a few of them.
void makeRows(std::vector<uint8_t>* rgba, std::size_t size) {
    // Emptied first so that the resize below zeroes every byte, even when the old capacity is
    // reused.
    rgba->clear();
    if (rgba->capacity() < size) {
        // The old buffer is freed before the new one is asked for, so the two are never held
        // together. reserve does not write to the new memory; resize does, after the advice.
        std::vector<uint8_t>().swap(*rgba);
        rgba->reserve(size);
#ifdef MADV_HUGEPAGE
        constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
        // Start rounds up and end rounds down to 2 MB, so the advice stays inside the buffer: 6 MB
        // starting at address 1 MB gives 2 MB to 6 MB. A small buffer may leave nothing between
        // them.
        const std::uintptr_t begin = (std::uintptr_t(rgba->data()) + kHuge - 1) & ~(kHuge - 1);
        const std::uintptr_t end = (std::uintptr_t(rgba->data()) + size) & ~(kHuge - 1);
        if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
    }
    rgba->resize(size);
}

}  // namespace

PngOutcome decodePlainPngRows(const unsigned char* bytes, std::size_t length, const ImageHeader& header,
                              std::vector<uint8_t>* rgba) {
    PngOutcome outcome;
    PngFailure failure{};
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, &failure,
        [](png_structp p, png_const_charp message) {
            auto* f = static_cast<PngFailure*>(png_get_error_ptr(p));
            std::snprintf(f->message, sizeof f->message, "%s", message ? message : "libpng error");
            std::longjmp(f->jump, 1);
        },
        [](png_structp, png_const_charp) {});
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        outcome.failure = PngOutcome::Failure::NoMemory;
        return outcome;
    }
    PngSource source{bytes, length, 0};
    std::vector<png_bytep> rows;
    // A longjmp back here skips no destructor: everything that has one is made above.
    if (setjmp(failure.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        outcome.failure = PngOutcome::Failure::Libpng;
        std::memcpy(outcome.message, failure.message, sizeof outcome.message);
        return outcome;
    }
    png_set_read_fn(png, &source, [](png_structp p, png_bytep out, png_size_t count) {
        auto* from = static_cast<PngSource*>(png_get_io_ptr(p));
        // A short read has to end in png_error: by returning, it would let libpng go on with bytes
        // that were never filled.
        if (count > from->length - from->offset) png_error(p, "the image data ends early");
        std::memcpy(out, from->bytes + from->offset, count);
        from->offset += count;
    });
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    const bool plain = depth == 8 && (colour == PNG_COLOR_TYPE_RGB || colour == PNG_COLOR_TYPE_RGB_ALPHA) &&
                       !png_get_valid(png, info, PNG_INFO_tRNS);
    if (!plain) {
        png_destroy_read_struct(&png, &info, nullptr);
        outcome.result = PngResult::NotForUs;
        return outcome;
    }
    // Compared before makeRows, so a mismatch leaves *rgba untouched.
    if (int(width) != header.width || int(height) != header.height) {
        png_destroy_read_struct(&png, &info, nullptr);
        outcome.failure = PngOutcome::Failure::SizeMismatch;
        outcome.decodedWidth = int(width);
        outcome.decodedHeight = int(height);
        return outcome;
    }
    // RGB gains an opaque alpha byte, so both colour types fill 4 bytes a pixel, as the stride
    // assumes. It must be asked for before png_read_update_info, which settles the row layout.
    if (colour == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t stride = std::size_t(width) * 4;
    makeRows(rgba, stride * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = rgba->data() + stride * y;
    png_read_image(png, rows.data());
    // Reads on to the end chunk; an error there still fails the picture, though its rows are
    // already filled.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    outcome.result = PngResult::Decoded;
    return outcome;
}

bool decodePlainPngQuietly(const unsigned char* bytes, std::size_t length, int maxSide,
                           std::vector<uint8_t>* rgba, int* width, int* height) {
    if (!bytes || length == 0 || length > std::size_t(INT32_MAX)) return false;
    const ImageHeader header = readImageHeader(bytes, length);
    if (header.format != ImageFormat::Png || header.width <= 0 || header.height <= 0 ||
        header.width > maxSide || header.height > maxSide)
        return false;
    // On failure *width and *height stay unwritten, but *rgba may already have been replaced.
    if (decodePlainPngRows(bytes, length, header, rgba).result != PngResult::Decoded) return false;
    *width = header.width;
    *height = header.height;
    return true;
}

}  // namespace engine
