/*
 * Forwards SDL's allocation calls to the C library, then passes each new block through one helper
 * that advises the kernel on large ones; without MADV_HUGEPAGE the helper does nothing.
 */
#include "engine/render/SdlMemory.h"

#include <SDL.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace engine {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

void adviseHugePages(void* block, std::size_t size) {
#ifdef MADV_HUGEPAGE
    if (!block || size < kHugePage) return;
    // Start rounds up and end rounds down, so the advice never reaches neighbouring memory: 3 MB
    // starting at 1 MB gives 2 to 4 MB, while 2 MB starting there gives an empty range.
    const std::uintptr_t begin = (std::uintptr_t(block) + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    const std::uintptr_t end = (std::uintptr_t(block) + size) & ~std::uintptr_t(kHugePage - 1);
    // The result is ignored because this is only a hint; on failure the block works with ordinary
    // pages.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

void* sdlMalloc(std::size_t size) {
    void* block = std::malloc(size);
    adviseHugePages(block, size);
    return block;
}

void* sdlCalloc(std::size_t count, std::size_t size) {
    void* block = std::calloc(count, size);
    // calloc's check has passed: the product does not overflow.
    if (block) adviseHugePages(block, count * size);
    return block;
}

void* sdlRealloc(void* old, std::size_t size) {
    void* block = std::realloc(old, size);
    adviseHugePages(block, size);
    return block;
}

void sdlFree(void* block) {
    std::free(block);
}

}  // namespace

bool installSdlMemoryFunctions() {
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
    SDL_GetMemoryFunctions(&malloc, &calloc, &realloc, &free);
    // The four are installed together, so malloc alone identifies the set.
    if (malloc == sdlMalloc) return true;
    return SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree) == 0;
}

}  // namespace engine
