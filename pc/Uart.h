// An 8250-family UART (a 16450: no FIFO, with the scratch register) on the I/O bus at its COM
// port's base, with its interrupt line to the controllers gated by MCR's OUT2, as on the PC.
// Its serial side is a UartLine. A character takes the time that the divisor and the framing
// give; the holding register passes a byte on to the shift register as soon as that is free.
// A line that paces itself takes each byte as it is written, and the transmitter is empty again.
#pragma once

#include "pc/EventQueue.h"
#include "pc/IoDevice.h"
#include "pc/LineSettings.h"
#include "pc/UartLine.h"
#include "pc/WireTrace.h"

#include <cstdint>

namespace pc {

class Machine;

class Uart : public IoDevice {
public:
    // Register offsets.
    static constexpr uint16_t data = 0;            // RBR on reading, THR on writing; DLL with DLAB
    static constexpr uint16_t interruptEnable = 1; // DLM with DLAB
    static constexpr uint16_t interruptId = 2;     // IIR on reading; FCR on writing
    static constexpr uint16_t lineControl = 3;
    static constexpr uint16_t modemControl = 4;
    static constexpr uint16_t lineStatus = 5;
    static constexpr uint16_t modemStatus = 6;
    static constexpr uint16_t scratch = 7;
    static constexpr uint16_t registerCount = 8;

    // IER bits.
    static constexpr uint8_t receivedDataInterrupt = 0x01;
    static constexpr uint8_t transmitterEmptyInterrupt = 0x02;
    static constexpr uint8_t lineStatusInterrupt = 0x04;
    static constexpr uint8_t modemStatusInterrupt = 0x08;
    // IIR values, highest priority first.
    static constexpr uint8_t lineStatusId = 0x06;
    static constexpr uint8_t receivedDataId = 0x04;
    static constexpr uint8_t transmitterEmptyId = 0x02;
    static constexpr uint8_t modemStatusId = 0x00;
    static constexpr uint8_t noInterruptId = 0x01;
    // LCR.
    static constexpr uint8_t divisorLatchAccess = 0x80;
    // MCR.
    static constexpr uint8_t dtr = 0x01;
    static constexpr uint8_t rts = 0x02;
    static constexpr uint8_t out1 = 0x04;
    static constexpr uint8_t out2 = 0x08;
    // LSR.
    static constexpr uint8_t dataReady = 0x01;
    static constexpr uint8_t overrunError = 0x02;
    static constexpr uint8_t parityError = 0x04;
    static constexpr uint8_t framingError = 0x08;
    static constexpr uint8_t breakInterrupt = 0x10;
    static constexpr uint8_t holdingEmpty = 0x20;
    static constexpr uint8_t transmitterEmpty = 0x40;

    // Attaches at `base` on the machine's bus and connects `line`.
    Uart(Machine& machine, uint16_t base, uint8_t irq, UartLine& line);
    ~Uart() override;
    Uart(const Uart&) = delete;
    Uart& operator=(const Uart&) = delete;

    uint8_t read(uint16_t offset) override;
    void write(uint16_t offset, uint8_t value) override;

    // The line side: a character has arrived, with any errors as LSR bits.
    void receive(uint8_t byte, uint8_t errors = 0);
    // True while the last character received has not been read.
    bool holdsUnreadByte() const { return lsr_ & dataReady; }
    // The line's modem status lines may have changed.
    void modemStatusChanged();

    const LineSettings& settings() const { return settings_; }
    uint8_t ier() const { return ier_; }
    uint8_t lcr() const { return lcr_; }
    uint8_t mcr() const { return mcr_; }
    uint16_t base() const { return base_; }
    uint8_t irq() const { return irq_; }
    // True while the UART holds its interrupt line high towards the controller.
    bool interruptLine() const { return lineHigh_; }

private:
    uint8_t identify() const;
    void updateInterrupt();
    void settingsWritten();
    void writeInterruptEnable(uint8_t value);
    void writeHoldingRegister(uint8_t value);
    void startShifting();
    void finishShifting();
    uint8_t readModemStatus();
    void trace(WireTrace::Direction direction, uint8_t byte);

    Machine& machine_;
    uint16_t base_;
    uint8_t irq_;
    UartLine& line_;

    uint8_t rbr_ = 0;
    uint8_t thr_ = 0;
    uint8_t tsr_ = 0;
    uint8_t ier_ = 0;
    uint8_t lcr_ = 0;
    uint8_t mcr_ = 0;
    uint8_t lsr_ = holdingEmpty | transmitterEmpty;
    uint8_t msrLines_ = 0;
    uint8_t msrDeltas_ = 0;
    uint8_t scr_ = 0;
    uint16_t divisor_ = 0;
    // The hidden transmit cause: set when the holding register empties (or its interrupt is
    // enabled while it is empty), cleared by reading IIR while it is the cause, or by a write.
    bool transmitPending_ = false;
    bool shifting_ = false;
    bool lineHigh_ = false;
    EventQueue::Id shiftEvent_ = 0;
    LineSettings settings_{0, 0};
};

} // namespace pc
