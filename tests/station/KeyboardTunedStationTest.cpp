// The radios without read-back under the tuner, in virtual time, with the operator on the
// simulated keyboard: an FT-736 transceiver on an inverting transponder whose uplink follows a
// Right-arrow retune, and a microphone-button radio stepped through a pass.
#include "KeyboardStation.h"
#include "TunerStation.h"

#include "sim/Ft736Simulator.h"
#include "sim/MicButtonSimulator.h"
#include "sim/PrinterConnection.h"
#include "sim/SerialConnection.h"

#include <cmath>
#include <cstdlib>

namespace {

namespace scan = pc::scan;

constexpr double downlink = 435.64e6;
constexpr double translation = 581.605e6;
constexpr uint32_t ticksPerSecond = 18;

uint32_t nearestStep(double hz, int32_t step) {
    return static_cast<uint32_t>((static_cast<int64_t>(hz) + step / 2) / step * step);
}

// The velocity of an overhead pass, second s of a ten-minute pass.
double passVelocity(uint32_t s) {
    const double t = static_cast<double>(s) - 300.0;
    return 2.3e-5 * t / std::sqrt(t * t + 60.0 * 60.0);
}

class KeyboardTunedStationTest : public TunerStationOn<KeyboardStation> {
protected:
    KeyboardTunedStationTest() { settleTicks = 3; } // 4800 baud at the slowest
};

TEST_F(KeyboardTunedStationTest, Ft736FollowsDopplerAndTheUplinkFollowsTheArrowKeys) {
    sim::Ft736Simulator radio;
    sim::SerialConnection connection{machine, 1, pc::LineSettings::of(4800, 0x07),
                                     [&radio](uint8_t b) { radio.receive(b); }};
    ModeConfig mode{};
    mode.mainPlanConfig = {planInvertingTransponder, downlink, translation, modeUsb, modeLsb};
    mode.secondPlanConfig = {planInvertingTransponder, 0, translation, 0, 0};
    mode.rx.type = radioFt736;
    mode.rx.xcvr = 1;
    mode.rx.port = 1;
    ASSERT_EQ(tuner.selectMode(mode), 1);
    waitForTuner();
    ASSERT_TRUE(radio.satellite());
    EXPECT_EQ(radio.receiver().hz, 435640000u);
    EXPECT_EQ(radio.receiver().mode, 0x01);
    EXPECT_EQ(radio.transmitter().mode, 0x00);

    double satelliteDownlink = downlink;
    const auto expectDials = [&](double v) {
        const double k = 1.0 - v;
        EXPECT_EQ(radio.receiver().hz, nearestStep(k * satelliteDownlink, 10));
        EXPECT_EQ(radio.transmitter().hz, nearestStep((translation - satelliteDownlink) / k, 10));
    };
    for (const double v : {-1.8e-5, -1.2e-5, 0.0, 1.2e-5}) {
        SCOPED_TRACE(v);
        tune(v);
        expectDials(v);
    }

    // Caps Lock and Right with Shift: 5 kHz up on the receiver; the next update moves the plans,
    // so the receiver stays there and the uplink moves down the inverting transponder.
    keyboard.setCapsLock(true);
    keyboard.pressExtended(scan::right, pc::SimulatedKeyboard::leftShift);
    machine.runTicks(3);
    const uint32_t dialled = radio.receiver().hz;
    EXPECT_EQ(dialled, nearestStep((1.0 - 1.2e-5) * downlink, 10) + 5000);
    tune(1.5e-5);
    EXPECT_EQ(radio.receiver().hz, dialled);
    EXPECT_EQ(radio.transmitter().hz,
              nearestStep((translation - dialled / (1.0 - 1.5e-5)) / (1.0 - 1.5e-5), 10));
    satelliteDownlink = dialled / (1.0 - 1.5e-5);
    for (const double v : {1.6e-5, 1.8e-5}) {
        SCOPED_TRACE(v);
        tune(v);
        expectDials(v);
    }
}

TEST_F(KeyboardTunedStationTest, MicButtonPulsesCountedByTheRadioAreTheDialTheTunerBelieves) {
    constexpr double fmDownlink = 145.8e6;
    sim::MicButtonSimulator radio{145800000, 100};
    sim::PrinterConnection printer{machine, 1, [&radio](uint8_t lines) { radio.dataLines(lines); }};
    ModeConfig mode{};
    mode.mainPlanConfig = {planUplink, fmDownlink, 435.3e6, modeFm, modeFm};
    mode.secondPlanConfig = {planNone, 0, 0, 0, 0};
    mode.rx.type = radioMicButton;
    mode.rx.port = 1;
    mode.rx.micStartHz = 145800000;
    ASSERT_EQ(tuner.selectMode(mode), 1);
    waitForTuner();

    // At the start of the pass the dial is 33 steps from Doppler: four seconds to get there at
    // nine steps a second; after that it keeps up within a step.
    int32_t mostBehind = 0;
    for (uint32_t s = 0; s < 600; ++s) {
        tuner.setVelocity(passVelocity(s));
        machine.runTicks(ticksPerSecond);
        const int32_t behind = static_cast<int32_t>(
            nearestStep((1.0 - passVelocity(s)) * fmDownlink, 100) - radio.hz());
        if (s >= 4) {
            mostBehind = std::max(mostBehind, std::abs(behind) / 100);
        }
    }
    EXPECT_LE(mostBehind, 1);
    // From 3.3 kHz up to 3.3 kHz down, every pulse counted: the radio is where the tuner put it.
    machine.runTicks(ticksPerSecond);
    EXPECT_GE(radio.ups(), 32);
    EXPECT_GE(radio.downs(), 64);
    EXPECT_EQ(radio.hz(), nearestStep((1.0 - passVelocity(599)) * fmDownlink, 100));
    EXPECT_EQ(printer.line().writes().back().data, 0x04); // on target
}

} // namespace
