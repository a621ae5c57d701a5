// The lead orbitdrv track feeds ahead of each tick: the section's receiver sets it, as the
// transceiver or alone, at the pace of the tuner's line, and it covers the ticks until the dial
// moves and half of the dial's hold after them.
#include "orbit/RadioLatency.h"

#include "pc/Machine.h"

#include <gtest/gtest.h>

#include <span>

namespace {

RadioConfig radio(uint16_t type, uint16_t xcvr = 0) {
    RadioConfig config{};
    config.type = type;
    config.xcvr = xcvr;
    config.port = 1;
    return config;
}

ModeConfig section(const RadioConfig& rx, const RadioConfig& tx) {
    ModeConfig mode{};
    mode.rx = rx;
    mode.tx = tx;
    return mode;
}

struct LeadCase {
    const char* name;
    ModeConfig mode;
    bool fastLine;
    double leadTicks;
};

TEST(RadioLatency, TheLeadIsTheReceiversDialMoveAndHalfItsHold) {
    const RadioConfig none = radio(radioNull);
    const LeadCase cases[] = {
        {"TS-2000 in satellite mode", section(radio(radioTs2000, 1), none), false, 26.5},
        {"TS-2000 in satellite mode, fast line", section(radio(radioTs2000, 1), none), true, 2.5},
        {"TS-2000 receiving, FT-100 sending", section(radio(radioTs2000), radio(radioFt100)), false,
         29.5},
        {"FT-100 receiving, TS-2000 sending", section(radio(radioFt100), radio(radioTs2000)), false,
         76.5},
        {"FT-100 in split", section(radio(radioFt100, 1), none), false, 40.5},
        // Its dial moves halfway through the update.
        {"IC-910 in satellite mode", section(radio(radioIc910, 1), none), false, 50.5},
        {"IC-910 receiving, FT-847 sending, fast line",
         section(radio(radioIc910), radio(radioFt847)), true, 12.5},
        {"an FT-847 that only sends", section(none, radio(radioFt847)), false, 9},
        {"microphone buttons: no delay", section(radio(radioMicButton), none), false, 0},
    };
    const double tickSeconds =
        static_cast<double>(pc::Machine::tickPeriod) / static_cast<double>(pc::pitHz);
    for (const LeadCase& c : cases) {
        const std::span<const orbit::RadioLatency> table =
            c.fastLine ? std::span<const orbit::RadioLatency>(orbit::fastLineLatencies)
                       : std::span<const orbit::RadioLatency>(orbit::radioLatencies);
        EXPECT_NEAR(orbit::leadSeconds(c.mode, table), c.leadTicks * tickSeconds, 1e-9) << c.name;
    }
}

} // namespace
