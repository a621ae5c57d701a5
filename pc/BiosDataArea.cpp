/*
 * Keeps multi-byte values low byte first in a byte array, and runs the key ring and tick counter
 * on top of them. Head and tail are stored in the area itself, so both key methods check them
 * before use.
 */
#include "pc/BiosDataArea.h"

namespace pc {

uint16_t BiosDataArea::word(uint16_t offset) const {
    return static_cast<uint16_t>(byte(offset) | byte(static_cast<uint16_t>(offset + 1)) << 8);
}

uint32_t BiosDataArea::dword(uint16_t offset) const {
    return word(offset) | static_cast<uint32_t>(word(static_cast<uint16_t>(offset + 2))) << 16;
}

void BiosDataArea::setWord(uint16_t offset, uint16_t value) {
    setByte(offset, static_cast<uint8_t>(value));
    setByte(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void BiosDataArea::setDword(uint16_t offset, uint32_t value) {
    setWord(offset, static_cast<uint16_t>(value));
    setWord(static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(value >> 16));
}

uint16_t BiosDataArea::nextKeySlot(uint16_t offset) {
    const uint16_t next = static_cast<uint16_t>(offset + 2);
    // From 3Ch the next slot is 1Eh again.
    return next >= keyBufferEnd ? keyBufferStart : next;
}

void BiosDataArea::pushKey(uint16_t key) {
    // A zeroed area (before the BIOS set the buffer up) counts as an empty buffer.
    if (word(keyTail) < keyBufferStart || word(keyTail) >= keyBufferEnd) {
        setWord(keyHead, keyBufferStart);
        setWord(keyTail, keyBufferStart);
    }
    const uint16_t tail = word(keyTail);
    // Equal head and tail mean empty, so a push that would make them meet is refused; the ring
    // holds 15 keys.
    if (nextKeySlot(tail) == word(keyHead)) {
        return;
    }
    setWord(tail, key);
    setWord(keyTail, nextKeySlot(tail));
}

int32_t BiosDataArea::popKey() {
    const uint16_t head = word(keyHead);
    if (head == word(keyTail) || head < keyBufferStart || head >= keyBufferEnd) {
        // -1 lies outside the 0 to FFFFh a key can take.
        return -1;
    }
    setWord(keyHead, nextKeySlot(head));
    return word(head);
}

void BiosDataArea::countTick() {
    uint32_t ticks = dword(tickCount) + 1;
    if (ticks >= ticksPerDay) {
        ticks = 0;
        // The flag is set, not counted: a second midnight leaves it at 1.
        setByte(midnightFlag, 1);
    }
    setDword(tickCount, ticks);
}

} // namespace pc
