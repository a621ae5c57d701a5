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
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

uint32_t ticks = 0;
bool ticksMayWait = true;

void countTick(pc::Registers&, std::span<const uint8_t>) {
    ++ticks;
}

bool policy() {
    return ticksMayWait;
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
    ticksMayWait = false;
    const int wakes = idleFor(std::chrono::milliseconds(500));
    ticksMayWait = true;
    EXPECT_GE(wakes, static_cast<int>(ticks));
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
