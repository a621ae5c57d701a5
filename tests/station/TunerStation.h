// A simulated machine whose tick runs a tuner, for the station tests that select and tune one
// driver at a time with its simulated radio on COM1.
#pragma once

#include "SimulatedStation.h"
#include "StationRadios.h"

#include "radio/PortSlots.h"
#include "sim/SerialConnection.h"
#include "tsr/Tuner.h"

#include <cstdint>
#include <string_view>

class TunerStation : public SimulatedStation {
protected:
    TunerStation() {
        machine.setVector(pc::Machine::userTickVector, pc::Vector(onTick));
        ticking = &tuner;
        bytesArrived = onBytes;
    }
    ~TunerStation() override {
        tuner.halt();
        bytesArrived = nullptr;
        ticking = nullptr;
    }
    static void onTick(pc::Registers&, std::span<const uint8_t>) {
        ++resident::tickCount;
        ticking->tick();
    }
    static void onBytes() { ticking->bytesArrived(); }

    // Ticks until the tuner waits for a velocity.
    uint32_t ticksToWait() {
        uint32_t t = 0;
        for (; t < 2000 && tuner.currentState() != Tuner::Waiting; ++t) {
            machine.runTicks(1);
        }
        return t;
    }

    // A driver's simulated radio on COM1 at the driver's speed, while the object lives.
    struct RadioOnLine {
        RadioOnLine(TunerStation& station, const StationRadio& radio)
            : device(radio.make([this](std::string_view reply) { connection.line().send(reply); },
                                [&station] { return station.machine.events().now(); })),
              connection(station.machine, 1, pc::LineSettings::of(radio.baud, 0x07),
                         device.receive) {}

        Device device;
        sim::SerialConnection connection;
    };

    Tuner tuner;
    static inline Tuner* ticking = nullptr;
};
