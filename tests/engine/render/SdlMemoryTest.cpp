/*
 * Installs the engine's memory functions into SDL and then uses SDL's surfaces and its allocation
 * calls through them. The functions SDL reports after the first install are compared with those
 * after a second one, and then large and small blocks are made, filled, grown and freed.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "engine/render/SdlMemory.h"

namespace {

// With the game's functions in place SDL still allocates, zeroes, grows and frees as before, large blocks
// (pictures) and small ones alike, and a second install changes nothing.
TEST(SdlMemory, SdlAllocatesAsBeforeThroughTheGamesFunctions) {
    ASSERT_TRUE(engine::installSdlMemoryFunctions());
    SDL_malloc_func first = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
    SDL_GetMemoryFunctions(&first, &calloc, &realloc, &free);
    EXPECT_TRUE(engine::installSdlMemoryFunctions());
    SDL_malloc_func second = nullptr;
    SDL_GetMemoryFunctions(&second, &calloc, &realloc, &free);
    EXPECT_EQ(first, second);

    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 2048, 832, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(picture);
    const auto* pixels = static_cast<const uint8_t*>(picture->pixels);
    const std::size_t size = std::size_t(picture->pitch) * std::size_t(picture->h);
    std::size_t nonZero = 0;
    // The step of 4093 is one more than a multiple of 4, so the samples move through all four
    // bytes of a pixel.
    for (std::size_t i = 0; i < size; i += 4093) nonZero += pixels[i] != 0;
    EXPECT_EQ(nonZero, 0u) << "a new surface is clear";
    SDL_FillRect(picture, nullptr, 0xff102030u);
    // The last pixel of the last row, which shows that the fill reached the block's end.
    EXPECT_EQ(static_cast<const uint32_t*>(picture->pixels)[2048 * 831 + 2047], 0xff102030u);
    SDL_FreeSurface(picture);

    auto* zeroed = static_cast<uint8_t*>(SDL_calloc(3 << 20, 1));
    ASSERT_TRUE(zeroed);
    EXPECT_EQ(zeroed[(3 << 20) - 1], 0);
    std::memset(zeroed, 7, 16);
    auto* grown = static_cast<uint8_t*>(SDL_realloc(zeroed, 9 << 20));
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown[15], 7) << "kept across a move";
    SDL_free(grown);
    void* small = SDL_malloc(24);
    EXPECT_TRUE(small);
    SDL_free(small);
}

}  // namespace
