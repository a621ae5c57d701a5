// What the three CAT drivers have in common: a radio that does not answer at selection is
// refused, after the driver's destructor has said its last frames.
#include "CatStation.h"

#include "sim/Ft817Simulator.h"

#include <gtest/gtest.h>

namespace {

class CatRadioTest : public CatStation<sim::Ft817Simulator, Radio> {};

TEST_F(CatRadioTest, RadioThatDoesNotAnswerIsRefusedWithinItsTimeouts) {
    struct Case {
        uint16_t type;
        const char* wire;
        uint32_t timeouts; // waits of 18 ticks, the destructor's included
    };
    const Case cases[] = {
        {radioFt847, "00 00 00 00 00 | 00 00 00 00 03 | 00 00 00 00 8E | 00 00 00 00 80", 2},
        {radioFt817, "00 00 00 00 82 | 00 00 00 00 03 | 00 00 00 00 82", 3},
        {radioFt100, "00 00 00 00 05 | 00 00 00 00 F7 | 00 00 00 00 01", 3},
    };
    simulator.setSilent(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const uint32_t before = resident::tickCount;
        EXPECT_EQ(make(configFor(c.type, 1)), nullptr);
        EXPECT_EQ(resident::tickCount - before, c.timeouts * replyTicks);
        EXPECT_EQ(resident::heap.liveCount(), 0);
        settle();
        EXPECT_EQ(sentFrames(), c.wire);
    }
}

} // namespace
