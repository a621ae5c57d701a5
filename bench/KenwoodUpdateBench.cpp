// Each Kenwood-family, FT-736 and Yaesu CAT driver on its simulated radio, in virtual time: the
// ticks one update takes from `setVelocity` until the tuner waits again ("ticks") and until the
// receive dial moves ("dialTicks"), next to the
// least time the bytes of that update need on the line at the driver's speed ("wireTicks": every
// byte sent and received, one after the other, 11 bits each). Host time per update is what the
// benchmark itself reports.
#include "bench/UpdateTicks.h"
#include "pc/Machine.h"
#include "radio/Ft736Radio.h"
#include "radio/KenwoodRadio.h"
#include "radio/Ts2000Radio.h"
#include "radio/Ts790Radio.h"
#include "radio/YaesuCat.h"
#include "sim/Ft100Simulator.h"
#include "sim/Ft736Simulator.h"
#include "sim/Ft817Simulator.h"
#include "sim/Ft847Simulator.h"
#include "sim/HeldSimulator.h"
#include "sim/KenwoodSimulator.h"
#include "sim/SerialConnection.h"
#include "sim/Ts2000Simulator.h"
#include "sim/Ts790Simulator.h"
#include "tsr/Resident.h"
#include "tsr/Tuner.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace {

using Transmit = std::function<void(std::string_view)>;

using sim::HeldSimulator;
using sim::holdSimulator;

// The FT-736 only listens.
HeldSimulator ft736Simulator(Transmit) {
    auto radio = std::make_shared<sim::Ft736Simulator>();
    return {radio, [made = radio.get()](uint8_t b) { made->receive(b); }};
}

// The frequency each simulated radio hears on, as its panel shows it, alone or as the
// transceiver (xcvr).
uint32_t heardOn(const sim::KenwoodSimulator& radio, uint16_t) {
    const auto& dial = radio.dial();
    return dial.receiveVfo == 0 ? dial.a.hz : dial.b.hz;
}
uint32_t heardOn(const sim::Ts2000Simulator& radio, uint16_t xcvr) {
    // In satellite mode VFO A receives, whichever VFO the panel controls.
    return radio.satellite() ? radio.dial().a.hz
                             : heardOn(static_cast<const sim::KenwoodSimulator&>(radio), xcvr);
}
uint32_t heardOn(const sim::Ts790Simulator& radio, uint16_t xcvr) {
    // The transceiver receives on the second band, the receiver alone on the first.
    const auto& band = radio.band(xcvr != 0 ? sim::Ts790Simulator::receiveBand
                                            : sim::Ts790Simulator::transmitBand);
    return band.receiveVfo == 0 ? band.a.hz : band.b.hz;
}
uint32_t heardOn(const sim::Ft736Simulator& radio, uint16_t) {
    return radio.receiver().hz;
}
uint32_t heardOn(const sim::Ft847Simulator& radio, uint16_t) {
    return radio.satellite() ? radio.panel().satelliteRx.hz : radio.panel().main.hz;
}
uint32_t heardOn(const sim::SplitCatSimulator& radio, uint16_t) {
    const auto& dial = radio.dial();
    return dial.inUse == 0 ? dial.a.hz : dial.b.hz;
}

template <typename S> uint32_t heardOnHeld(const void* radio, uint16_t xcvr) {
    return heardOn(*static_cast<const S*>(radio), xcvr);
}

struct Driver {
    uint16_t type;
    uint32_t baud;
    HeldSimulator (*makeSimulator)(Transmit);
    uint32_t (*heard)(const void* radio, uint16_t xcvr);
};

const Driver kenwood{radioKenwood, kenwood::lineBaud, holdSimulator<sim::KenwoodSimulator>,
                     heardOnHeld<sim::KenwoodSimulator>};
const Driver ts790{radioTs790, kenwood::lineBaud, holdSimulator<sim::Ts790Simulator>,
                   heardOnHeld<sim::Ts790Simulator>};
const Driver ts2000{radioTs2000, Ts2000Radio::defaultBaud, holdSimulator<sim::Ts2000Simulator>,
                    heardOnHeld<sim::Ts2000Simulator>};
const Driver ft736{radioFt736, Ft736Radio::lineBaud, ft736Simulator,
                   heardOnHeld<sim::Ft736Simulator>};
const Driver ft847{radioFt847, yaesu::defaultBaud, holdSimulator<sim::Ft847Simulator>,
                   heardOnHeld<sim::Ft847Simulator>};
const Driver ft817{radioFt817, yaesu::defaultBaud, holdSimulator<sim::Ft817Simulator>,
                   heardOnHeld<sim::Ft817Simulator>};
const Driver ft100{radioFt100, yaesu::defaultBaud, holdSimulator<sim::Ft100Simulator>,
                   heardOnHeld<sim::Ft100Simulator>};

// A linear transponder, 2 m up and 70 cm down, worked by one radio as rx and, as a transceiver,
// tx; otherwise tx is left without a radio.
ModeConfig stationWith(const Driver& driver, uint16_t xcvr) {
    ModeConfig mode{};
    mode.mainPlanConfig = {planInvertingTransponder, 435.64e6, 581.605e6, modeUsb, 0};
    mode.secondPlanConfig = {planInvertingTransponder, 0, 581.605e6, 0, 0};
    mode.rx.type = driver.type;
    mode.rx.xcvr = xcvr;
    mode.rx.port = 1;
    return mode;
}

struct Station {
    const char* name;
    const Driver& driver;
    uint16_t xcvr;
};

void update(benchmark::State& state, const Station& station, uint16_t bytesPerPoll) {
    const Driver& driver = station.driver;
    const uint16_t xcvr = station.xcvr;
    resident::reset();
    resident::bytesPerPoll = bytesPerPoll;
    pc::Machine machine;
    pc::MachineScope scope(machine);
    machine.setVector(pc::Machine::userTickVector, pc::Vector(bench::onTick));
    const pc::LineSettings line = pc::LineSettings::of(driver.baud, 0x07);

    uint64_t bytes = 0;
    sim::SerialConnection* wire = nullptr;
    HeldSimulator radio = driver.makeSimulator([&](std::string_view reply) {
        bytes += reply.size();
        wire->line().send(reply);
    });
    sim::SerialConnection connection(machine, 1, line, [&](uint8_t b) {
        ++bytes;
        radio.receive(b);
    });
    wire = &connection;

    Tuner tuner;
    bench::ticking = &tuner;
    if (!tuner.selectMode(stationWith(driver, xcvr))) {
        state.SkipWithError("the radio was not taken");
        return;
    }
    bench::runUntilWaiting(tuner, machine);
    machine.runTicks(1);
    bytes = 0;
    const bench::UpdateCount count = bench::updateTicks(
        state, tuner, machine, [&] { return driver.heard(radio.radio.get(), xcvr); });
    const double wireTicks = static_cast<double>(bytes) *
                             static_cast<double>(line.characterTime()) /
                             static_cast<double>(pc::Machine::tickPeriod);
    state.counters["ticks"] = bench::perUpdate(static_cast<double>(count.ticks));
    state.counters["dialTicks"] = bench::perUpdate(static_cast<double>(count.dialTicks));
    state.counters["wireTicks"] = bench::perUpdate(wireTicks);
    state.counters["bytes"] = bench::perUpdate(static_cast<double>(bytes));
    tuner.halt();
    bench::ticking = nullptr;
    resident::bytesPerPoll = 1;
}

const Station stations[] = {
    {"kenwoodTransceiver", kenwood, 1}, {"kenwoodReceiver", kenwood, 0},
    {"ts790Transceiver", ts790, 1},     {"ts790Receiver", ts790, 0},
    {"ts2000Satellite", ts2000, 1},     {"ts2000Receiver", ts2000, 0},
    {"ft736Transceiver", ft736, 1},     {"ft736Receiver", ft736, 0},
    {"ft847Satellite", ft847, 1},       {"ft847Receiver", ft847, 0},
    {"ft817Split", ft817, 1},           {"ft817Receiver", ft817, 0},
    {"ft100Split", ft100, 1},           {"ft100Receiver", ft100, 0},
};

const bool registered = [] {
    for (const Station& s : stations) {
        bench::registerBothWays(s.name, update, s);
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
