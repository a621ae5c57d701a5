// The data lines of a PC printer port, driven as outputs.
#pragma once

#include <cstdint>

class ParallelPort {
public:
    // Register offsets from the base.
    static constexpr uint16_t dataRegister = 0;
    static constexpr uint16_t statusRegister = 1;
    static constexpr uint16_t controlRegister = 2;

    ParallelPort() = default;
    ParallelPort(const ParallelPort&) = delete;
    ParallelPort& operator=(const ParallelPort&) = delete;

    // baseAddress 0 takes LPT lptNumber's address from the BIOS. Resets the printer side and waits
    // about a second (only where ticks advance: a driver constructor). 1, or 0 when no address is
    // known or another program holds the port (the port is forgotten then).
    uint16_t open(uint16_t lptNumber, uint16_t baseAddress);
    uint8_t readStatus() const;
    void writeData(uint8_t value);
    void setBits(uint8_t mask) { writeData(static_cast<uint8_t>(lastData | mask)); }
    void clearBits(uint8_t mask) { writeData(static_cast<uint8_t>(lastData & ~mask)); }
    // Data lines to 0 and the port forgotten.
    void close();

    uint16_t baseAddress() const { return base; }
    uint8_t data() const { return lastData; }

private:
    uint16_t base = 0;
    uint8_t lastData = 0;
};
