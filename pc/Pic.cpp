/*
 * Keeps the request, mask and in-service registers from which the next interrupt is chosen.
 * setLine() and pulse() latch requests, pendingLine() picks one without changing anything, and
 * acknowledge() moves it into service, where it blocks itself and lower priorities until an
 * end-of-interrupt command. Port writes set the mask, or feed an initialisation sequence while one
 * is under way.
 */
#include "pc/Pic.h"

namespace pc {

namespace {
constexpr uint8_t icw1 = 0x10;
constexpr uint8_t icw1NeedsIcw4 = 0x01;
constexpr uint8_t ocw3 = 0x08;
constexpr uint8_t eoiMask = 0xE0;

uint8_t bit(int line) {
    return static_cast<uint8_t>(1u << line);
}
// Lines in service mask themselves and every lower priority (higher number).
uint8_t blockedBy(uint8_t inService) {
    for (int line = 0; line < 8; ++line) {
        if (inService & bit(line)) {
            return static_cast<uint8_t>(0xFF << line);
        }
    }
    return 0;
}
} // namespace

void Pic::setLine(uint8_t line, bool high) {
    const uint8_t b = bit(line & 7);
    // Only a change from low to high requests: a line that stays high after its acknowledge does
    // not interrupt again until it has dropped.
    if (high && !(lines_ & b)) {
        irr_ |= b;
    }
    if (!high) {
        irr_ &= static_cast<uint8_t>(~b);
    }
    lines_ = high ? (lines_ | b) : (lines_ & ~b);
}

void Pic::pulse(uint8_t line) {
    irr_ |= bit(line & 7);
}

int Pic::pendingLine(uint8_t extraRequests) const {
    const uint8_t candidates =
        static_cast<uint8_t>((irr_ | extraRequests) & ~imr_ & ~blockedBy(isr_));
    for (int line = 0; line < 8; ++line) {
        if (candidates & bit(line)) {
            return line;
        }
    }
    return -1;
}

uint8_t Pic::acknowledge(int line) {
    irr_ &= static_cast<uint8_t>(~bit(line));
    isr_ |= bit(line);
    return static_cast<uint8_t>(vectorBase_ + line);
}

uint8_t Pic::read(uint16_t offset) {
    if (offset == dataPort) {
        return imr_;
    }
    return readsIsr_ ? isr_ : irr_;
}

void Pic::write(uint16_t offset, uint8_t value) {
    if (offset == dataPort) {
        if (initWordsLeft_ > 0) {
            initialisationWord(value);
        } else {
            imr_ = value;
        }
        return;
    }
    command(value);
}

void Pic::command(uint8_t value) {
    if (value & icw1) {
        // Initialisation clears the mask and the in-service state; ICW2 (the vector base),
        // ICW3 (cascade wiring) and optionally ICW4 follow at the data port.
        imr_ = 0;
        isr_ = 0;
        irr_ = 0;
        readsIsr_ = false;
        expectsIcw4_ = value & icw1NeedsIcw4;
        initWordsLeft_ = expectsIcw4_ ? 3 : 2;
        return;
    }
    if (value & ocw3) {
        // 0Bh contains all the bits of 0Ah, so it must be tested first; otherwise ISR reads could
        // not be selected.
        if ((value & readIsr) == readIsr) {
            readsIsr_ = true;
        } else if ((value & readIrr) == readIrr) {
            readsIsr_ = false;
        }
        return;
    }
    if ((value & eoiMask) == nonSpecificEoi) {
        isr_ &= static_cast<uint8_t>(isr_ - 1); // clears the highest-priority bit in service
    } else if ((value & eoiMask) == specificEoi) {
        isr_ &= static_cast<uint8_t>(~bit(value & 7));
    }
}

void Pic::initialisationWord(uint8_t value) {
    const uint8_t total = expectsIcw4_ ? 3 : 2;
    // Only the first word sets the base, with its low three bits left for the line number; later
    // words are just counted off.
    if (initWordsLeft_ == total) {
        vectorBase_ = static_cast<uint8_t>(value & 0xF8);
    }
    --initWordsLeft_;
}

} // namespace pc
