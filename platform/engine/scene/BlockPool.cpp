#include "engine/scene/BlockPool.h"

#include <mutex>
#include <new>

namespace engine {
namespace block_pool {

namespace {

constexpr std::size_t kLine = 64;
constexpr std::size_t kClasses = 8;  // 64, 128, ... 512 bytes
constexpr std::size_t kChunkBytes = 64 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* freeList = nullptr;
    char* bump = nullptr;  // the unused rest of the newest chunk
    char* bumpEnd = nullptr;
};

struct Pool {
    std::mutex mutex;
    SizeClass classes[kClasses];
};

Pool& pool() {
    // Never destroyed: objects may be released from static destructors at exit.
    static Pool* instance = new Pool();
    return *instance;
}

// 0 for 1..64 bytes, 1 for 65..128, ...; kClasses when too large for the pool.
std::size_t classOf(std::size_t size) {
    std::size_t index = size == 0 ? 0 : (size - 1) / kLine;
    return index < kClasses ? index : kClasses;
}

}  // namespace

void* allocate(std::size_t size) {
    const std::size_t index = classOf(size);
    if (!kPooled || index == kClasses) return ::operator new(size, std::align_val_t(kLine));
    const std::size_t blockBytes = (index + 1) * kLine;
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    SizeClass& c = p.classes[index];
    if (FreeBlock* block = c.freeList) {
        c.freeList = block->next;
        return block;
    }
    if (c.bump == nullptr || std::size_t(c.bumpEnd - c.bump) < blockBytes) {
        // The chunk is kept for the life of the process (its blocks cycle through the free list).
        c.bump = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t(kLine)));
        c.bumpEnd = c.bump + kChunkBytes;
    }
    void* block = c.bump;
    c.bump += blockBytes;
    return block;
}

void release(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t index = classOf(size);
    if (!kPooled || index == kClasses) {
        ::operator delete(block, std::align_val_t(kLine));
        return;
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    SizeClass& c = p.classes[index];
    auto* free = static_cast<FreeBlock*>(block);
    free->next = c.freeList;
    c.freeList = free;
}

}  // namespace block_pool
}  // namespace engine
