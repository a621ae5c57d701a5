/*
 * Delivers scan codes one at a time. receive queues a code, latchNext moves the oldest into the
 * output buffer and raises IRQ 1, and setting the acknowledge bit of port 61h frees the buffer and
 * drops the line. The next code follows only when that bit is cleared again, so a service must set
 * it and then clear it, as biosService does.
 */
#include "pc/KeyboardController.h"

#include "pc/Machine.h"

namespace pc {

namespace {

// The flag bit a shift key holds down, 0 for any other key.
uint8_t shiftFlagOf(uint8_t key) {
    switch (key) {
    case KeyboardController::rightShiftKey:
        return KeyboardController::rightShiftFlag;
    case KeyboardController::leftShiftKey:
        return KeyboardController::leftShiftFlag;
    case KeyboardController::ctrlKey:
        return KeyboardController::ctrlFlag;
    case KeyboardController::altKey:
        return KeyboardController::altFlag;
    default:
        return 0;
    }
}

// What the BIOS makes of one scan code: the flags follow the shift keys, Caps Lock toggles on
// its press, and any other press goes into the key buffer.
void biosKeyboardStep(BiosDataArea& bios, uint8_t code) {
    if (code == KeyboardController::extendedPrefix) {
        return;
    }
    // The low seven bits name the key, so 9Dh is the release of key 1Dh.
    const uint8_t key = code & static_cast<uint8_t>(~KeyboardController::releaseBit);
    const bool released = code & KeyboardController::releaseBit;
    uint8_t flags = bios.byte(BiosDataArea::keyboardFlags);
    if (const uint8_t shift = shiftFlagOf(key)) {
        // With flags 05h, releasing Ctrl (04h) leaves 01h.
        flags = released ? flags & static_cast<uint8_t>(~shift) : flags | shift;
    } else if (key == KeyboardController::capsLockKey) {
        if (!released) {
            flags ^= KeyboardController::capsLockFlag;
        }
    } else if (!released) {
        // The scan code goes in the high byte with a zero low byte: key 1Eh is stored as 1E00h.
        bios.pushKey(static_cast<uint16_t>(key << 8));
    }
    bios.setByte(BiosDataArea::keyboardFlags, flags);
}

} // namespace

KeyboardController::KeyboardController(IoBus& bus, InterruptControllers& pics, BiosDataArea& bios)
    : bus_(bus), pics_(pics), bios_(bios) {
    bus_.attach(basePort, portCount, *this);
}

KeyboardController::~KeyboardController() {
    bus_.detach(*this);
}

uint8_t KeyboardController::read(uint16_t offset) {
    return offset == data ? output_ : portB_;
}

void KeyboardController::write(uint16_t offset, uint8_t value) {
    if (offset != portB) {
        return;
    }
    const bool wasAcknowledging = portB_ & acknowledgeBit;
    portB_ = value;
    if (value & acknowledgeBit) {
        // The code is taken: the buffer is free and the request drops.
        if (full_) {
            full_ = false;
            pics_.setLine(irq, false);
        }
    } else if (wasAcknowledging) {
        // Latching waits for the bit to fall, after the line has dropped, so each code raises IRQ
        // 1 afresh.
        latchNext();
    }
}

void KeyboardController::receive(uint8_t scanCode) {
    if (queue_.size() >= queueLimit) {
        return;
    }
    queue_.push_back(scanCode);
    // While the acknowledge bit is set the code stays queued, and the write that clears the bit
    // latches it.
    if (!(portB_ & acknowledgeBit)) {
        latchNext();
    }
}

void KeyboardController::latchNext() {
    // A code not yet acknowledged must not be overwritten.
    if (full_ || queue_.empty()) {
        return;
    }
    output_ = queue_.front();
    queue_.pop_front();
    full_ = true;
    pics_.setLine(irq, true);
}

void KeyboardController::setCapsLock(bool on) {
    const uint8_t flags = bios_.byte(BiosDataArea::keyboardFlags);
    bios_.setByte(BiosDataArea::keyboardFlags,
                  on ? flags | capsLockFlag : flags & static_cast<uint8_t>(~capsLockFlag));
}

// Static, so it reaches the hardware through the current machine's ports. The code is read before
// the acknowledge, because clearing the bit may put the next code in the output buffer.
void KeyboardController::biosService(Registers&, std::span<const uint8_t>) {
    Machine& m = machine();
    biosKeyboardStep(m.bios(), m.bus().in(basePort + data));
    const uint8_t b = m.bus().in(basePort + portB);
    m.bus().out(basePort + portB, static_cast<uint8_t>(b | acknowledgeBit));
    m.bus().out(basePort + portB, b);
    // Ending the interrupt comes last, after the next code may already have raised the line again.
    m.bus().out(InterruptControllers::masterBase, Pic::nonSpecificEoi);
}

} // namespace pc
