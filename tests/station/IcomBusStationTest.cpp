// An IC-910 as the station's transceiver and a generic Icom as its second receiver on one CI-V
// bus, driven by the tuner in virtual time: both follow Doppler, and the uplink follows the
// operator's receive dial.
#include "CivStation.h"

#include "sim/Ic821Simulator.h"
#include "sim/IcomSimulator.h"
#include "tsr/Tuner.h"

#include <gtest/gtest.h>

namespace {

using sim::Ic821Simulator;
using sim::IcomSimulator;

constexpr double downlink = 435.85e6;
constexpr double translation = 581.8e6;
constexpr double beacon = 435.795e6;

uint32_t nearest10(double hz) {
    return static_cast<uint32_t>((static_cast<int64_t>(hz) + 5) / 10 * 10);
}

class IcomBusStationTest : public CivStation {
protected:
    IcomBusStationTest() {
        machine.setVector(pc::Machine::userTickVector, pc::Vector(onTick));
        ticking = &tuner;
        second.tuning() = {145900000, IcomSimulator::modeUsb};
    }
    ~IcomBusStationTest() override {
        tuner.halt();
        ticking = nullptr;
    }

    static void onTick(pc::Registers&, std::span<const uint8_t>) {
        ++resident::tickCount;
        ticking->tick();
    }

    static ModeConfig station() {
        ModeConfig mode{};
        mode.mainPlanConfig = {planInvertingTransponder, downlink, translation, modeUsb, 0};
        mode.secondPlanConfig = {planNone, beacon, 0, modeCw, 0};
        mode.rx = configFor(radioIc910, 0x60, 1);
        mode.rx2 = configFor(radioIcom, 0x58);
        return mode;
    }

    // Ticks until the tuner waits for a velocity; false when it does not within `limit`.
    bool waitForTuner(uint32_t limit = 400) {
        for (uint32_t tick = 0; tick < limit; ++tick) {
            if (tuner.currentState() == Tuner::Waiting) {
                machine.runTicks(lineTicks);
                return true;
            }
            machine.runTicks(1);
        }
        return false;
    }

    Tuner tuner;
    static inline Tuner* ticking = nullptr;
    Ic821Simulator ic910{bus, 0x60};
    IcomSimulator second{bus, 0x58};
};

TEST_F(IcomBusStationTest, BothRadiosFollowDopplerAndTheReceiveDial) {
    ASSERT_EQ(tuner.selectMode(station()), 1);
    ASSERT_TRUE(waitForTuner());
    // The sub band stood on 70 cm: the downlink went there with the bands exchanged.
    EXPECT_EQ(ic910.mainBand().hz, 435850000u);
    EXPECT_EQ(ic910.subBand().hz, 145950000u);

    double satelliteDownlink = downlink;
    const auto expectDials = [&](double v) {
        const double k = 1.0 - v;
        EXPECT_EQ(ic910.mainBand().hz, nearest10(k * satelliteDownlink));
        EXPECT_EQ(ic910.subBand().hz, nearest10((translation - satelliteDownlink) / k));
    };
    for (const double v : {1e-5, -4.5e-6, 0.0}) {
        SCOPED_TRACE(v);
        tuner.setVelocity(v);
        ASSERT_TRUE(waitForTuner());
        expectDials(v);
        EXPECT_EQ(second.tuning().hz, nearest10((1.0 - v) * beacon));
        EXPECT_EQ(second.tuning().mode, IcomSimulator::modeCw);
    }

    ic910.turnBandDial(false, 1000);
    const uint32_t dialled = ic910.mainBand().hz;
    tuner.setVelocity(1e-6);
    ASSERT_TRUE(waitForTuner());
    satelliteDownlink = dialled / (1.0 - 1e-6);
    EXPECT_EQ(ic910.mainBand().hz, dialled);
    expectDials(1e-6);
    tuner.setVelocity(2e-6);
    ASSERT_TRUE(waitForTuner());
    expectDials(2e-6);
}

} // namespace
