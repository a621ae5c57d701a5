#include "resident/ResidentHeap.h"

namespace {

// An odd request is rounded up to even; an even one gets two bytes more. Computed in 32 bits so
// that the largest request cannot wrap to an empty block.
uint32_t blockSize(uint16_t size) {
    return (static_cast<uint32_t>(size) & ~uint32_t{1}) + 2;
}

std::size_t alignUp(std::size_t offset) {
    return (offset + ResidentHeap::blockAlignment - 1) & ~(ResidentHeap::blockAlignment - 1);
}

} // namespace

void* ResidentHeap::allocate(uint16_t size) {
    const std::size_t start = alignUp(used());
    const std::size_t capacity = static_cast<std::size_t>(limit - arena);
    const uint32_t length = blockSize(size);
    if (start > capacity || length > capacity - start) {
        return nullptr;
    }
    unsigned char* block = arena + start;
    next = block + length;
    ++liveBlocks;
    return block;
}

void ResidentHeap::release(void* block) {
    // With nothing live there is nothing to release; counting down would wrap and the arena
    // would never be reused again.
    if (block == nullptr || liveBlocks == 0) {
        return;
    }
    if (--liveBlocks == 0) {
        next = arena;
    }
}

void ResidentHeap::clear() {
    next = arena;
    liveBlocks = 0;
}
