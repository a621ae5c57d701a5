// The host machine of a program with nothing to do: it wakes every few seconds instead of on
// every tick, and whatever wakes it first sees every tick owed up to then.
#include "pc/Machine.h"
#include "pc/host/HostBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long tickNs = 54925439;

uint32_t ticks = 0;
constexpr uint32_t forever = 0xFFFFFFFF;
uint32_t quiet = forever;
// Nonzero: the program acts on every tick count that is a multiple of it, and is quiet between.
uint32_t actsEvery = 0;

void countTick(pc::Registers&, std::span<const uint8_t>) {
    ++ticks;
}

uint32_t policy() {
    return actsEvery != 0 ? actsEvery - 1 - ticks % actsEvery : quiet;
}

class HostIdleTicks : public ::testing::Test {
protected:
    void SetUp() override {
        machine.setVector(pc::Machine::userTickVector, pc::Vector(countTick));
        machine.setTickPolicy(policy);
        ticks = 0;
    }
    // Idles until `done`, for at most `limit`: how many times the machine woke.
    int idleUntil(const std::function<bool()>& done,
                  Clock::duration limit = std::chrono::seconds(30)) {
        const auto end = Clock::now() + limit;
        int wakes = 0;
        while (!done() && Clock::now() < end) {
            machine.idle();
            ++wakes;
        }
        return wakes;
    }
    static uint32_t ticksIn(Clock::duration span) {
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(span).count() / tickNs);
    }
    // The program stands still, as when it is stopped, until `count` ticks are owed to it.
    static void standStillFor(uint64_t count) {
        const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
        ASSERT_GE(timer, 0);
        const itimerspec period{{0, tickNs}, {0, tickNs}};
        ASSERT_EQ(::timerfd_settime(timer, 0, &period, nullptr), 0);
        for (uint64_t owed = 0; owed < count;) {
            uint64_t expirations = 0;
            ASSERT_EQ(::read(timer, &expirations, sizeof expirations), sizeof expirations);
            owed += expirations;
        }
        ::close(timer);
    }

    // No runtime directory: nothing here is offered to other programs.
    pc::Machine machine{std::make_unique<pc::host::HostBackend>("")};
    pc::MachineScope scope{machine};
};

TEST_F(HostIdleTicks, IdleProgramWakesSeldomAndKeepsItsTickCount) {
    const auto begun = Clock::now();
    const int wakes = idleUntil([] { return ticks >= 18; });
    const auto spent = Clock::now() - begun;
    EXPECT_LE(wakes, 3) << "for a second of ticks";
    // Every tick owed was delivered at the last wake, and none twice.
    EXPECT_GE(ticks + 1, ticksIn(spent) - ticksIn(std::chrono::milliseconds(200)));
    EXPECT_LE(ticks, ticksIn(spent) + 1);
}

TEST_F(HostIdleTicks, ProgramWithWorkGetsEveryTickOnTime) {
    quiet = 0;
    const int wakes = idleUntil([] { return ticks >= 9; });
    quiet = forever;
    EXPECT_GE(ticks, 9u);
    EXPECT_GE(wakes, static_cast<int>(ticks));
}

// Between the ticks it acts on the program sleeps; it wakes about once for each, and is given
// every tick it slept through.
TEST_F(HostIdleTicks, ProgramQuietBetweenTicksWakesOnceForEach) {
    actsEvery = 6;
    const auto begun = Clock::now();
    const int wakes = idleUntil([] { return ticks >= 27; });
    const auto spent = Clock::now() - begun;
    actsEvery = 0;
    EXPECT_GE(ticks, 27u);
    EXPECT_LE(wakes, static_cast<int>(ticks / 6) + 2);
    EXPECT_GE(ticks + 1, ticksIn(spent) - ticksIn(std::chrono::milliseconds(400)));
    EXPECT_LE(ticks, ticksIn(spent) + 1);
}

// The program did not run for a while: a loaded host's late ticks are all delivered, so that
// time-outs keep their length; a suspension's seconds of them are skipped, not fired at once.
TEST_F(HostIdleTicks, OwedTicksComeAfterADelayAndAreSkippedAfterASuspension) {
    quiet = 0;
    const struct {
        const char* what;
        uint64_t ticksAway;
        bool delivered;
    } cases[] = {
        {"late by a few ticks", 5, true},
        {"suspended past the late limit", pc::TickSleep::maxLateTicks + 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine.idle(); // what was owed before is taken
        const uint32_t before = ticks;
        const auto left = Clock::now();
        standStillFor(c.ticksAway);
        machine.idle();
        const uint32_t taken = ticks - before;
        if (c.delivered) {
            const uint32_t owed = ticksIn(Clock::now() - left);
            EXPECT_GE(taken + 1, owed);
            EXPECT_LE(taken, owed + 1);
        } else {
            // One for the time away, and perhaps the next, on time.
            EXPECT_LE(taken, 2u) << "the clock goes on from now";
        }
    }
    quiet = forever;
}

TEST_F(HostIdleTicks, DeviceThatWakesTheProgramSeesTheTicksOwed) {
    const int device = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    ASSERT_GE(device, 0);
    const itimerspec once{{0, 0}, {0, 600'000'000}};
    ::timerfd_settime(device, 0, &once, nullptr);
    auto* backend = static_cast<pc::host::HostBackend*>(&machine.backend());
    const auto begun = Clock::now();
    uint32_t seen = 0;
    bool woken = false;
    backend->watch(device, POLLIN, [&](short) {
        uint64_t expirations = 0;
        [[maybe_unused]] ssize_t n = ::read(device, &expirations, sizeof expirations);
        seen = ticks;
        woken = true;
        backend->unwatch(device);
    });
    idleUntil([&] { return woken; });
    ASSERT_TRUE(woken);
    const uint32_t owed = ticksIn(Clock::now() - begun);
    EXPECT_GE(seen + 1, owed);
    ::close(device);
}

} // namespace
