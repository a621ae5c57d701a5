/*
 * Models the UART's registers as a few latched causes from which the interrupt line is derived.
 * Bus accesses, arriving characters, ended frames and modem line changes alter that state and then
 * call updateInterrupt, which asks identify for the top cause and drives the interrupt controller.
 * Transmitted bytes go from thr_ to tsr_ and reach the line when their frame ends, timed by the
 * event queue unless the line paces itself. A change to a cause must be followed by
 * updateInterrupt, or the line goes stale.
 */
#include "pc/Uart.h"

#include "pc/Machine.h"

namespace pc {

namespace {
constexpr uint8_t lineErrors =
    Uart::overrunError | Uart::parityError | Uart::framingError | Uart::breakInterrupt;
constexpr uint8_t ierMask = 0x0F;
// Bits outside the masks are dropped on writing: FFh written to MCR reads back as 1Fh, and to IER
// as 0Fh.
constexpr uint8_t mcrMask = 0x1F;
// MSR's lower half: which status lines changed since MSR was last read.
constexpr uint8_t deltaClearToSend = 0x01;
constexpr uint8_t deltaDataSetReady = 0x02;
constexpr uint8_t trailingEdgeRing = 0x04;
constexpr uint8_t deltaCarrierDetect = 0x08;
} // namespace

Uart::Uart(Machine& machine, uint16_t base, uint8_t irq, UartLine& line)
    : machine_(machine), base_(base), irq_(irq), line_(line) {
    line_.connect(this);
    // Starting from the line's present levels keeps the first modemStatusChanged from reporting
    // them as changes.
    msrLines_ = line_.modemStatus();
    machine_.bus().attach(base_, registerCount, *this);
}

Uart::~Uart() {
    // The event captures this UART, so it is cancelled first; a raised interrupt line is lowered
    // below because nothing else would lower it afterwards.
    machine_.events().cancel(shiftEvent_);
    machine_.bus().detach(*this);
    if (lineHigh_) {
        machine_.pics().setLine(irq_, false);
    }
    line_.connect(nullptr);
}

// The one place that decides what IIR says, by priority.
uint8_t Uart::identify() const {
    // A cause counts only while IER enables it. A masked one stays latched and appears once it is
    // enabled.
    if ((ier_ & lineStatusInterrupt) && (lsr_ & lineErrors)) {
        return lineStatusId;
    }
    if ((ier_ & receivedDataInterrupt) && (lsr_ & dataReady)) {
        return receivedDataId;
    }
    if ((ier_ & transmitterEmptyInterrupt) && transmitPending_) {
        return transmitterEmptyId;
    }
    if ((ier_ & modemStatusInterrupt) && msrDeltas_) {
        return modemStatusId;
    }
    return noInterruptId;
}

void Uart::updateInterrupt() {
    // OUT2 drives the buffer between the UART's interrupt output and the bus on the PC.
    const bool high = identify() != noInterruptId && (mcr_ & out2);
    // The controller hears only of changes. If one cause is served while another is pending, the
    // line stays high and no new edge follows, so a handler should read IIR until it gives 01h.
    if (high != lineHigh_) {
        lineHigh_ = high;
        machine_.pics().setLine(irq_, high);
    }
}

uint8_t Uart::read(uint16_t offset) {
    const bool dlab = lcr_ & divisorLatchAccess;
    uint8_t value = 0;
    switch (offset) {
    case data:
        if (dlab) {
            return static_cast<uint8_t>(divisor_);
        }
        value = rbr_;
        lsr_ &= static_cast<uint8_t>(~dataReady);
        break;
    case interruptEnable:
        return dlab ? static_cast<uint8_t>(divisor_ >> 8) : ier_;
    case interruptId:
        value = identify();
        // Only a reported transmit cause is used up. With received data also pending and enabled,
        // IIR reads 04h and the transmit cause waits for a later read.
        if (value == transmitterEmptyId) {
            transmitPending_ = false;
        }
        break;
    case lineControl:
        return lcr_;
    case modemControl:
        return mcr_;
    case lineStatus:
        value = lsr_;
        // Reading clears the error bits, so a driver must keep the value it read to examine them
        // all.
        lsr_ &= static_cast<uint8_t>(~lineErrors);
        break;
    case modemStatus:
        value = readModemStatus();
        break;
    case scratch:
        return scr_;
    default:
        return 0xFF;
    }
    updateInterrupt();
    return value;
}

void Uart::write(uint16_t offset, uint8_t value) {
    const bool dlab = lcr_ & divisorLatchAccess;
    switch (offset) {
    case data:
        if (dlab) {
            // Each half takes effect at once: going from 0060h to 0180h, low byte first, passes
            // through 0080h, and the line is told of both settings.
            divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
            settingsWritten();
        } else {
            writeHoldingRegister(value);
        }
        break;
    case interruptEnable:
        if (dlab) {
            divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | value << 8);
            settingsWritten();
        } else {
            writeInterruptEnable(value);
        }
        break;
    case interruptId:
        break; // FCR: this chip has no FIFO
    case lineControl:
        lcr_ = value;
        settingsWritten();
        break;
    case modemControl:
        // An OUT2 change reaches the interrupt line through updateInterrupt below, so setting it
        // with a cause pending raises the line at once.
        mcr_ = value & mcrMask;
        line_.setModemControl(mcr_ & dtr, mcr_ & rts);
        break;
    case scratch:
        scr_ = value;
        break;
    default:
        break; // LSR and MSR are read-only
    }
    updateInterrupt();
}

void Uart::settingsWritten() {
    const LineSettings now{divisor_, static_cast<uint8_t>(lcr_ & LineSettings::framingMask)};
    // Writes that leave divisor and framing as they were do not reach the line.
    if (!(now == settings_)) {
        settings_ = now;
        line_.setSettings(settings_);
    }
}

void Uart::writeInterruptEnable(uint8_t value) {
    const bool wasEnabled = ier_ & transmitterEmptyInterrupt;
    ier_ = value & ierMask;
    // Enabling the transmitter-empty interrupt while the holding register is empty raises it at
    // once; drivers rely on this to find their transmitter idle.
    if (!wasEnabled && (ier_ & transmitterEmptyInterrupt) && (lsr_ & holdingEmpty)) {
        transmitPending_ = true;
    }
}

void Uart::writeHoldingRegister(uint8_t value) {
    thr_ = value;
    lsr_ &= static_cast<uint8_t>(~(holdingEmpty | transmitterEmpty));
    // Filling the holding register withdraws the transmit cause; if the shift register is free,
    // startShifting raises it again within the same write.
    transmitPending_ = false;
    if (!shifting_) {
        startShifting();
    }
}

void Uart::startShifting() {
    // The holding register is free while its byte is still shifting. On a line that does not pace
    // itself, A shifts and B waits in thr_; a third write before A's frame ends replaces B.
    tsr_ = thr_;
    shifting_ = true;
    lsr_ |= holdingEmpty;
    transmitPending_ = true;
    if (line_.pacesItself()) {
        finishShifting();
        return;
    }
    shiftEvent_ = machine_.events().at(machine_.events().now() + settings_.characterTime(),
                                       [this] { finishShifting(); });
}

void Uart::finishShifting() {
    shifting_ = false;
    trace(WireTrace::Direction::sent, tsr_);
    line_.transmit(tsr_);
    // A clear holdingEmpty means that a byte was written during this frame, so it follows without
    // a gap and transmitterEmpty stays clear.
    if (!(lsr_ & holdingEmpty)) {
        startShifting();
    } else {
        lsr_ |= transmitterEmpty;
    }
    updateInterrupt();
}

void Uart::receive(uint8_t byte, uint8_t errors) {
    // The new byte replaces the unread one. With the transmitter idle and no other errors, LSR
    // then reads 63h.
    if (lsr_ & dataReady) {
        lsr_ |= overrunError;
    }
    trace(WireTrace::Direction::received, byte);
    rbr_ = byte;
    lsr_ |= dataReady | (errors & lineErrors);
    updateInterrupt();
}

void Uart::modemStatusChanged() {
    const uint8_t lines = line_.modemStatus();
    // Levels going from B0h to 90h give 20h, so MSR next reads 92h if no other change was pending.
    // Ring counts only when it drops, the other lines on either change.
    const uint8_t changed = lines ^ msrLines_;
    if (changed & UartLine::clearToSend) {
        msrDeltas_ |= deltaClearToSend;
    }
    if (changed & UartLine::dataSetReady) {
        msrDeltas_ |= deltaDataSetReady;
    }
    if ((changed & UartLine::ringIndicator) && !(lines & UartLine::ringIndicator)) {
        msrDeltas_ |= trailingEdgeRing;
    }
    if (changed & UartLine::carrierDetect) {
        msrDeltas_ |= deltaCarrierDetect;
    }
    msrLines_ = lines;
    updateInterrupt();
}

uint8_t Uart::readModemStatus() {
    const uint8_t value = msrLines_ | msrDeltas_;
    msrDeltas_ = 0;
    return value;
}

void Uart::trace(WireTrace::Direction direction, uint8_t byte) {
    // Two quiet characters end a burst.
    machine_.wireTrace().record(base_, direction, byte, 2 * settings_.characterTime());
}

} // namespace pc
