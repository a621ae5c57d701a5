/*
 * Builds the bytes for one typed key by walking the modifier table before and after the key's own
 * press and release.
 */
#include "pc/KeyPress.h"

#include "pc/KeyboardController.h"

namespace pc {

namespace {

struct ModifierKey {
    uint8_t flag;
    uint8_t scanCode;
};
// The table order is the sending order for presses and releases alike; releases are not reversed.
constexpr ModifierKey modifierKeys[] = {
    {KeyboardController::ctrlFlag, KeyboardController::ctrlKey},
    {KeyboardController::altFlag, KeyboardController::altKey},
    {KeyboardController::leftShiftFlag, KeyboardController::leftShiftKey},
    {KeyboardController::rightShiftFlag, KeyboardController::rightShiftKey},
};

// The release argument is 0 for presses or the release bit, which is merged into each code.
void addModifiers(std::vector<uint8_t>& codes, uint8_t modifiers, uint8_t release) {
    for (const ModifierKey& m : modifierKeys) {
        if (modifiers & m.flag) {
            codes.push_back(static_cast<uint8_t>(m.scanCode | release));
        }
    }
}

} // namespace

std::vector<uint8_t> keyPressCodes(uint8_t scanCode, bool extended, uint8_t modifiers) {
    std::vector<uint8_t> codes;
    addModifiers(codes, modifiers, 0);
    // Key 1Eh with Ctrl gives 1D 1E 9E 9D; extended key 48h alone gives E0 48 E0 C8.
    for (const uint8_t release : {uint8_t{0}, KeyboardController::releaseBit}) {
        if (extended) {
            codes.push_back(KeyboardController::extendedPrefix);
        }
        codes.push_back(static_cast<uint8_t>(scanCode | release));
    }
    addModifiers(codes, modifiers, KeyboardController::releaseBit);
    return codes;
}

} // namespace pc
