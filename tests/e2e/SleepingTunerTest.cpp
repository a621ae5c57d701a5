// A satellite-mode transceiver on a pseudo-terminal, worked at a reply byte a poll, where the
// host tuner sleeps through most ticks of an update (those in which it would send nothing) and
// is woken by the radio's bytes and by calls: the dials follow each velocity, calls made while it
// sleeps are answered and their velocities applied, and of a burst of velocities the newest is
// applied last.
#include "SimulatedRadio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace e2e;

constexpr double translation = 581.8e6;
constexpr double downlink = 145.9e6;

// The drivers' 10 Hz steps, from whole hertz.
int64_t onDial(double hz) {
    const auto h = static_cast<int32_t>(hz);
    return static_cast<int64_t>((h + 5) / 10) * 10;
}

class SleepingTuner : public SimulatedRadioStation,
                      public testing::WithParamInterface<const char*> {
protected:
    SleepingTuner() {
        model = GetParam();
        station = std::string("satellite FO-29\ntransponder 581.800 invert\ndownlink 145.900 usb\n"
                              "xcvr ") +
                  GetParam() + " 1\n";
        config = station.c_str();
    }
    static Dial expected(double v, double satelliteDownlink = downlink) {
        const double k = 1.0 - v;
        return {onDial(k * satelliteDownlink), onDial((translation - satelliteDownlink) / k)};
    }
    Dial dialBecomes(const Dial& want) {
        eventually([&] { return radio->dial() == want; });
        return radio->dial();
    }

    std::string station;
};

TEST_P(SleepingTuner, DialsFollowVelocitiesAndCallsMadeWhileItSleeps) {
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    ASSERT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n");
    ASSERT_EQ(dialBecomes(expected(0.0)), expected(0.0));
    for (int i = 1; i <= 6; ++i) {
        const double v = 1e-6 * i * (i % 2 == 0 ? 1 : -1);
        SCOPED_TRACE(v);
        tune(v);
        EXPECT_EQ(quint("check"), "Tuning enabled\n"); // a call in the middle of the update
        EXPECT_EQ(dialBecomes(expected(v)), expected(v));
    }

    // Velocities faster than updates: the newest is the last one applied.
    for (const double later : {2e-6, 3e-6, 4e-6, 5e-6, 6e-6}) {
        tune(later);
    }
    EXPECT_EQ(dialBecomes(expected(6e-6)), expected(6e-6)) << quint("debug");
}

INSTANTIATE_TEST_SUITE_P(Radios, SleepingTuner, testing::Values("ts2000", "ft847"));

} // namespace
