// A keyboard typed on by a test: each press reaches the keyboard controller as a real keyboard
// sends it (modifier presses, the key's press and release, the modifiers' releases), and is
// delivered at once when interrupts are enabled, as if typed while the program runs.
#pragma once

#include "pc/Machine.h"

#include <cstdint>

namespace pc {

class SimulatedKeyboard {
public:
    // Modifiers held during a press, as the flag byte's bits.
    static constexpr uint8_t rightShift = KeyboardController::rightShiftFlag;
    static constexpr uint8_t leftShift = KeyboardController::leftShiftFlag;
    static constexpr uint8_t ctrl = KeyboardController::ctrlFlag;
    static constexpr uint8_t alt = KeyboardController::altFlag;

    explicit SimulatedKeyboard(Machine& machine) : machine_(machine) {}

    void press(uint8_t scanCode, uint8_t modifiers = 0);
    // A key of the cursor block: its codes come after the E0h prefix.
    void pressExtended(uint8_t scanCode, uint8_t modifiers = 0);
    // Presses Caps Lock when the BIOS's lock state differs from `on`.
    void setCapsLock(bool on);
    // One code as the keyboard sends it.
    void send(uint8_t code);

private:
    void pressKey(bool extended, uint8_t scanCode, uint8_t modifiers);

    Machine& machine_;
};

} // namespace pc
