// Screenshots' PNG files: read back by libpng (which checks every chunk's CRC and the zlib stream's check
// sum) to the frame's colours, whatever the number of strips.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/nodes/Texture.h"
#include "engine/render/PngWriter.h"

namespace {

using namespace engine;

// ARGB words with colour that changes across rows and columns (so each strip deflates differently) and
// alpha that must not reach the file.
std::vector<uint32_t> frame(int w, int h, int pitchWords) {
    std::vector<uint32_t> pixels(std::size_t(pitchWords) * std::size_t(h), 0xdeadbeef);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[std::size_t(y) * std::size_t(pitchWords) + std::size_t(x)] =
                (uint32_t(x * 7 + y) & 0x7f) << 24 | uint32_t((x * 3) & 0xff) << 16 |
                uint32_t((y * 5) & 0xff) << 8 | uint32_t((x ^ y) & 0xff);
    return pixels;
}

TEST(PngWriter, FilesReadBackToTheFramesColoursWithAnyNumberOfStrips) {
    struct Case {
        int w, h, pitchWords, threads;
    };
    const Case cases[] = {{640, 480, 640, 1}, {640, 480, 650, 3},
                          {333, 97, 340, 4},  {5, 2, 5, 4},  // more strips asked than rows
                          {1, 1, 1, 0},       {1024, 800, 1024, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " strips " +
                     std::to_string(c.threads));
        const std::vector<uint32_t> pixels = frame(c.w, c.h, c.pitchWords);
        std::string png, error;
        ASSERT_TRUE(encodeOpaquePng(reinterpret_cast<const uint8_t*>(pixels.data()), c.pitchWords * 4, c.w,
                                    c.h, &png, &error, c.threads))
            << error;
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(Texture::decodeImage(reinterpret_cast<const unsigned char*>(png.data()), png.size(),
                                         "shot", &rgba, &w, &h));
        ASSERT_EQ(w, c.w);
        ASSERT_EQ(h, c.h);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t argb = pixels[std::size_t(y) * std::size_t(c.pitchWords) + std::size_t(x)];
                const uint8_t* p = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
                wrong += p[0] != uint8_t(argb >> 16) || p[1] != uint8_t(argb >> 8) || p[2] != uint8_t(argb) ||
                         p[3] != 255;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PngWriter, RefusesAFrameWithoutPixels) {
    const uint32_t pixel = 0;
    std::string png, error;
    EXPECT_FALSE(encodeOpaquePng(reinterpret_cast<const uint8_t*>(&pixel), 4, 0, 1, &png, &error));
    EXPECT_FALSE(encodeOpaquePng(reinterpret_cast<const uint8_t*>(&pixel), 2, 1, 1, &png, &error))
        << "a pitch shorter than a row";
    EXPECT_FALSE(encodeOpaquePng(nullptr, 4, 1, 1, &png, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
