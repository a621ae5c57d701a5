// The fixed arena that every object of a selection comes from. The resident tuner cannot ask DOS
// for memory once resident, so a selection bump-allocates here and a halt empties it as a whole.
#pragma once

#include <cstddef>
#include <cstdint>

class ResidentHeap {
public:
    static constexpr std::size_t arenaSize = 4100;
    // Every block starts on this boundary, so any object may be placed in it.
    static constexpr std::size_t blockAlignment = alignof(std::max_align_t);

    // Constant: the resident program's heap is ready before any constructor of another file runs
    // and after every destructor, whatever order they run in.
    constexpr ResidentHeap() : next(arena), limit(arena + arenaSize), liveBlocks(0) {}
    ResidentHeap(const ResidentHeap&) = delete;
    ResidentHeap& operator=(const ResidentHeap&) = delete;

    // A block of at least `size` bytes, or null when the arena cannot hold it.
    void* allocate(uint16_t size);
    // Null is ignored. The arena starts again from the beginning once no block is live.
    void release(void* block);
    // Forgets every block: for the resident program's reset between tests.
    void clear();

    uint16_t liveCount() const { return liveBlocks; }
    // Bytes from the arena's start to the first free byte.
    std::size_t used() const { return static_cast<std::size_t>(next - arena); }

private:
    alignas(blockAlignment) unsigned char arena[arenaSize]{};
    unsigned char* next;
    unsigned char* limit;
    uint16_t liveBlocks;
};
