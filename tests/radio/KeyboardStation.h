// A simulated station with the PC's keyboard as the BIOS leaves it: IRQ 1 unmasked and served
// by the BIOS, and a keyboard the test types on.
#pragma once

#include "SimulatedStation.h"

#include "pc/KeyboardController.h"
#include "pc/ScanCodes.h"
#include "pc/SimulatedKeyboard.h"
#include "radio/RadioFactory.h"

#include <memory>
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

// The same with a driver under test, polled once a tick as the tuner polls it. A fixture whose
// members carry the radio destroys the driver in its own destructor, before them.
template <typename Driver> class KeyboardDriverStation : public KeyboardStation {
protected:
    ~KeyboardDriverStation() override { destroy(); }

    // The driver for `config` as the factory makes it, or null when it is refused.
    Driver* make(const RadioConfig& config) {
        driver.reset(static_cast<Driver*>(makeRadio(config)));
        polled = driver.get();
        return driver.get();
    }
    // As the tuner halts: no more polls, then the driver's destructor.
    void destroy() {
        polled = nullptr;
        driver.reset();
    }

    std::unique_ptr<Driver> driver;
};
