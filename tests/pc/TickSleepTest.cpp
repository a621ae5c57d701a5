// The timer ticks of a program that sleeps through its quiet ones: the tick it wakes for, and
// the ticks owed that it is given when it wakes.
#include "pc/TickSleep.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using pc::TickSleep;

constexpr uint32_t forever = 0xFFFFFFFF;

TEST(TickSleep, WakesForTheFirstTickThatMayShowSomething) {
    const struct {
        uint32_t quiet;
        uint64_t wake; // after 10 ticks taken
    } cases[] = {
        {0, 11},
        {1, 12},
        {17, 28},
        {TickSleep::longestSleep - 1, 10 + TickSleep::longestSleep},
        {forever, 10 + TickSleep::longestSleep}, // a program with nothing to do still wakes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quiet);
        TickSleep ticks;
        ticks.take(10);
        EXPECT_EQ(ticks.wakeTick(c.quiet), c.wake);
    }
}

// Every tick owed is given, in order, up to the ticks slept through and a loaded host's delay;
// beyond that the program was suspended and only one tick is given for the time away.
TEST(TickSleep, OwedTicksAreGivenUnlessTheProgramWasSuspended) {
    const struct {
        const char* what;
        uint32_t slept; // 0: awake for every tick
        uint64_t owed;
        uint64_t given;
    } cases[] = {
        {"on time", 0, 1, 1},
        {"a loaded host's delay", 0, TickSleep::maxLateTicks, TickSleep::maxLateTicks},
        {"suspended", 0, TickSleep::maxLateTicks + 1, 1},
        {"slept through 17, on time", 17, 18, 18},
        {"slept through 17, then delayed", 17, 17 + TickSleep::maxLateTicks,
         17 + TickSleep::maxLateTicks},
        {"slept through 17, then suspended", 17, 18 + TickSleep::maxLateTicks, 1},
        {"asleep with nothing to do", forever, TickSleep::longestSleep, TickSleep::longestSleep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TickSleep ticks;
        if (c.slept != 0) {
            ticks.sleep(c.slept);
        }
        EXPECT_EQ(ticks.take(c.owed), c.given);
        EXPECT_EQ(ticks.ticksTaken(), c.owed) << "the timer's count goes on";
        EXPECT_EQ(ticks.take(TickSleep::maxLateTicks + 1), 1u) << "a sleep counts once";
    }
}

// Woken early (a call, a byte), the program goes back to sleep: the ticks slept are counted from
// the last ones taken, whatever it said in between.
TEST(TickSleep, SleepsBetweenTakesCountTheLongest) {
    TickSleep ticks;
    ticks.sleep(30);
    ticks.sleep(5);
    EXPECT_EQ(ticks.take(30 + TickSleep::maxLateTicks), 30 + TickSleep::maxLateTicks);
}

} // namespace
