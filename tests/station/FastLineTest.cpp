// With QVFAST=1 a driver that counts its replies in byte by byte takes every byte waiting in a
// poll: the same update ends in fewer ticks, on the same dials.
#include "TunerStation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class FastLine : public TunerStation {
protected:
    ~FastLine() override { resident::bytesPerPoll = 1; }

    // The ticks of one update of `radio`'s station, and the dials after it.
    std::pair<uint32_t, std::vector<uint32_t>> update(const StationRadio& radio,
                                                      uint16_t bytesPerPoll) {
        resident::bytesPerPoll = bytesPerPoll;
        RadioOnLine line(*this, radio);
        EXPECT_EQ(tuner.selectMode(stationOf(radio)), 1);
        ticksToWait();
        machine.runTicks(1);
        tuner.setVelocity(1.5e-5);
        const uint32_t ticks = ticksToWait();
        machine.runTicks(5); // the last command reaches the radio
        const std::vector<uint32_t> dials = line.device.panel();
        tuner.halt();
        machine.runTicks(2);
        return {ticks, dials};
    }
};

TEST_F(FastLine, UpdateEndsSoonerOnTheSameDials) {
    // The drivers that take a reply byte by byte.
    const std::set<std::string> byteByByte = {"ts2000", "ts2000 xcvr", "ft847", "ft847 xcvr",
                                              "ft817",  "ft817 xcvr",  "ft100", "ft100 xcvr",
                                              "icom",   "ic821 xcvr",  "ic910", "ic910 xcvr"};
    for (const StationRadio& radio : stationRadios) {
        if (!byteByByte.contains(radio.name)) {
            continue;
        }
        SCOPED_TRACE(radio.name);
        const auto specified = update(radio, 1);
        const auto fast = update(radio, resident::everyByteWaiting);
        EXPECT_LT(fast.first, specified.first);
        EXPECT_EQ(fast.second, specified.second);
    }
}

} // namespace
