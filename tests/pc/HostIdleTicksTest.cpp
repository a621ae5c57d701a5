// The host machine of a program with nothing to do: it wakes every few seconds instead of on
// every tick, and whatever wakes it first sees every tick owed up to then.
#include "pc/Machine.h"
#include "pc/host/HostBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <poll.h>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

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
    // Idles for about `span`: how many times the machine woke, and the ticks it delivered.
    int idleFor(Clock::duration span) {
        const auto end = Clock::now() + span;
        int wakes = 0;
        while (Clock::now() < end) {
            machine.idle();
            ++wakes;
        }
        return wakes;
    }
    static uint32_t ticksIn(Clock::duration span) {
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(span).count() / 54925439);
    }

    // No runtime directory: nothing here is offered to other programs.
    pc::Machine machine{std::make_unique<pc::host::HostBackend>("")};
    pc::MachineScope scope{machine};
};

TEST_F(HostIdleTicks, IdleProgramWakesSeldomAndKeepsItsTickCount) {
    const auto begun = Clock::now();
    const int wakes = idleFor(std::chrono::milliseconds(3000));
    const auto spent = Clock::now() - begun;
    EXPECT_LE(wakes, 3);
    // Every tick owed was delivered at the last wake, and none twice.
    EXPECT_GE(ticks + 1, ticksIn(spent) - ticksIn(std::chrono::milliseconds(200)));
    EXPECT_LE(ticks, ticksIn(spent) + 1);
}

TEST_F(HostIdleTicks, ProgramWithWorkGetsEveryTickOnTime) {
    quiet = 0;
    const int wakes = idleFor(std::chrono::milliseconds(500));
    quiet = forever;
    EXPECT_GE(wakes, static_cast<int>(ticks));
}

// Between the ticks it acts on the program sleeps; it wakes about once for each, and is given
// every tick it slept through.
TEST_F(HostIdleTicks, ProgramQuietBetweenTicksWakesOnceForEach) {
    actsEvery = 6;
    const auto begun = Clock::now();
    const int wakes = idleFor(std::chrono::milliseconds(1500));
    const auto spent = Clock::now() - begun;
    actsEvery = 0;
    EXPECT_LE(wakes, static_cast<int>(ticks / 6) + 2);
    EXPECT_GE(ticks + 1, ticksIn(spent) - ticksIn(std::chrono::milliseconds(400)));
    EXPECT_LE(ticks, ticksIn(spent) + 1);
}

// The program did not run for a while: a loaded host's late ticks are all delivered, so that
// time-outs keep their length; a suspension's seconds of them are skipped, not fired at once.
TEST_F(HostIdleTicks, OwedTicksComeAfterADelayAndAreSkippedAfterASuspension) {
    using std::chrono::milliseconds;
    constexpr auto tick = std::chrono::nanoseconds(54925439);
    quiet = 0;
    const struct {
        const char* what;
        Clock::duration away;
        bool delivered;
    } cases[] = {
        {"late by a second", milliseconds(1000), true},
        {"suspended past the late limit", tick * (pc::TickSleep::maxLateTicks + 18), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine.idle(); // what was owed before is taken
        const uint32_t before = ticks;
        const auto left = Clock::now();
        std::this_thread::sleep_for(c.away); // the program stands still, as when stopped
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
    while (!woken) {
        machine.idle();
    }
    const uint32_t owed = ticksIn(Clock::now() - begun);
    EXPECT_GE(seen + 1, owed);
    ::close(device);
}

} // namespace
