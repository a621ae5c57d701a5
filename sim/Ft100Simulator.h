// A simulated FT-100. It answers only its three reads: the 9-byte short status, whose first byte
// is 0x38 while the radio transmits, the 32-byte status record of the VFO it works on (its band
// number, the frequency as a count of 1.25 Hz, most significant byte first, and the mode byte),
// and the 8-byte flags (split, transmitting, the VFO in use). Commands carry a single parameter in
// P4; the frequency field is least significant byte first.
#pragma once

#include "sim/SplitCatSimulator.h"

#include <cstdint>

namespace sim {

class Ft100Simulator : public SplitCatSimulator {
public:
    static constexpr uint8_t modeLsb = 0x00;
    static constexpr uint8_t modeUsb = 0x01;
    static constexpr uint8_t modeCw = 0x02;
    static constexpr uint8_t modeFm = 0x06;
    static constexpr uint8_t transmitStatus = 0x38;
    static constexpr std::size_t statusLength = 9;
    static constexpr std::size_t recordLength = 32;
    static constexpr std::size_t flagsLength = 8;

    explicit Ft100Simulator(Transmit transmit);

    // The radio's band number of a frequency: 160 m is 0, ... 2 m 10, 70 cm 11.
    static uint8_t bandOf(uint32_t hz);

protected:
    void execute(const Frame& frame) override;
    const char* modeLabel(uint8_t mode) const override;

private:
    std::string statusRecord();
    std::string flags();
};

} // namespace sim
