// A simulated FT-817. It answers every command: the five-byte frequency and mode for a read, the
// receive or transmit status byte for a status read (0xFF while receiving), two bytes of its
// memory for a memory read, one byte (0x00) for anything else. Frequency and mode commands go to
// the VFO in use; 0x81 toggles between A and B. Its memory holds what the panel shows that no
// other command reads: which VFO is in use and whether split is on.
#pragma once

#include "sim/SplitCatSimulator.h"

namespace sim {

class Ft817Simulator : public SplitCatSimulator {
public:
    static constexpr uint8_t modeLsb = 0x00;
    static constexpr uint8_t modeUsb = 0x01;
    static constexpr uint8_t modeCw = 0x02;
    static constexpr uint8_t modeFm = 0x08;
    // The status byte while transmitting: PTT (bit 7 low) at full power, bit 5 low with split.
    static constexpr uint8_t transmitStatus = 0x0F;
    static constexpr uint8_t splitOffStatus = 0x20;
    // The receive status of a quiet band: squelch closed (bit 7), S0.
    static constexpr uint8_t quietStatus = 0x80;
    // Memory addresses: bit 0 of the first is VFO B in use, bit 7 of the second split on.
    static constexpr uint16_t vfoAddress = 0x55;
    static constexpr uint16_t splitAddress = 0x7A;

    explicit Ft817Simulator(Transmit transmit);

    // The byte the radio's memory holds at `address`.
    uint8_t memory(uint16_t address) const;

protected:
    void execute(const Frame& frame) override;
    const char* modeLabel(uint8_t mode) const override;

private:
    std::string memoryReply(const Frame& frame) const;
    uint8_t transmitStatusByte() const;
};

} // namespace sim
