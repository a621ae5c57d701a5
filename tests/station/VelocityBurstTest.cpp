// A burst of velocities a few milliseconds apart, as `quint tune` typed in a loop gives, on the
// transceivers that read their receive dial back, at both paces: the newest is applied, and once
// the dial shows it, a turn of the receive dial by the operator followed by one more velocity is
// followed by the uplink and never undone by the Doppler dial.
#include "TunerStation.h"

#include "tsr/Tuner.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double downlink = 435.64e6;
constexpr double translation = 581.605e6;
// A few milliseconds in the timer's clock of 1 193 182 Hz.
constexpr pc::Time fewMilliseconds = 4000;
constexpr double burst[] = {-1.0e-5, -0.5e-5, 0.0, 0.5e-5, 1.0e-5};
constexpr double afterTurn = 1.1e-5;
constexpr int32_t operatorTurn = 1000;
constexpr uint32_t boundTicks = 20 * 18;

uint32_t nearest10(double hz) {
    return static_cast<uint32_t>((static_cast<int64_t>(hz) + 5) / 10 * 10);
}

struct Cell {
    const char* radio;
    // Where the receive and the transmit dial stand on the radio's panel.
    std::size_t rxDial;
    std::size_t txDial;
    bool fast;
};

std::ostream& operator<<(std::ostream& out, const Cell& cell) {
    return out << cell.radio << (cell.fast ? " fast" : "");
}

const Cell cells[] = {
    {"ts2000 xcvr", 0, 1, false},
    {"ts2000 xcvr", 0, 1, true},
    {"ft847 xcvr", 1, 2, false},
    {"ft847 xcvr", 1, 2, true},
};

const StationRadio& stationRadio(const char* name) {
    for (const StationRadio& radio : stationRadios) {
        if (std::string(radio.name) == name) {
            return radio;
        }
    }
    ADD_FAILURE() << "no station radio " << name;
    return stationRadios.front();
}

class VelocityBurst : public TunerStation, public testing::WithParamInterface<Cell> {
protected:
    VelocityBurst() { resident::bytesPerPoll = GetParam().fast ? resident::everyByteWaiting : 1; }

    // Ticks until the receive dial shows `hz`, bounded.
    void runUntilReceiveDial(const RadioOnLine& line, uint32_t hz) {
        for (uint32_t t = 0; t < boundTicks && line.device.panel()[GetParam().rxDial] != hz; ++t) {
            machine.runTicks(1);
        }
        ASSERT_EQ(line.device.panel()[GetParam().rxDial], hz);
    }
};

TEST_P(VelocityBurst, TheOperatorsTurnAfterTheBurstIsFollowed) {
    const StationRadio& radio = stationRadio(GetParam().radio);
    RadioOnLine line(*this, radio);
    ASSERT_EQ(tuner.selectMode(stationOf(radio)), 1);
    waitForTuner();

    for (const double v : burst) {
        tuner.setVelocity(v);
        machine.advance(fewMilliseconds);
    }
    const double newest = burst[std::size(burst) - 1];
    ASSERT_NO_FATAL_FAILURE(runUntilReceiveDial(line, nearest10((1.0 - newest) * downlink)));

    line.device.turnDial(operatorTurn);
    const uint32_t dialled = line.device.panel()[GetParam().rxDial];
    tuner.setVelocity(afterTurn);
    waitForTuner();
    machine.runTicks(boundTicks); // any update still owed has run

    const double k = 1.0 - afterTurn;
    const double satelliteDownlink = dialled / k;
    const std::vector<uint32_t> panel = line.device.panel();
    EXPECT_EQ(panel[GetParam().rxDial], dialled);
    EXPECT_EQ(panel[GetParam().txDial], nearest10((translation - satelliteDownlink) / k));
}

std::string cellName(const testing::TestParamInfo<Cell>& info) {
    std::string name = info.param.radio;
    for (char& c : name) {
        c = c == ' ' ? '_' : c;
    }
    return name + (info.param.fast ? "_fast" : "");
}

INSTANTIATE_TEST_SUITE_P(ReadBackTransceivers, VelocityBurst, testing::ValuesIn(cells), cellName);

} // namespace
