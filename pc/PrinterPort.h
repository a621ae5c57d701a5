// A PC printer port on the I/O bus at its LPT base: the data latch, the status lines and the
// control latch. Its connector side is a PrinterLine. What the data lines are set to shows in the
// machine's wire trace.
#pragma once

#include "pc/IoDevice.h"
#include "pc/PrinterLine.h"

#include <cstdint>

namespace pc {

class Machine;

class PrinterPort : public IoDevice {
public:
    // Register offsets.
    static constexpr uint16_t data = 0;
    static constexpr uint16_t status = 1;
    static constexpr uint16_t control = 2;
    static constexpr uint16_t registerCount = 3;

    PrinterPort(Machine& machine, uint16_t base, PrinterLine& line);
    ~PrinterPort() override;
    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;

    uint8_t read(uint16_t offset) override;
    void write(uint16_t offset, uint8_t value) override;

    uint16_t base() const { return base_; }

private:
    Machine& machine_;
    uint16_t base_;
    PrinterLine& line_;
    uint8_t data_ = 0;
    uint8_t control_ = 0;
};

} // namespace pc
