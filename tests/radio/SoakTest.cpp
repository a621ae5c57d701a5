// A day of station life in virtual time: select, a ten-minute pass of velocities with a hand
// retune at its closest approach, halt and a pause, over and over, each pass with the next
// driver in turn. After every halt the resident heap is empty, and nothing the tuner leaves
// behind grows from one pass to the next: heap use of a selection, pending machine events, the
// event log.
#include "SimulatedStation.h"
#include "StationRadios.h"

#include "sim/SerialConnection.h"
#include "tsr/Tuner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t ticksPerSecond = 18;
constexpr uint32_t passSeconds = 600;
constexpr uint32_t pauseSeconds = 120;
constexpr uint32_t daySeconds = 24 * 3600;

// The velocity of an overhead pass of a low satellite, second s of the pass: receding fastest
// at the ends, zero at the closest approach.
double passVelocity(uint32_t s) {
    const double t = static_cast<double>(s) - passSeconds / 2.0;
    return 2.3e-5 * t / std::sqrt(t * t + 60.0 * 60.0);
}

class Soak : public SimulatedStation {
protected:
    Soak() {
        machine.setVector(pc::Machine::userTickVector, pc::Vector(onTick));
        ticking = &tuner;
    }
    ~Soak() override {
        tuner.halt();
        ticking = nullptr;
    }

    static void onTick(pc::Registers&, std::span<const uint8_t>) {
        ++resident::tickCount;
        ticking->tick();
    }

    // One pass worked with `radio`; the heap's use while it was selected.
    std::size_t workPass(const StationRadio& radio) {
        sim::SerialConnection* wire = nullptr;
        Device device = radio.make([&wire](std::string_view reply) { wire->line().send(reply); },
                                   [this] { return machine.events().now(); });
        sim::SerialConnection connection(machine, 1, pc::LineSettings::of(radio.baud, 0x07),
                                         device.receive);
        wire = &connection;
        EXPECT_EQ(tuner.selectMode(stationOf(radio)), 1);
        const std::size_t used = resident::heap.used();
        for (uint32_t s = 0; s < passSeconds; ++s) {
            if (s == passSeconds / 2) {
                device.turnDial(1500);
            }
            tuner.setVelocity(passVelocity(s));
            machine.runTicks(ticksPerSecond);
            EXPECT_NE(tuner.currentState(), Tuner::Idle) << "second " << s;
        }
        tuner.halt();
        machine.runTicks(2); // the destructor's last bytes leave before the line goes
        return used;
    }

    Tuner tuner;
    static inline Tuner* ticking = nullptr;
};

TEST_F(Soak, ADayOfPassesLeavesNothingBehind) {
    std::map<const StationRadio*, std::size_t> selectionUse;
    std::size_t pendingAfterFirst = 0;
    uint32_t elapsed = 0;
    for (std::size_t pass = 0; elapsed < daySeconds; ++pass) {
        const StationRadio& radio = stationRadios[pass % stationRadios.size()];
        SCOPED_TRACE(testing::Message() << "pass " << pass << " with " << radio.name);
        const std::size_t used = workPass(radio);
        ASSERT_EQ(resident::heap.liveCount(), 0);
        ASSERT_EQ(resident::heap.used(), 0u);
        // The same selection takes the same room every time.
        const auto first = selectionUse.emplace(&radio, used).first;
        ASSERT_EQ(used, first->second);
        machine.runTicks(pauseSeconds * ticksPerSecond);
        if (pass == 0) {
            pendingAfterFirst = machine.events().pending();
        }
        ASSERT_EQ(machine.events().pending(), pendingAfterFirst);
        ASSERT_LE(machine.eventLog().lines().size(), pc::EventLog::keptLines);
        elapsed += passSeconds + pauseSeconds;
    }
}

} // namespace
