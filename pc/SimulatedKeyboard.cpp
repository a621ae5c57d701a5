#include "pc/SimulatedKeyboard.h"

namespace pc {

namespace {

struct ModifierKey {
    uint8_t flag;
    uint8_t scanCode;
};
constexpr ModifierKey modifierKeys[] = {
    {KeyboardController::ctrlFlag, KeyboardController::ctrlKey},
    {KeyboardController::altFlag, KeyboardController::altKey},
    {KeyboardController::leftShiftFlag, KeyboardController::leftShiftKey},
    {KeyboardController::rightShiftFlag, KeyboardController::rightShiftKey},
};

} // namespace

void SimulatedKeyboard::send(uint8_t code) {
    machine_.keyboard().receive(code);
    if (machine_.interruptsEnabled()) {
        machine_.deliverInterrupts();
    }
}

void SimulatedKeyboard::holdModifiers(uint8_t modifiers, bool release) {
    for (const ModifierKey& m : modifierKeys) {
        if (modifiers & m.flag) {
            send(release ? m.scanCode | KeyboardController::releaseBit : m.scanCode);
        }
    }
}

void SimulatedKeyboard::pressKey(bool extended, uint8_t scanCode, uint8_t modifiers) {
    holdModifiers(modifiers, false);
    for (const uint8_t code :
         {scanCode, static_cast<uint8_t>(scanCode | KeyboardController::releaseBit)}) {
        if (extended) {
            send(KeyboardController::extendedPrefix);
        }
        send(code);
    }
    holdModifiers(modifiers, true);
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
    if (locked != on) {
        press(KeyboardController::capsLockKey);
    }
}

} // namespace pc
