// A simulated device wired to COM n of a simulated machine: a UART at the port's usual base and
// line, listed in the BIOS table, and a simulated line from it to the device.
#pragma once

#include "pc/LineSettings.h"
#include "pc/Machine.h"
#include "pc/SimulatedLine.h"
#include "pc/Uart.h"

#include <cstdint>

namespace sim {

class SerialConnection {
public:
    // The PC's wiring: COM1 and COM3 on IRQ 4, COM2 and COM4 on IRQ 3.
    static uint8_t irqOf(int comNumber) { return comNumber % 2 == 1 ? 4 : 3; }

    SerialConnection(pc::Machine& machine, int comNumber, const pc::LineSettings& device,
                     pc::SimulatedLine::Deliver toDevice);
    ~SerialConnection();
    SerialConnection(const SerialConnection&) = delete;
    SerialConnection& operator=(const SerialConnection&) = delete;

    pc::SimulatedLine& line() { return line_; }
    pc::Uart& uart() { return uart_; }

private:
    pc::Machine& machine_;
    int comNumber_;
    pc::SimulatedLine line_;
    pc::Uart uart_;
};

} // namespace sim
