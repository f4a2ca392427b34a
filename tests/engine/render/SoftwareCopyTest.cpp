/*
 * Checks the engine's own blending of faded pictures against SDL's software renderer, pixel for
 * pixel. One test draws the same picture over the same noise with both and expects equal frames,
 * and another goes through requests that must be refused with the frame left as it was. The last
 * compares the row blend alone with a surface blit. The random generators have fixed seeds, so
 * each run sees the same data.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/render/SoftwareCopy.h"

namespace {

using engine::SoftwareCopy;

// Two frames of the same size, each with its own software renderer, and one picture made in both.
struct TwoFrames {
    static constexpr int kW = 640, kH = 480, kTexW = 700, kTexH = 500;
    // Members are initialised in the order they are declared, so both surfaces exist before the
    // renderers that draw into them.
    SDL_Surface* bySdl = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* byCopy = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(bySdl);
    SDL_Renderer* ours = SDL_CreateSoftwareRenderer(byCopy);
    SDL_Texture* sdlPicture = nullptr;
    SDL_Texture* ourPicture = nullptr;
    std::mt19937 random{7};

    TwoFrames() {
        std::vector<uint32_t> pixels(std::size_t(kTexW) * kTexH);
        for (uint32_t& p : pixels) p = random();
        // Alpha is the top byte. Fully clear and fully opaque pixels would be rare in plain noise,
        // so up to 2000 of each are forced in.
        for (int i = 0; i < 2000; ++i) pixels[random() % pixels.size()] &= 0x00ffffffu;  // clear
        for (int i = 0; i < 2000; ++i) pixels[random() % pixels.size()] |= 0xff000000u;  // opaque
        // The pairs carry pointers to the members, so the textures made in the loop end up in the
        // struct. A texture belongs to the renderer that made it, so each needs its own.
        for (auto [renderer, picture] : {std::pair{sdl, &sdlPicture}, std::pair{ours, &ourPicture}}) {
            *picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                         kTexW, kTexH);
            SDL_UpdateTexture(*picture, nullptr, pixels.data(), kTexW * 4);
            SDL_SetTextureBlendMode(*picture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(*picture, SDL_ScaleModeLinear);
        }
    }
    // Textures go before the renderers that own them, and the renderers before the surfaces they
    // draw into.
    ~TwoFrames() {
        SDL_DestroyTexture(sdlPicture);
        SDL_DestroyTexture(ourPicture);
        SDL_DestroyRenderer(sdl);
        SDL_DestroyRenderer(ours);
        SDL_FreeSurface(bySdl);
        SDL_FreeSurface(byCopy);
    }
    // The same noise beneath in both frames.
    void fillBoth() {
        // Indexing straight through relies on rows without padding: 640 pixels of 4 bytes, a pitch
        // of 2560.
        for (int i = 0; i < kW * kH; ++i) {
            const uint32_t v = random();
            static_cast<uint32_t*>(bySdl->pixels)[i] = v;
            static_cast<uint32_t*>(byCopy->pixels)[i] = v;
        }
    }
    // Compares whole 32-bit pixels, so a difference in the alpha byte counts too.
    long differing() const {
        long count = 0;
        for (int i = 0; i < kW * kH; ++i)
            count += static_cast<uint32_t*>(bySdl->pixels)[i] != static_cast<uint32_t*>(byCopy->pixels)[i];
        return count;
    }
};

// What SDL_RenderCopyExF draws for a fading picture, to the last bit: scaled up and down, at fractional and
// negative places, partly or wholly outside the frame, under a clip rectangle and a viewport.
TEST(SoftwareCopy, DrawsTheFadingCopiesThatSdlDrawsToTheLastBit) {
    TwoFrames frames;
    SoftwareCopy copy;
    struct Case {
        SDL_Rect source;
        SDL_FRect destination;
        Uint8 alpha;
        bool clip, viewport;
    };
    const Case cases[] = {
        {{0, 0, 640, 480}, {-46.3f, -35.7f, 732.6f, 548.2f}, 9, false, false},
        {{0, 0, 640, 480}, {-46.f, -35.f, 732.f, 548.f}, 9, false, false},
        {{100, 30, 301, 211}, {10.5f, 20.25f, 300.7f, 200.3f}, 128, false, false},
        {{5, 7, 64, 64}, {600.9f, 400.2f, 201.f, 171.f}, 1, false, false},
        {{0, 0, 700, 500}, {-3.5f, -2.5f, 639.f, 217.f}, 254, true, false},
        {{33, 44, 500, 300}, {200.f, 100.f, 250.f, 150.f}, 77, true, true},
        {{33, 44, 500, 300}, {-20.7f, -30.2f, 900.f, 700.f}, 0, true, true},
        {{10, 10, 20, 20}, {700.f, 500.f, 40.f, 40.f}, 100, false, false},  // outside the frame
    };
    const SDL_Rect clip{30, 20, 500, 400}, viewport{12, 9, 600, 450};
    for (const Case& c : cases) {
        // Fresh noise for each case, so that an earlier difference cannot carry over and a stray
        // write outside the picture shows.
        frames.fillBoth();
        for (SDL_Renderer* renderer : {frames.sdl, frames.ours}) {
            // Passing null switches the setting off again, so a case does not inherit the viewport
            // or clip of the one before.
            SDL_RenderSetViewport(renderer, c.viewport ? &viewport : nullptr);
            SDL_RenderSetClipRect(renderer, c.clip ? &clip : nullptr);
        }
        // SDL takes the fade from the texture, while the copy receives it as an argument.
        SDL_SetTextureAlphaMod(frames.sdlPicture, c.alpha);
        ASSERT_EQ(SDL_RenderCopyExF(frames.sdl, frames.sdlPicture, &c.source, &c.destination, 0, nullptr,
                                    SDL_FLIP_NONE),
                  0);
        // SDL may hold draw commands back in a batch; without the flush the surface could be
        // compared before they are carried out.
        SDL_RenderFlush(frames.sdl);
        ASSERT_TRUE(
            copy.copy(frames.ours, frames.byCopy, frames.ourPicture, c.source, c.destination, c.alpha))
            << int(c.alpha);
        // The whole frame is compared, so pixels outside the destination must be left alone as
        // well.
        EXPECT_EQ(frames.differing(), 0)
            << "alpha " << int(c.alpha) << " at " << c.destination.x << "," << c.destination.y;
    }
}

// Anything it would not draw as SDL does is left to SDL, untouched.
TEST(SoftwareCopy, RefusesWhatItDoesNotDrawExactlyAsSdl) {
    TwoFrames frames;
    SoftwareCopy copy;
    const SDL_Rect source{0, 0, 100, 100};
    // 100 source pixels drawn at 150 are scaled and at 100 are not. Apart from the one property
    // under test, each refusal below uses a request of the kind accepted above.
    const SDL_FRect scaled{10, 10, 150, 150}, unscaled{10, 10, 100, 100};
    frames.fillBoth();
    // A byte copy of the whole frame, for the comparison after all the refusals.
    const std::vector<uint8_t> before(
        static_cast<uint8_t*>(frames.byCopy->pixels),
        static_cast<uint8_t*>(frames.byCopy->pixels) + std::size_t(frames.byCopy->pitch) * frames.byCopy->h);
    EXPECT_FALSE(copy.copy(frames.ours, frames.byCopy, frames.ourPicture, source, scaled, 255)) << "opaque";
    EXPECT_FALSE(copy.copy(frames.ours, frames.byCopy, frames.ourPicture, source, unscaled, 9)) << "unscaled";
    // The source would end at column 750 of a picture 700 wide.
    EXPECT_FALSE(
        copy.copy(frames.ours, frames.byCopy, frames.ourPicture, SDL_Rect{650, 0, 100, 100}, scaled, 9))
        << "outside the picture";
    SDL_SetTextureScaleMode(frames.ourPicture, SDL_ScaleModeNearest);
    EXPECT_FALSE(copy.copy(frames.ours, frames.byCopy, frames.ourPicture, source, scaled, 9)) << "nearest";
    // Put back, so that the next refusal has a single cause.
    SDL_SetTextureScaleMode(frames.ourPicture, SDL_ScaleModeLinear);
    SDL_RenderSetScale(frames.ours, 2, 2);
    EXPECT_FALSE(copy.copy(frames.ours, frames.byCopy, frames.ourPicture, source, scaled, 9))
        << "scaled renderer";
    SDL_RenderSetScale(frames.ours, 1, 1);
    SDL_Texture* still =
        SDL_CreateTexture(frames.ours, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 100, 100);
    SDL_SetTextureBlendMode(still, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(still, SDL_ScaleModeLinear);
    EXPECT_FALSE(copy.copy(frames.ours, frames.byCopy, still, source, scaled, 9)) << "not readable";
    SDL_DestroyTexture(still);
    // One comparison at the end covers every refusal, since any write would still be there.
    EXPECT_EQ(std::memcmp(before.data(), frames.byCopy->pixels, before.size()), 0);
}

// The row blend against SDL's own blit, over every source colour and alpha, many targets and alpha mods.
TEST(SoftwareCopy, BlendsRowsWithSdlsArithmetic) {
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Surface* bySdl = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* byRow = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(source && bySdl && byRow);
    auto* s = static_cast<uint32_t*>(source->pixels);
    // The row sets the alpha and the column the colours: row 2, column 1 gives alpha 2, blue 0x5b,
    // green 254 and red 1.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c) s[a * 256 + c] = a << 24 | (c ^ 0x5a) << 16 | (255 - c) << 8 | c;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
    std::mt19937 random{11};
    long differing = 0;
    for (Uint8 alpha : {0, 1, 9, 100, 128, 200, 254}) {
        SDL_SetSurfaceAlphaMod(source, alpha);
        for (int round = 0; round < 12; ++round) {
            for (int i = 0; i < 256 * 256; ++i) {
                const uint32_t v = random();
                static_cast<uint32_t*>(bySdl->pixels)[i] = v;
                static_cast<uint32_t*>(byRow->pixels)[i] = v;
            }
            ASSERT_EQ(SDL_BlitSurface(source, nullptr, bySdl, nullptr), 0);
            // Rows are blended at widths from 256 down to 252, so lengths that are not multiples
            // of 4 are covered too.
            for (int y = 0; y < 256; ++y)
                engine::blendFadedRow(static_cast<const Uint8*>(source->pixels) + y * source->pitch,
                                      static_cast<Uint8*>(byRow->pixels) + y * byRow->pitch, 256 - y % 5,
                                      alpha);
            // SDL blended the full width, so the comparison stops where the row blend did; the
            // pixels beyond differ by design.
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256 - y % 5; ++x)
                    differing += static_cast<uint32_t*>(bySdl->pixels)[y * 256 + x] !=
                                 static_cast<uint32_t*>(byRow->pixels)[y * 256 + x];
        }
    }
    EXPECT_EQ(differing, 0);
    SDL_FreeSurface(source);
    SDL_FreeSurface(bySdl);
    SDL_FreeSurface(byRow);
}

}  // namespace
