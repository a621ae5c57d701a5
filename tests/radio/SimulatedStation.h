// A fresh simulated machine for driver tests: its user tick counts the resident tick and polls
// the radio under test, as the resident tuner's tick does.
#pragma once

#include "pc/Machine.h"
#include "pc/SimulatedBackend.h"
#include "radio/KeyboardTuning.h"
#include "radio/Radio.h"
#include "resident/Runtime.h"

#include <gtest/gtest.h>

class SimulatedStation : public testing::Test {
protected:
    SimulatedStation() {
        resident::resetRuntime();
        KeyboardTuning::resetShared();
        polled = nullptr;
        machine.setVector(pc::Machine::userTickVector, pc::Vector(onTick));
        // As the BIOS leaves them: only the timer and the cascade unmasked.
        machine.bus().out(0x21, 0xFA);
        machine.bus().out(0xA1, 0xFF);
    }
    ~SimulatedStation() override { polled = nullptr; }

    // Another program has (or lets go) the device behind the port at `base`.
    void holdElsewhere(uint16_t base, bool held = true) {
        static_cast<pc::SimulatedBackend&>(machine.backend()).holdLineElsewhere(base, held);
    }

    static void onTick(pc::Registers&, std::span<const uint8_t>) {
        ++resident::tickCount;
        if (polled) {
            polled->poll();
        }
    }

    pc::Machine machine;
    pc::MachineScope scope{machine};
    static inline Radio* polled = nullptr;
};
