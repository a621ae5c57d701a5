// A simulated FT-817. It answers every command with one byte: the five-byte frequency and mode
// for a read, the transmit status (0xFF while receiving) for a status read, 0x00 for anything
// else. Frequency and mode commands go to the VFO in use; 0x81 toggles between A and B.
#pragma once

#include "sim/SplitCatSimulator.h"

namespace sim {

class Ft817Simulator : public SplitCatSimulator {
public:
    static constexpr uint8_t modeLsb = 0x00;
    static constexpr uint8_t modeUsb = 0x01;
    static constexpr uint8_t modeCw = 0x02;
    static constexpr uint8_t modeFm = 0x08;
    // The status byte while transmitting: PTT (bit 7 low) at full power.
    static constexpr uint8_t transmitStatus = 0x0F;

    explicit Ft817Simulator(Transmit transmit);

protected:
    void execute(const Frame& frame) override;
    const char* modeLabel(uint8_t mode) const override;
};

} // namespace sim
