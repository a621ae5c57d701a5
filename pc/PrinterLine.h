// The far side of a printer port's connector: a host parallel port, or a simulated device. The
// port hands it every write of the data and control registers and reads its status lines.
#pragma once

#include <cstdint>

namespace pc {

class PrinterLine {
public:
    // Status register as a port with nothing attached reads it: not busy, selected, no error.
    static constexpr uint8_t idleStatus = 0xDF;

    virtual ~PrinterLine() = default;
    virtual void writeData(uint8_t value) = 0;
    virtual void writeControl(uint8_t value) = 0;
    virtual uint8_t readStatus() = 0;
};

} // namespace pc
