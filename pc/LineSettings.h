// A serial line's speed and framing as a UART is programmed: the divisor of its 1.8432 MHz
// clock (115200 bit/s at divisor 1) and the framing bits of its line control register.
#pragma once

#include "pc/EventQueue.h"

#include <cstdint>

namespace pc {

struct LineSettings {
    static constexpr uint32_t clockBaud = 115200;
    // Line control bits.
    static constexpr uint8_t wordLengthMask = 0x03;
    static constexpr uint8_t twoStopBitsFlag = 0x04;
    static constexpr uint8_t parityEnable = 0x08;
    static constexpr uint8_t evenParity = 0x10;
    static constexpr uint8_t stickParity = 0x20;
    static constexpr uint8_t framingMask = 0x3F;

    uint16_t divisor = 12; // 9600 bit/s
    uint8_t lcr = 0x03;    // 8 data bits, no parity, 1 stop bit

    // The settings for `baud` (which must divide the clock) and a line control value.
    static LineSettings of(uint32_t baud, uint8_t lcr);

    // A divisor of 0 counts as 65536, as the chip's counter does.
    uint32_t effectiveDivisor() const { return divisor ? divisor : 65536u; }
    uint32_t baud() const { return clockBaud / effectiveDivisor(); }
    int dataBits() const { return 5 + (lcr & wordLengthMask); }
    int stopBits() const { return lcr & twoStopBitsFlag ? 2 : 1; }
    bool hasParity() const { return lcr & parityEnable; }
    // Start bit, data bits, parity bit and stop bits.
    int frameBits() const { return 1 + dataBits() + (hasParity() ? 1 : 0) + stopBits(); }
    // The time one character takes on the line.
    Time characterTime() const;

    bool operator==(const LineSettings& other) const {
        return divisor == other.divisor && (lcr & framingMask) == (other.lcr & framingMask);
    }
};

// A character as a receiver with its own settings reads the frame of a sender: the same byte
// when both agree; garbage, often with framing or parity errors, when they do not.
struct ReceivedCharacter {
    uint8_t byte;
    bool framingError;
    bool parityError;
};
ReceivedCharacter receiveFrame(uint8_t byte, const LineSettings& sender,
                               const LineSettings& receiver);

} // namespace pc
