// Each Icom driver on a simulated CI-V bus, in virtual time: the ticks one update takes from
// `setVelocity` until the tuner waits again ("ticks") and until the receive dial moves
// ("dialTicks": the generic Icom's one register, the dual-band radios' band on the downlink),
// next to the least time the bytes of that update need on the line ("wireTicks": every byte sent
// and received, the echo of each sent byte included, one after the other, 11 bits each at the
// bus's 1200 bit/s) and the bytes the links take from the bus ("takenBytes"), one a poll at the
// radios' own pace and every one waiting in the "/fast" rows. Host time per update is what the
// benchmark itself reports.
#include "bench/UpdateTicks.h"
#include "pc/Machine.h"
#include "radio/IcomLink.h"
#include "sim/CivBus.h"
#include "sim/Ic821Simulator.h"
#include "sim/IcomSimulator.h"
#include "sim/SerialConnection.h"
#include "tsr/Resident.h"
#include "tsr/Tuner.h"

#include <benchmark/benchmark.h>

#include <utility>

#include <string_view>

namespace {

constexpr uint8_t transceiverAddress = 0x60;
constexpr uint8_t receiverAddress = 0x58;

struct Station {
    uint16_t type;
    uint16_t xcvr;
    bool secondReceiver; // a generic Icom on the same bus as rx2
};

const Station icomReceiver{radioIcom, 0, false};
const Station icomTransceiver{radioIcom, 1, false};
const Station ic910Receiver{radioIc910, 0, false};
const Station ic910Transceiver{radioIc910, 1, false};
const Station ic821Receiver{radioIc821, 0, false};
const Station ic821Transceiver{radioIc821, 1, false};
const Station ic910WithRx2{radioIc910, 1, true};

RadioConfig radioOn(uint16_t type, uint16_t xcvr, uint8_t address) {
    RadioConfig config{};
    config.type = type;
    config.xcvr = xcvr;
    config.port = 1;
    config.address = address;
    return config;
}

constexpr uint32_t downlink = 435850000; // Hz

// A linear transponder, 2 m up and 70 cm down, its beacon on rx2 when there is one.
ModeConfig stationWith(const Station& station) {
    ModeConfig mode{};
    mode.mainPlanConfig = {planInvertingTransponder, downlink, 581.8e6, modeUsb, 0};
    mode.secondPlanConfig = {planNone, 435.795e6, 0, modeCw, 0};
    mode.rx = radioOn(station.type, station.xcvr, transceiverAddress);
    if (station.secondReceiver) {
        mode.rx2 = radioOn(radioIcom, 0, receiverAddress);
    }
    return mode;
}

void update(benchmark::State& state, const Station& station, uint16_t bytesPerPoll) {
    resident::reset();
    resident::bytesPerPoll = bytesPerPoll;
    pc::Machine machine;
    pc::MachineScope scope(machine);
    machine.setVector(pc::Machine::userTickVector, pc::Vector(bench::onTick));
    const pc::LineSettings line = pc::LineSettings::of(civ::defaultBaud, 0x07);

    uint64_t sentBytes = 0;
    uint64_t takenBytes = 0;
    sim::SerialConnection* wire = nullptr;
    sim::CivBus bus([&](std::string_view bytes) {
        takenBytes += bytes.size();
        wire->line().send(bytes);
    });
    sim::SerialConnection connection(machine, 1, line, [&](uint8_t b) {
        ++sentBytes;
        bus.receive(b);
    });
    wire = &connection;
    sim::Ic821Simulator dualBand(bus, transceiverAddress);
    sim::IcomSimulator single(bus,
                              station.type == radioIcom ? transceiverAddress : receiverAddress);

    Tuner tuner;
    bench::ticking = &tuner;
    if (!tuner.selectMode(stationWith(station))) {
        state.SkipWithError("the radios were not taken");
        return;
    }
    bench::runUntilWaiting(tuner, machine);
    machine.runTicks(1);
    sentBytes = takenBytes = 0;
    const bench::UpdateCount count = bench::updateTicks(state, tuner, machine, [&] {
        return station.type == radioIcom ? single.tuning().hz : dualBand.bandOn(downlink).hz;
    });
    const double wireTicks = static_cast<double>(sentBytes + takenBytes) *
                             static_cast<double>(line.characterTime()) /
                             static_cast<double>(pc::Machine::tickPeriod);
    state.counters["ticks"] = bench::perUpdate(static_cast<double>(count.ticks));
    state.counters["dialTicks"] = bench::perUpdate(static_cast<double>(count.dialTicks));
    state.counters["wireTicks"] = bench::perUpdate(wireTicks);
    state.counters["takenBytes"] = bench::perUpdate(static_cast<double>(takenBytes));
    tuner.halt();
    bench::ticking = nullptr;
    resident::bytesPerPoll = 1;
}

const bool registered = [] {
    for (const auto& [name, station] :
         {std::pair{"icomReceiver", &icomReceiver}, std::pair{"icomTransceiver", &icomTransceiver},
          std::pair{"ic910Receiver", &ic910Receiver},
          std::pair{"ic910Transceiver", &ic910Transceiver},
          std::pair{"ic821Receiver", &ic821Receiver},
          std::pair{"ic821Transceiver", &ic821Transceiver},
          std::pair{"ic910WithIcomRx2", &ic910WithRx2}}) {
        bench::registerBothWays(name, update, *station);
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
