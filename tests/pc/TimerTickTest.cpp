// The BIOS timer path in virtual time: IRQ 0 counts the tick, calls INT 1Ch and ends the
// interrupt; time moves only when the program idles or the test advances it.
#include "pc/Cpu.h"
#include "pc/Interrupts.h"
#include "pc/Machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::Machine;

std::vector<std::string> trace;
pc::Vector previousTick;

void userTick(pc::Registers&, std::span<const uint8_t>) {
    pc::Machine& m = pc::machine();
    // Bit 0 of the in-service register is IRQ 0. It is set here while the tick's interrupt has not
    // been ended yet.
    const bool timerInService = m.pics().master().isr() & 0x01;
    trace.push_back(std::string("tick") + (pc::interruptsEnabled() ? " enabled" : "") +
                    (timerInService ? " in service" : ""));
}

void chainingTick(pc::Registers& regs, std::span<const uint8_t> data) {
    // Recorded before passing the tick on, so the trace gives the order in which the two handlers
    // ran.
    trace.push_back("hook");
    dos::chainTo(previousTick, regs, data);
}

class TimerTick : public ::testing::Test {
protected:
    void SetUp() override {
        trace.clear();
        // Applies to the fixture's machine, which scope has already made current.
        dos::setVector(0x1C, pc::Vector(userTick));
    }
    Machine machine;
    pc::MachineScope scope{machine};
};

TEST_F(TimerTick, UserTickRunsWithInterruptsOffAndTheTimerInService) {
    machine.runTicks(3);
    EXPECT_EQ(trace, std::vector<std::string>(3, "tick in service"));
    EXPECT_EQ(machine.bios().dword(pc::BiosDataArea::tickCount), 3u);
    // Clear again after the handler: the interrupt was ended, without which the controller would
    // hold back later ticks.
    EXPECT_EQ(machine.pics().master().isr(), 0);
}

TEST_F(TimerTick, IdleMovesTimeToTheNextTickExactly) {
    machine.advance(100);
    pc::idle();
    // Starting 100 into the first period, idling stops at the period's end and not one full period
    // later. The second call covers a whole one.
    EXPECT_EQ(machine.events().now(), Machine::tickPeriod);
    pc::idle();
    EXPECT_EQ(machine.events().now(), 2 * Machine::tickPeriod);
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(TimerTick, TimeStandsStillWithoutIdleOrAdvance) {
    for (int i = 0; i < 1000; ++i) {
        pc::disableInterrupts();
        pc::enableInterrupts();
    }
    EXPECT_EQ(machine.events().now(), 0u);
    EXPECT_TRUE(trace.empty());
}

TEST_F(TimerTick, TicksWhileInterruptsAreOffCollapseIntoOne) {
    pc::disableInterrupts();
    machine.runTicks(5);
    EXPECT_TRUE(trace.empty());
    pc::enableInterrupts();
    // The interrupt controller remembers one request per line, not a number of them, so five ticks
    // leave a single one to deliver.
    EXPECT_EQ(trace.size(), 1u);
}

TEST_F(TimerTick, MaskedTimerIsNotCounted) {
    // Port 0x21 is the master controller's mask and bit 0 is IRQ 0. The count stays at 0 too,
    // because it is the interrupt's handler that adds to it.
    machine.bus().out(0x21, 0x01);
    machine.runTicks(4);
    EXPECT_EQ(machine.bios().dword(pc::BiosDataArea::tickCount), 0u);
    EXPECT_TRUE(trace.empty());
}

TEST_F(TimerTick, HookChainsToTheHandlerItReplaced) {
    // Read before the replacement, since chainingTick needs it from the first tick on.
    previousTick = dos::getVector(0x1C);
    dos::setVector(0x1C, pc::Vector(chainingTick));
    machine.runTicks(2);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"hook", "tick in service", "hook", "tick in service"}));
    dos::setVector(0x1C, previousTick);
    machine.runTicks(1);
    EXPECT_EQ(trace.back(), "tick in service");
    // Two hooked ticks left two entries each and the last, with the old handler back, left one.
    EXPECT_EQ(trace.size(), 5u);
}

TEST_F(TimerTick, CountWrapsAtMidnight) {
    // The first of the two ticks reaches a full day, which turns the count to 0 and sets the flag;
    // the second makes it 1.
    machine.bios().setDword(pc::BiosDataArea::tickCount, pc::BiosDataArea::ticksPerDay - 1);
    machine.runTicks(2);
    EXPECT_EQ(machine.bios().dword(pc::BiosDataArea::tickCount), 1u);
    EXPECT_EQ(machine.bios().byte(pc::BiosDataArea::midnightFlag), 1);
}

TEST(EventQueue, PeriodicSourceKeepsItsDeadlinesWhenRunLate) {
    pc::EventQueue q;
    std::vector<pc::Time> runs;
    q.every(10, 10, [&] { runs.push_back(q.now()); });
    // The 1000 added marks the single action, so 1025 in the result is this one, run between the
    // periodic 20 and 30.
    q.at(25, [&] { runs.push_back(1000 + q.now()); });
    while (q.runNext(45)) {
    }
    EXPECT_EQ(runs, (std::vector<pc::Time>{10, 20, 1025, 30, 40}));
    q.setNow(97); // the clock jumps, as a late host does
    while (q.runNext(97)) {
    }
    // The deadlines 50 to 90 are all owed and run with the clock at 97. The next is 100 and not
    // 107, as it follows from the last deadline and not from the time of the run.
    EXPECT_EQ(runs.back(), 97u); // each owed deadline ran, and the next is still on the grid
    EXPECT_EQ(q.nextDeadline(), 100u);
}

TEST(EventQueue, ActionMayCancelItsOwnSource) {
    pc::EventQueue q;
    int runs = 0;
    // Has to exist before the lambda that captures it by reference; it gets its value when every()
    // returns, ahead of the first run.
    pc::EventQueue::Id id = 0;
    id = q.every(5, 5, [&] {
        if (++runs == 2) {
            q.cancel(id);
        }
    });
    while (q.runNext(100)) {
    }
    EXPECT_EQ(runs, 2);
    // The source removed itself in its second run, at 10, and was not queued again afterwards.
    EXPECT_FALSE(q.nextDeadline());
}

TEST(CurrentMachine, ScopeRestoresThePreviousMachine) {
    pc::Machine& outer = pc::machine();
    {
        Machine inner;
        // Declared after inner, so it puts the previous machine back before inner is destroyed.
        pc::MachineScope scope(inner);
        EXPECT_EQ(&pc::machine(), &inner);
        pc::disableInterrupts();
        // The interrupt flag belongs to the machine: turning it off in inner leaves outer's alone.
        EXPECT_TRUE(outer.interruptsEnabled());
    }
    EXPECT_EQ(&pc::machine(), &outer);
}

} // namespace
