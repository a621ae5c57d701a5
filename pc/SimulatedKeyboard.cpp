/*
 * Turns each key press into its scan codes and feeds them singly to the keyboard controller,
 * offering interrupts after each so that an enabled handler runs before the next code arrives.
 */
#include "pc/SimulatedKeyboard.h"

#include "pc/KeyPress.h"

namespace pc {

void SimulatedKeyboard::send(uint8_t code) {
    machine_.keyboard().receive(code);
    if (machine_.interruptsEnabled()) {
        machine_.deliverInterrupts();
    }
}

void SimulatedKeyboard::pressKey(bool extended, uint8_t scanCode, uint8_t modifiers) {
    for (const uint8_t code : keyPressCodes(scanCode, extended, modifiers)) {
        send(code);
    }
}

void SimulatedKeyboard::press(uint8_t scanCode, uint8_t modifiers) {
    pressKey(false, scanCode, modifiers);
}

void SimulatedKeyboard::pressExtended(uint8_t scanCode, uint8_t modifiers) {
    pressKey(true, scanCode, modifiers);
}

void SimulatedKeyboard::setCapsLock(bool on) {
    const bool locked =
        machine_.bios().byte(BiosDataArea::keyboardFlags) & KeyboardController::capsLockFlag;
    // The key toggles the lock, so it is pressed only on a difference; pressing it regardless
    // would undo a lock already as wanted.
    if (locked != on) {
        press(KeyboardController::capsLockKey);
    }
}

} // namespace pc
