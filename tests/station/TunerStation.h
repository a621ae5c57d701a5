// A simulated machine whose tick runs a tuner, for the station tests that select and tune one
// driver at a time with its simulated radio on COM1; over a keyboard station for the tests
// whose operator types tuning keys.
#pragma once

#include "SimulatedStation.h"
#include "StationRadios.h"

#include "radio/PortSlots.h"
#include "sim/SerialConnection.h"
#include "tsr/Tuner.h"

#include <cstdint>
#include <string_view>

template <typename Station> class TunerStationOn : public Station {
protected:
    TunerStationOn() {
        this->machine.setVector(pc::Machine::userTickVector, pc::Vector(onTick));
        ticking = &tuner;
        bytesArrived = onBytes;
    }
    ~TunerStationOn() override {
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
            this->machine.runTicks(1);
        }
        return t;
    }
    // Until the tuner waits for a velocity, and the last command's bytes have reached the radio.
    void waitForTuner() {
        ticksToWait();
        ASSERT_EQ(tuner.currentState(), Tuner::Waiting);
        this->machine.runTicks(settleTicks);
    }
    void tune(double velocity) {
        tuner.setVelocity(velocity);
        waitForTuner();
    }

    // A driver's simulated radio on COM1 at the driver's speed, while the object lives.
    struct RadioOnLine {
        RadioOnLine(TunerStationOn& station, const StationRadio& radio)
            : device(radio.make([this](std::string_view reply) { connection.line().send(reply); },
                                [&station] { return station.machine.events().now(); })),
              connection(station.machine, 1, pc::LineSettings::of(radio.baud, 0x07),
                         device.receive) {}

        Device device;
        sim::SerialConnection connection;
    };

    Tuner tuner;
    // Ticks a command's last bytes take to the radio after the tuner is done with it.
    uint32_t settleTicks = 2;
    static inline Tuner* ticking = nullptr;
};

using TunerStation = TunerStationOn<SimulatedStation>;
