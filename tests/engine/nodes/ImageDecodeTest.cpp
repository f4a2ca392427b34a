// The decoder reads a picture's size from its header and refuses one too large for a texture before it
// decodes a single pixel, from memory and from file alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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

const Color4B kRed(255, 0, 0, 255);

uint32_t crc32(const unsigned char* p, std::size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(Bytes& bytes, std::size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = (unsigned char)(value >> (8 * (size - 1 - i)));
}

// A real PNG whose IHDR claims another size, with the chunk's CRC made right again: to any decoder it is a
// well-formed header.
Bytes pngClaiming(uint32_t width, uint32_t height) {
    Bytes png = makePng(4, 4, kRed, kRed);
    putBigEndian(png, 16, width, 4);
    putBigEndian(png, 20, height, 4);
    putBigEndian(png, 29, crc32(&png[12], 17), 4);  // over "IHDR" and its 13 bytes of data
    return png;
}

// A real JPEG whose start-of-frame claims another size.
Bytes jpegClaiming(unsigned width, unsigned height) {
    Bytes jpeg = makeJpeg(8, 8, kRed);
    for (std::size_t at = 2; at + 9 < jpeg.size();) {
        const unsigned marker = jpeg[at + 1];
        if (marker == 0xC0 || marker == 0xC2) {
            putBigEndian(jpeg, at + 5, height, 2);
            putBigEndian(jpeg, at + 7, width, 2);
            return jpeg;
        }
        at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    ADD_FAILURE() << "no start-of-frame in the JPEG";
    return jpeg;
}

Bytes cut(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

class ImageDecodeTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = makeResourceDir("decode"); }
    void TearDown() override {
        Texture::setMaxImageSize(4096);
        TextureCache::shared().removeAll();
        removeResourceDir(dir_);
    }
    std::string dir_;
};

TEST_F(ImageDecodeTest, SizeIsCheckedFromTheHeaderBeforeDecoding) {
    struct Case {
        const char* name;
        std::function<Bytes()> bytes;
        int maxSize;
        int width, height;  // 0: refused
        const char* logged;
    };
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
            TextureCache::shared().removeAll();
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

TEST(ImageHeaderTest, ReadsTheSizeWithinTheGivenBytesOnly) {
    const Bytes png = makePng(5, 3, kRed, kRed);
    const Bytes jpeg = makeJpeg(7, 2, kRed);
    struct Case {
        const char* name;
        Bytes bytes;
        ImageFormat format;
        int width, height;
    };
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
