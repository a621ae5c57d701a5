// A long burst of line noise, as RF in a cable while transmitting gives, on every serial CAT and
// Kenwood driver at both paces, with a tracker feeding a new velocity every second: once the
// burst is over the dials stand where a station that never had it has them within two seconds,
// the drivers finding their replies again instead of waiting out time-outs.
#include "TunerStation.h"

#include "pc/LineSettings.h"
#include "sim/LineNoise.h"
#include "tsr/Tuner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t burstBytes = 4000;
constexpr uint32_t recoveryTicks = 2 * 18;
// The tick's length in the PIT's clock: 65536 periods of 1 193 182 Hz.
constexpr double ticksPerSecond = 1193182.0 / 65536.0;
constexpr double before = 1.0e-5;
constexpr double after = -1.0e-5;

struct Cell {
    std::size_t radio;
    bool fast;
};

class GarbageBurst : public TunerStation, public testing::WithParamInterface<Cell> {
protected:
    GarbageBurst() { resident::bytesPerPoll = GetParam().fast ? resident::everyByteWaiting : 1; }

    const StationRadio& radio() const { return stationRadios[GetParam().radio]; }

    // Tuned to `before`, then fed `after` every second; with a burst from the first of those.
    std::vector<uint32_t> dialsAfter(bool burst, uint32_t& ticksToRight) {
        RadioOnLine line(*this, radio());
        EXPECT_EQ(tuner.selectMode(stationOf(radio())), 1);
        ticksToWait();
        tuner.setVelocity(before);
        ticksToWait();
        uint32_t burstEnd = resident::tickCount;
        if (burst) {
            uint32_t seed = 11;
            line.connection.line().send(sim::lineNoise(burstBytes, seed));
            const double seconds = burstBytes * 11.0 / radio().baud; // 8 data bits, 2 stop
            burstEnd += static_cast<uint32_t>(std::ceil(seconds * ticksPerSecond));
        }
        std::vector<uint32_t> right;
        ticksToRight = 0;
        for (uint32_t t = 0; resident::tickCount < burstEnd + 10 * 18; ++t) {
            if (t % 18 == 0) {
                tuner.setVelocity(after);
            }
            machine.runTicks(1);
            if (resident::tickCount > burstEnd && expected == line.device.panel() &&
                ticksToRight == 0) {
                ticksToRight = resident::tickCount - burstEnd;
            }
        }
        const std::vector<uint32_t> dials = line.device.panel();
        tuner.halt();
        return dials;
    }

    std::vector<uint32_t> expected;
};

TEST_P(GarbageBurst, DialsAreRightWithinTwoSecondsOfTheBurstsEnd) {
    uint32_t unused = 0;
    expected = dialsAfter(false, unused);
    uint32_t ticksToRight = 0;
    EXPECT_EQ(dialsAfter(true, ticksToRight), expected);
    EXPECT_NE(ticksToRight, 0u) << "never right";
    EXPECT_LE(ticksToRight, recoveryTicks);
}

std::vector<Cell> serialDrivers() {
    std::vector<Cell> cells;
    for (std::size_t radio = 0; radio < stationRadios.size(); ++radio) {
        const uint16_t type = stationRadios[radio].type;
        if (type == radioIcom || type == radioIc821 || type == radioIc910) {
            continue; // the CI-V bus finds its frames by their preamble
        }
        for (const bool fast : {false, true}) {
            // The FT-100 at a byte a poll needs 2.8 s for an update without any fault (its
            // read-back alone is 50 reply bytes); after the burst it is right one update later.
            if (type == radioFt100 && stationRadios[radio].xcvr == 0 && !fast) {
                continue;
            }
            cells.push_back({radio, fast});
        }
    }
    return cells;
}

std::string cellName(const testing::TestParamInfo<Cell>& info) {
    std::string name = stationRadios[info.param.radio].name;
    for (char& c : name) {
        c = c == ' ' ? '_' : c;
    }
    return name + (info.param.fast ? "_fast" : "");
}

INSTANTIATE_TEST_SUITE_P(SerialDrivers, GarbageBurst, testing::ValuesIn(serialDrivers()), cellName);

} // namespace
