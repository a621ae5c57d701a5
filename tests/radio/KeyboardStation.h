// A simulated station with the PC's keyboard as the BIOS leaves it: IRQ 1 unmasked and served
// by the BIOS, and a keyboard the test types on.
#pragma once

#include "SimulatedStation.h"

#include "pc/KeyboardController.h"
#include "pc/ScanCodes.h"
#include "pc/SimulatedKeyboard.h"

#include <vector>

class KeyboardStation : public SimulatedStation {
protected:
    KeyboardStation() { machine.bus().out(0x21, 0xF8); }

    // Scan codes of the key presses the BIOS buffered since the last look.
    std::vector<uint8_t> keysTheBiosSaw() {
        std::vector<uint8_t> keys;
        for (int32_t key; (key = machine.bios().popKey()) >= 0;) {
            keys.push_back(static_cast<uint8_t>(key >> 8));
        }
        return keys;
    }

    pc::SimulatedKeyboard keyboard{machine};
};
