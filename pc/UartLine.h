// The far side of a UART's serial line: a host tty, or a simulated device. The UART hands it
// each character as the character's frame ends, tells it the speed and framing and the modem
// control lines, and reads its modem status lines. The line hands received characters to the
// UART it is connected to.
#pragma once

#include "pc/LineSettings.h"

#include <cstdint>

namespace pc {

class Uart;

class UartLine {
public:
    // Modem status lines, as the upper half of the UART's MSR.
    static constexpr uint8_t clearToSend = 0x10;
    static constexpr uint8_t dataSetReady = 0x20;
    static constexpr uint8_t ringIndicator = 0x40;
    static constexpr uint8_t carrierDetect = 0x80;

    virtual ~UartLine() = default;

    void connect(Uart* uart) { uart_ = uart; }

    virtual void transmit(uint8_t byte) = 0;
    virtual void setSettings(const LineSettings& settings) = 0;
    virtual void setModemControl(bool dtr, bool rts) = 0;
    virtual uint8_t modemStatus() const = 0;
    // A line that puts characters on the wire at the baud rate itself (a tty, whose driver queues
    // and sends them): the UART hands each one on at once and its shift register takes no time.
    virtual bool pacesItself() const { return false; }

protected:
    Uart* uart() const { return uart_; }

private:
    Uart* uart_ = nullptr;
};

} // namespace pc
