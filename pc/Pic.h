// One 8259 programmable interrupt controller in the PC's fixed-priority, fully nested mode:
// request, mask and in-service registers, non-specific and specific end-of-interrupt, and the
// register reads that software uses (IRR or ISR at the command port, IMR at the data port).
#pragma once

#include "pc/IoDevice.h"

#include <cstdint>

namespace pc {

class Pic : public IoDevice {
public:
    // Port offsets from the controller's base (20h master, A0h slave).
    static constexpr uint16_t commandPort = 0;
    static constexpr uint16_t dataPort = 1;
    // Command bytes.
    static constexpr uint8_t nonSpecificEoi = 0x20;
    static constexpr uint8_t specificEoi = 0x60;
    static constexpr uint8_t readIrr = 0x0A;
    static constexpr uint8_t readIsr = 0x0B;

    explicit Pic(uint8_t vectorBase) : vectorBase_(vectorBase) {}

    // A level-driven line (a UART's): the rising edge requests, and a line that drops before the
    // request is acknowledged withdraws it.
    void setLine(uint8_t line, bool high);
    // An edge with no level to hold (the timer): latched until acknowledged.
    void pulse(uint8_t line);

    // The line that would interrupt now: requested (in `irr` or `extraRequests`), unmasked, and
    // of higher priority than everything in service; -1 when none.
    int pendingLine(uint8_t extraRequests = 0) const;
    // The CPU's acknowledge of `line`: in service from now until its end-of-interrupt.
    uint8_t acknowledge(int line);

    uint8_t irr() const { return irr_; }
    uint8_t imr() const { return imr_; }
    uint8_t isr() const { return isr_; }

    uint8_t read(uint16_t offset) override;
    void write(uint16_t offset, uint8_t value) override;

private:
    void command(uint8_t value);
    void initialisationWord(uint8_t value);

    uint8_t vectorBase_;
    uint8_t irr_ = 0;
    uint8_t imr_ = 0;
    uint8_t isr_ = 0;
    uint8_t lines_ = 0;
    bool readsIsr_ = false;
    // Initialisation words still expected at the data port after ICW1 (ICW2, ICW3, ICW4).
    uint8_t initWordsLeft_ = 0;
    bool expectsIcw4_ = false;
};

} // namespace pc
