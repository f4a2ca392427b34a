// Storage for the objects a frame walks: actions and nodes come from 64-byte aligned blocks of a few size
// classes (64 to 512 bytes), carved from large chunks in order.
//
// Why: the action manager steps every running action each frame, and each step touches the action, the
// actions it composes and the node it moves. From the general heap those objects sit wherever a block
// was free, often across two cache lines each; here objects made one after another sit one after another,
// each starting on a line, so a frame reads memory in order and the hardware can fetch ahead.
//
// What it does not do: give memory back. Freed blocks go to their class's free list and are reused by
// the next object of that class; the pool keeps the chunks for the life of the process. Larger objects
// go to the general heap. Safe to call from any thread (a mutex: allocation is never on a per-frame path).
// Under AddressSanitizer every block comes from the general heap, so use-after-free is still caught.
#pragma once

#include <cstddef>

namespace engine {

namespace block_pool {

// A block of at least size bytes, aligned to 64. Never null (throws std::bad_alloc like operator new).
void* allocate(std::size_t size);
// Gives back a block from allocate(size), with the same size.
void release(void* block, std::size_t size) noexcept;

}  // namespace block_pool

}  // namespace engine
