// A day of station life in virtual time: select, a ten-minute pass of velocities with a hand
// retune at its closest approach, halt and a pause, over and over, each pass with the next
// driver in turn. After every halt the resident heap is empty, and nothing the tuner leaves
// behind grows from one pass to the next: heap use of a selection, pending machine events, the
// event log.
#include "SimulatedStation.h"

#include "radio/Ft736Radio.h"
#include "radio/IcomLink.h"
#include "radio/KenwoodText.h"
#include "radio/Ts2000Radio.h"
#include "sim/CivBus.h"
#include "sim/Ft736Simulator.h"
#include "sim/Ic821Simulator.h"
#include "sim/IcomSimulator.h"
#include "sim/KenwoodSimulator.h"
#include "sim/SerialConnection.h"
#include "sim/Ts2000Simulator.h"
#include "sim/Ts790Simulator.h"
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

// A simulated radio as the soak works it: bytes from the PC in, the receive dial's knob.
struct Device {
    std::function<void(uint8_t)> receive;
    std::function<void(int32_t)> turnDial;
    std::shared_ptr<void> owner;
};
using Transmit = std::function<void(std::string_view)>;

// One driver of the soak: how its station is configured, its line, and its simulated radio.
struct SoakRadio {
    const char* name;
    uint16_t type;
    uint16_t xcvr;
    uint32_t baud;
    Device (*make)(Transmit transmit);
};

template <typename S> Device kenwoodFamily(Transmit transmit) {
    auto radio = std::make_shared<S>(std::move(transmit));
    return {[radio](uint8_t b) { radio->receive(b); }, [radio](int32_t hz) { radio->turnDial(hz); },
            radio};
}

// An Icom radio alone on its CI-V bus, at address 0 as the station leaves it.
template <typename S> Device icomBus(Transmit transmit) {
    struct Bus {
        sim::CivBus bus;
        S radio{bus, 0};
        explicit Bus(Transmit t) : bus(std::move(t)) {}
    };
    auto bus = std::make_shared<Bus>(std::move(transmit));
    return {[bus](uint8_t b) { bus->bus.receive(b); },
            [bus](int32_t hz) { bus->radio.turnDial(hz); }, bus};
}

// A command-only radio: it has no dial the tuner could see turned.
Device ft736(Transmit) {
    auto radio = std::make_shared<sim::Ft736Simulator>();
    return {[radio](uint8_t b) { radio->receive(b); }, [](int32_t) {}, radio};
}

// Every driver on a serial line joins this table.
const std::vector<SoakRadio> soakRadios = {
    {"kenwood", radioKenwood, 0, kenwood::lineBaud, kenwoodFamily<sim::KenwoodSimulator>},
    {"kenwood xcvr", radioKenwood, 1, kenwood::lineBaud, kenwoodFamily<sim::KenwoodSimulator>},
    {"ts790", radioTs790, 0, kenwood::lineBaud, kenwoodFamily<sim::Ts790Simulator>},
    {"ts790 xcvr", radioTs790, 1, kenwood::lineBaud, kenwoodFamily<sim::Ts790Simulator>},
    {"ts2000", radioTs2000, 0, Ts2000Radio::defaultBaud, kenwoodFamily<sim::Ts2000Simulator>},
    {"ts2000 xcvr", radioTs2000, 1, Ts2000Radio::defaultBaud, kenwoodFamily<sim::Ts2000Simulator>},
    {"ft736", radioFt736, 0, Ft736Radio::lineBaud, ft736},
    {"ft736 xcvr", radioFt736, 1, Ft736Radio::lineBaud, ft736},
    {"icom", radioIcom, 0, civ::defaultBaud, icomBus<sim::IcomSimulator>},
    {"ic821 xcvr", radioIc821, 1, civ::defaultBaud, icomBus<sim::Ic821Simulator>},
    {"ic910", radioIc910, 0, civ::defaultBaud, icomBus<sim::Ic821Simulator>},
    {"ic910 xcvr", radioIc910, 1, civ::defaultBaud, icomBus<sim::Ic821Simulator>},
};

ModeConfig stationOf(const SoakRadio& radio) {
    ModeConfig mode{};
    mode.mainPlanConfig = {planInvertingTransponder, 435.64e6, 581.605e6, modeUsb, 0};
    mode.secondPlanConfig = {planInvertingTransponder, 0, 581.605e6, 0, 0};
    mode.rx.type = radio.type;
    mode.rx.xcvr = radio.xcvr;
    mode.rx.port = 1;
    mode.rx.baud = static_cast<uint16_t>(radio.baud);
    return mode;
}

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
    std::size_t workPass(const SoakRadio& radio) {
        sim::SerialConnection* wire = nullptr;
        Device device = radio.make([&wire](std::string_view reply) { wire->line().send(reply); });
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
    std::map<const SoakRadio*, std::size_t> selectionUse;
    std::size_t pendingAfterFirst = 0;
    uint32_t elapsed = 0;
    for (std::size_t pass = 0; elapsed < daySeconds; ++pass) {
        const SoakRadio& radio = soakRadios[pass % soakRadios.size()];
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
