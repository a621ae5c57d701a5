// The BIOS data area at 0040:0000: the COM and LPT base-address tables, the keyboard flag byte
// and key buffer, and the timer tick count, at their PC offsets. The backend fills the tables.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

class BiosDataArea {
public:
    static constexpr uint16_t comTable = 0x00;      // four words, COM1..COM4
    static constexpr uint16_t lptTable = 0x08;      // three words, LPT1..LPT3
    static constexpr uint16_t keyboardFlags = 0x17; // shift and lock states
    static constexpr uint16_t keyHead = 0x1A;       // offset of the oldest key in the buffer
    static constexpr uint16_t keyTail = 0x1C;       // offset where the next key goes
    static constexpr uint16_t keyBufferStart = 0x1E;
    static constexpr uint16_t keyBufferEnd = 0x3E; // 16 words, one always free
    static constexpr uint16_t tickCount = 0x6C;    // dword, ticks since midnight
    static constexpr uint16_t midnightFlag = 0x70;
    static constexpr uint16_t size = 0x100;
    static constexpr uint32_t ticksPerDay = 0x1800B0;

    // The PC's usual base addresses, for a backend that fills the tables.
    static constexpr std::array<uint16_t, 4> standardComBases{0x3F8, 0x2F8, 0x3E8, 0x2E8};
    static constexpr std::array<uint16_t, 3> standardLptBases{0x378, 0x278, 0x3BC};

    uint8_t byte(uint16_t offset) const { return bytes_[offset % size]; }
    uint16_t word(uint16_t offset) const;
    uint32_t dword(uint16_t offset) const;
    void setByte(uint16_t offset, uint8_t value) { bytes_[offset % size] = value; }
    void setWord(uint16_t offset, uint16_t value);
    void setDword(uint16_t offset, uint32_t value);

    // n counts from 1, as COM1 and LPT1 do; 0 for a port that is not there.
    uint16_t comBase(int n) const { return word(static_cast<uint16_t>(comTable + 2 * (n - 1))); }
    void setComBase(int n, uint16_t base) {
        setWord(static_cast<uint16_t>(comTable + 2 * (n - 1)), base);
    }
    uint16_t lptBase(int n) const { return word(static_cast<uint16_t>(lptTable + 2 * (n - 1))); }
    void setLptBase(int n, uint16_t base) {
        setWord(static_cast<uint16_t>(lptTable + 2 * (n - 1)), base);
    }

    // The key buffer as the BIOS keeps it: a word a key (scan code high, character low). A key
    // that finds the buffer full is dropped, as the BIOS drops it (with a beep).
    void pushKey(uint16_t key);
    // The oldest key, or -1 when none is waiting.
    int32_t popKey();

    // The BIOS's count of the IRQ 0 path, wrapping at midnight as the BIOS does.
    void countTick();

private:
    static uint16_t nextKeySlot(uint16_t offset);

    std::array<uint8_t, size> bytes_{};
};

} // namespace pc
