// The decoder reads a picture's size from its header and refuses one too large for a texture before it
// decodes a single pixel, from memory and from file alike.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "NodesTestSupport.h"
#include "engine/nodes/ImageHeader.h"
#include "engine/nodes/Texture.h"
#include "engine/nodes/TextureCache.h"

using namespace engine;
using namespace nodestest;

namespace {

using Bytes = std::vector<unsigned char>;

// An opaque red used for most of the small pictures here; the tests that load them look only at
// size and format, so any colour would do.
const Color4B kRed(255, 0, 0, 255);

// The CRC that PNG chunks carry, worked out a bit at a time. For each bit, 0u - (crc & 1u) is all
// ones when the low bit is set and zero otherwise, so the polynomial is mixed in only when a one
// is shifted out. The all-ones start and the final inversion belong to the format's definition;
// without either, a decoder would reject the patched chunk.
uint32_t crc32(const unsigned char* p, std::size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites size bytes in place, most significant first, as PNG and JPEG both store their
// numbers: 5000 (0x1388) with size 2 becomes 0x13, 0x88. The vector is not grown, so at + size
// must already lie within it, and higher bits of value that do not fit are dropped.
void putBigEndian(Bytes& bytes, std::size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = (unsigned char)(value >> (8 * (size - 1 - i)));
}

// A real PNG whose IHDR claims another size, with the chunk's CRC made right again: to any decoder it is a
// well-formed header.
Bytes pngClaiming(uint32_t width, uint32_t height) {
    Bytes png = makePng(4, 4, kRed, kRed);
    // A PNG opens with 8 signature bytes, then the IHDR chunk's length (8 to 11) and type (12 to
    // 15). The width therefore starts at 16, the height at 20, and after five more bytes of data
    // the CRC sits at 29. The CRC has to be written last because it covers the two values just
    // changed.
    putBigEndian(png, 16, width, 4);
    putBigEndian(png, 20, height, 4);
    putBigEndian(png, 29, crc32(&png[12], 17), 4);  // over "IHDR" and its 13 bytes of data
    return png;
}

// A real JPEG whose start-of-frame claims another size.
Bytes jpegClaiming(unsigned width, unsigned height) {
    Bytes jpeg = makeJpeg(8, 8, kRed);
    // Walks the segments from just after the two-byte start marker. The bound keeps at + 8, the
    // last byte the patch below writes, inside the vector.
    for (std::size_t at = 2; at + 9 < jpeg.size();) {
        const unsigned marker = jpeg[at + 1];
        // 0xC0 is a baseline frame and 0xC2 a progressive one. After the two marker bytes come a
        // two-byte length and one byte of sample precision, which puts the height at offset 5 and
        // the width, stored second, at 7.
        if (marker == 0xC0 || marker == 0xC2) {
            putBigEndian(jpeg, at + 5, height, 2);
            putBigEndian(jpeg, at + 7, width, 2);
            return jpeg;
        }
        // A segment's length counts its own two bytes but not the marker's two, hence the extra 2.
        // A length of 16 moves on by 18 bytes, to the next marker.
        at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    ADD_FAILURE() << "no start-of-frame in the JPEG";
    return jpeg;
}

// Takes its argument by value, so the caller's picture stays whole and can be cut again for
// another case. The length should not exceed the current size, as resize would then pad with
// zeros.
Bytes cut(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

class ImageDecodeTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = makeResourceDir("decode"); }
    // The size limit and the texture cache are shared by the whole process, and some cases lower
    // the limit to 64. Both are put back so that later tests do not inherit them.
    void TearDown() override {
        Texture::setMaxImageSize(4096);
        TextureCache::shared().removeAll();
        removeResourceDir(dir_);
    }
    std::string dir_;
};

// Loads every case twice, from memory and then from file, and expects the same result both ways.
// An accepted picture has the stated size and logs nothing; a refused one gives a null texture and
// exactly one matching log line.
TEST_F(ImageDecodeTest, SizeIsCheckedFromTheHeaderBeforeDecoding) {
    struct Case {
        const char* name;
        // A function rather than the bytes themselves, so that each picture is built only when the
        // loop reaches its case.
        std::function<Bytes()> bytes;
        int maxSize;
        int width, height;  // 0: refused
        // A fragment of the expected message, needed when the width is 0; accepted cases leave it
        // null and it is not looked at.
        const char* logged;
    };
    // The limit is inclusive: with 64 set, 64 x 64 loads and 65 x 2 is refused. One side over is
    // enough, as with the 5000 x 200 banner. A width of 2^31 - 1 still fits an int, so it is
    // refused for its size and not as an unreadable header. The PNG cut to 20 bytes keeps its
    // width but loses its height, and the JPEG cut to 4 ends before any frame.
    const Case cases[] = {
        {"png", [] { return makePng(8, 6, kRed, kRed); }, 4096, 8, 6, nullptr},
        {"jpeg", [] { return makeJpeg(8, 6, kRed); }, 4096, 8, 6, nullptr},
        {"png claiming 100000 x 100000", [] { return pngClaiming(100000, 100000); }, 4096, 0, 0,
         "100000x100000, over the maximum texture size 4096; not decoded"},
        {"png claiming 2^31 - 1 wide", [] { return pngClaiming(INT32_MAX, 1); }, 4096, 0, 0,
         "over the maximum texture size"},
        {"jpeg claiming 60000 x 60000", [] { return jpegClaiming(60000, 60000); }, 4096, 0, 0,
         "60000x60000, over the maximum texture size 4096; not decoded"},
        {"jpeg banner 5000 wide", [] { return jpegClaiming(5000, 200); }, 4096, 0, 0,
         "over the maximum texture size"},
        {"png at the limit", [] { return makePng(64, 64, kRed, kRed); }, 64, 64, 64, nullptr},
        {"png a pixel over the limit", [] { return makePng(65, 2, kRed, kRed); }, 64, 0, 0,
         "65x2, over the maximum texture size 64"},
        {"jpeg a pixel over the limit", [] { return makeJpeg(2, 65, kRed); }, 64, 0, 0,
         "2x65, over the maximum texture size 64"},
        {"png cut inside its header", [] { return cut(makePng(4, 4, kRed, kRed), 20); }, 4096, 0, 0,
         "cannot read the image's size from its header"},
        {"jpeg cut before its frame", [] { return cut(makeJpeg(4, 4, kRed), 4); }, 4096, 0, 0,
         "cannot read the image's size from its header"},
        {"gif", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}; }, 4096, 0, 0,
         "not a PNG or JPEG image"},
    };
    for (const Case& c : cases) {
        const Bytes bytes = c.bytes();
        ASSERT_FALSE(bytes.empty()) << c.name;
        writeFile(dir_ + "picture", bytes);
        Texture::setMaxImageSize(c.maxSize);
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromFile ? " from file" : " from memory"));
            // Every case reuses the names "picture" and "key", so a texture left from an earlier
            // load could be returned in place of a fresh decode.
            TextureCache::shared().removeAll();
            // Made anew for each load, so the counts below cover this load alone.
            LogRecorder log;
            Ptr<Texture> texture =
                fromFile ? TextureCache::shared().addImage("picture")
                         : TextureCache::shared().addImageData("key", bytes.data(), bytes.size());
            if (c.width == 0) {
                EXPECT_EQ(texture, nullptr);
                EXPECT_EQ(log.count(c.logged), 1) << (log.lines().empty() ? "" : log.lines().front());
            } else {
                ASSERT_NE(texture, nullptr);
                EXPECT_EQ(texture->pixelsWide(), c.width);
                EXPECT_EQ(texture->pixelsHigh(), c.height);
                EXPECT_TRUE(log.lines().empty());
            }
        }
    }
}

// A PNG of any kind libpng writes, with pixels that vary in every channel (so a swapped or dropped one
// shows).
Bytes writePng(int width, int height, int colourType, int depth, bool interlaced, bool transparentEntry) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point; the empty result then tells the
    // caller that nothing was written.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    // libpng hands over its output piece by piece, and the callback finds the vector again through
    // the io pointer given here. No flush function is needed for memory.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Each entry differs from the others in all three colours: red climbs from 0 to 240, green
    // falls from 255 to 120, blue climbs from 0 to 75. The alphas run from 0 to 255 in steps of
    // 17, so entry 0 is fully transparent and entry 15 opaque.
    png_color palette[16];
    png_byte alphas[16];
    for (int i = 0; i < 16; ++i) {
        palette[i] = png_color{png_byte(i * 16), png_byte(255 - i * 9), png_byte(i * 5)};
        alphas[i] = png_byte(i * 17);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 16);
    if (transparentEntry) {
        png_color_16 key{};
        key.red = key.green = key.blue = key.gray = 3;
        // The chunk's form depends on the colour type: a palette takes one alpha for each entry,
        // while grey and RGB take a single colour key and no alpha list.
        png_set_tRNS(png, info, alphas, colourType == PNG_COLOR_TYPE_PALETTE ? 16 : 0, &key);
    }
    // The header, palette and transparency must all be set by now, since this call writes them out
    // ahead of the image data.
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    // At 37 pixels wide, 16-bit RGBA needs 37 * 4 * 2 = 296 bytes a row. For the 4-bit palette
    // this reserves 37 bytes although a packed row takes only 19; the rest is spare.
    const std::size_t rowBytes = std::size_t(width) * channels * (depth == 16 ? 2 : 1);
    std::vector<png_byte> pixels(rowBytes * height);
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) {
        rows[y] = &pixels[rowBytes * y];
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // The i / 3 term keeps the step between neighbouring bytes from being constant, and y
            // * 31 makes neighbouring rows differ. Row 1, byte 4 gives 31 + 28 + 1 = 60.
            const unsigned value = (y * 31 + i * 7 + i / 3) % 256;
            // A palette's 16 entries: two 4-bit indexes a byte, or one 8-bit index.
            if (colourType == PNG_COLOR_TYPE_PALETTE)
                rows[y][i] = png_byte(depth < 8 ? (value % 16) * 17 : value % 16);
            else
                rows[y][i] = png_byte(value);
        }
    }
    png_set_interlace_handling(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What the pictures decoded to before libpng read them straight into their rows: SDL_image's surface,
// converted to RGBA32 and copied out.
bool decodeThroughSdlImage(const Bytes& bytes, std::vector<uint8_t>* rgba, int* width, int* height) {
    // The 1 makes SDL_image close the stream itself, on failure too. The stream only refers to the
    // caller's bytes, which stay owned by the caller.
    SDL_Surface* decoded = IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, "PNG");
    if (!decoded) return false;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    // The conversion made a surface of its own, so the first one can go before the result is
    // checked, and both outcomes release it.
    SDL_FreeSurface(decoded);
    if (!converted) return false;
    *width = converted->w;
    *height = converted->h;
    rgba->assign(std::size_t(converted->w) * converted->h * 4, 0);
    // Copied a row at a time because a surface's pitch may exceed width * 4; the output has no
    // gaps between rows.
    for (int y = 0; y < converted->h; ++y)
        std::memcpy(rgba->data() + std::size_t(y) * converted->w * 4,
                    static_cast<const uint8_t*>(converted->pixels) + std::size_t(y) * converted->pitch,
                    std::size_t(converted->w) * 4);
    SDL_FreeSurface(converted);
    return true;
}

// Decodes the same bytes both ways and compares size and pixels. A failed ASSERT leaves only this
// helper, so a caller's loop still goes on to its next picture.
void expectSamePixelsAsSdlImage(const Bytes& bytes, const std::string& name) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> expected, got;
    int expectedW = 0, expectedH = 0, w = 0, h = 0;
    ASSERT_TRUE(decodeThroughSdlImage(bytes, &expected, &expectedW, &expectedH));
    LogRecorder log;
    ASSERT_TRUE(Texture::decodeImage(bytes.data(), bytes.size(), name, &got, &w, &h));
    EXPECT_EQ(w, expectedW);
    EXPECT_EQ(h, expectedH);
    // Compared inside EXPECT_TRUE so that a mismatch prints one short message and not two long
    // lists of bytes.
    EXPECT_TRUE(got == expected) << "the pixels differ";
    EXPECT_TRUE(log.lines().empty());
}

TEST(PngDecodeTest, EveryKindOfPngGivesTheSamePixelsAsSdlImageDid) {
    struct Case {
        const char* name;
        int colourType, depth;
        bool interlaced, transparentEntry;
    } cases[] = {
        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"rgb", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"interlaced rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {"rgb with a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"palette", PNG_COLOR_TYPE_PALETTE, 4, false, false},
        {"palette with alphas", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"16-bit rgba", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
    };
    for (const Case& c : cases) {
        // Neither 37 nor 23 is a multiple of 8, so interlacing ends in partial blocks, and a 4-bit
        // row ends halfway through a byte.
        const Bytes bytes = writePng(37, 23, c.colourType, c.depth, c.interlaced, c.transparentEntry);
        ASSERT_FALSE(bytes.empty()) << c.name;
        expectSamePixelsAsSdlImage(bytes, c.name);
    }
}

TEST(PngDecodeTest, TheGamesOwnPicturesGiveTheSamePixelsAsSdlImageDid) {
    int checked = 0;
    const std::filesystem::path resources = std::filesystem::path(ZILVO_BINARY_DIR) / "resources";
    // A missing directory skips the test, but one that exists and holds no .png file fails it at
    // the count below.
    if (!std::filesystem::is_directory(resources)) GTEST_SKIP() << "no resources built";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resources)) {
        if (entry.path().extension() != ".png") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The parentheses around the first iterator keep this from being parsed as a function
        // declaration.
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        expectSamePixelsAsSdlImage(bytes, entry.path().string());
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// Both pictures have an intact header, so the failure has to come from the image data.
TEST(PngDecodeTest, ADamagedPngGivesNoPixelsAndOneLine) {
    const Bytes whole = writePng(64, 64, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false);
    Bytes flipped = whole;
    flipped[whole.size() / 2] ^= 0x5a;  // inside the image data: its chunk's CRC no longer matches
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {{"cut in its image data", cut(whole, whole.size() / 2)}, {"a changed byte", flipped}};
    for (const auto& c : cases) {
        LogRecorder log;
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_FALSE(Texture::decodeImage(c.bytes.data(), c.bytes.size(), "damaged", &rgba, &w, &h))
            << c.name;
        EXPECT_EQ(log.count("texture damaged: cannot decode image"), 1) << c.name;
        // Together with the count above, this means the one message was logged and nothing else.
        EXPECT_EQ(log.lines().size(), 1u) << c.name;
    }
}

// The format comes from the opening bytes and is reported even when no size can be read; then both
// sides are 0, even if only one was bad.
TEST(ImageHeaderTest, ReadsTheSizeWithinTheGivenBytesOnly) {
    const Bytes png = makePng(5, 3, kRed, kRed);
    const Bytes jpeg = makeJpeg(7, 2, kRed);
    struct Case {
        const char* name;
        Bytes bytes;
        ImageFormat format;
        int width, height;
    };
    // 0x80000000 is one more than the largest 32-bit int. The overlong segment claims 0xFFFF bytes
    // in an eight-byte buffer. In the scan case, bytes that look like a 9 x 9 frame follow the
    // scan marker, so a reader that searched on for 0xC0 would wrongly report 9 x 9.
    const Case cases[] = {
        {"png", png, ImageFormat::Png, 5, 3},
        {"jpeg", jpeg, ImageFormat::Jpeg, 7, 2},
        {"png signature only", cut(png, 8), ImageFormat::Png, 0, 0},
        {"png zero wide", pngClaiming(0, 3), ImageFormat::Png, 0, 0},
        {"png wider than an int", pngClaiming(0x80000000u, 3), ImageFormat::Png, 0, 0},
        {"jpeg start marker only", cut(jpeg, 3), ImageFormat::Jpeg, 0, 0},
        {"jpeg zero high (size given later)", jpegClaiming(7, 0), ImageFormat::Jpeg, 0, 0},
        {"jpeg segment running past the end", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0, 0},
         ImageFormat::Jpeg, 0, 0},
        {"jpeg scan before any frame", Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0, 8, 0xFF, 0xC0, 0, 11, 8, 0, 9, 0, 9},
         ImageFormat::Jpeg, 0, 0},
        {"empty", Bytes{}, ImageFormat::Unknown, 0, 0},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, ImageFormat::Unknown, 0, 0},
    };
    for (const Case& c : cases) {
        const ImageHeader header = readImageHeader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(header.format, c.format) << c.name;
        EXPECT_EQ(header.width, c.width) << c.name;
        EXPECT_EQ(header.height, c.height) << c.name;
    }
}

}  // namespace
