/*
 * Routes creation and deletion to the shared resident heap, refusing a size its 16-bit request
 * cannot carry.
 */
#include "resident/ResidentObject.h"

#include "resident/Runtime.h"

#include <cstdint>

void* ResidentObject::operator new(std::size_t size) noexcept {
    if (size > UINT16_MAX) {
        return nullptr;
    }
    return resident::heap.allocate(static_cast<uint16_t>(size));
}

void ResidentObject::operator delete(void* block) noexcept {
    resident::heap.release(block);
}
