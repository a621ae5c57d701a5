// The keyboard side of the PC: the controller's output buffer at port 60h, the acknowledge bit
// of port 61h and IRQ 1, with the BIOS's keyboard service on vector 09h that keeps the shift and
// lock flags at 0040:0017 and the BIOS's key buffer. Scan codes (set 1) come from a backend:
// an evdev device or quintkeys on the host, injected presses in the simulation.
#pragma once

#include "pc/BiosDataArea.h"
#include "pc/InterruptControllers.h"
#include "pc/IoBus.h"
#include "pc/IoDevice.h"
#include "pc/Registers.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

namespace pc {

class KeyboardController : public IoDevice {
public:
    static constexpr uint16_t basePort = 0x60;
    static constexpr uint16_t portCount = 2;
    static constexpr uint16_t data = 0;  // 60h: the scan code in the output buffer
    static constexpr uint16_t portB = 1; // 61h: bit 7 acknowledges the scan code
    static constexpr uint8_t acknowledgeBit = 0x80;
    static constexpr uint8_t irq = 1;
    static constexpr uint8_t biosVector = 0x09;
    // Codes waiting behind the output buffer; a keyboard that sends more loses the newest.
    static constexpr std::size_t queueLimit = 1024;

    // Flag byte bits.
    static constexpr uint8_t rightShiftFlag = 0x01;
    static constexpr uint8_t leftShiftFlag = 0x02;
    static constexpr uint8_t ctrlFlag = 0x04;
    static constexpr uint8_t altFlag = 0x08;
    static constexpr uint8_t capsLockFlag = 0x40;

    // Scan codes of the keys the BIOS keeps flags for; a release is the code with bit 7 set.
    static constexpr uint8_t rightShiftKey = 0x36;
    static constexpr uint8_t leftShiftKey = 0x2A;
    static constexpr uint8_t ctrlKey = 0x1D;
    static constexpr uint8_t altKey = 0x38;
    static constexpr uint8_t capsLockKey = 0x3A;
    static constexpr uint8_t releaseBit = 0x80;
    static constexpr uint8_t extendedPrefix = 0xE0;

    KeyboardController(IoBus& bus, InterruptControllers& pics, BiosDataArea& bios);
    ~KeyboardController() override;
    KeyboardController(const KeyboardController&) = delete;
    KeyboardController& operator=(const KeyboardController&) = delete;

    uint8_t read(uint16_t offset) override;
    void write(uint16_t offset, uint8_t value) override;

    // The keyboard sends a scan code: it waits until the output buffer is free.
    void receive(uint8_t scanCode);
    // Caps Lock as a host keeps it (a keyboard's LED): the BIOS flag follows.
    void setCapsLock(bool on);
    std::size_t waiting() const { return queue_.size() + (full_ ? 1 : 0); }

    // The BIOS's IRQ 1 service: reads the code, keeps the flags, buffers a key press,
    // acknowledges and ends the interrupt.
    static void biosService(Registers& regs, std::span<const uint8_t> data);

private:
    void latchNext();

    IoBus& bus_;
    InterruptControllers& pics_;
    BiosDataArea& bios_;
    std::deque<uint8_t> queue_;
    uint8_t output_ = 0;
    bool full_ = false;
    uint8_t portB_ = 0;
};

} // namespace pc
