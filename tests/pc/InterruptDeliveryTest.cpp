// Hardware interrupt delivery through the two controllers: order, nesting, masking and the
// end-of-interrupt, at the cpu's delivery points.
#include "pc/Cpu.h"
#include "pc/Machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::Machine;

// Shared between the tests and the handlers, which are plain functions and cannot reach the
// fixture. It outlives each test, so SetUp empties it.
std::vector<std::string> trace;

// The two controllers have separate vector ranges: IRQ 4 gives 0x0C, IRQ 9 gives 0x70 + 9 - 8 =
// 0x71.
uint8_t vectorOf(int irq) {
    return static_cast<uint8_t>(irq < 8 ? 0x08 + irq : 0x70 + irq - 8);
}

// An interrupt from the slave is in service at both controllers, so IRQ 9 needs the command at
// 0xA0 and at 0x20. The command names no line: it ends the highest-priority one in service.
void endOfInterrupt(int irq) {
    if (irq > 7) {
        pc::machine().bus().out(0xA0, 0x20);
    }
    pc::machine().bus().out(0x20, 0x20);
}

// A handler per line that records itself and ends its interrupt, unless a test wants it to
// do more inside.
template <int Irq> void recordingHandler(pc::Registers&, std::span<const uint8_t>) {
    trace.push_back("irq" + std::to_string(Irq));
    endOfInterrupt(Irq);
}

class InterruptDelivery : public ::testing::Test {
protected:
    void SetUp() override {
        trace.clear();
        install<1>();
        install<3>();
        install<4>();
        install<5>();
        install<9>();
    }
    // The handler is passed no line number, so each line gets its own instantiation with the
    // number built in.
    template <int Irq> void install() {
        machine.setVector(vectorOf(Irq), pc::Vector(recordingHandler<Irq>));
    }
    // The line stays high afterwards. Raising it again is no new request until setLine has dropped
    // it.
    void raise(int irq) { machine.pics().setLine(static_cast<uint8_t>(irq), true); }

    Machine machine;
    pc::MachineScope scope{machine};
};

TEST_F(InterruptDelivery, PendingLinesWaitForTheFlagAndComeInPriorityOrder) {
    // With the flag clear the requests pile up, so the order seen later comes from priority and
    // not from the order of raising.
    pc::disableInterrupts();
    raise(4);
    raise(9);
    raise(1);
    raise(3);
    EXPECT_TRUE(trace.empty());
    pc::enableInterrupts();
    // The slave's line enters through the master's IRQ 2, so IRQ 9 outranks IRQ 3.
    EXPECT_EQ(trace, (std::vector<std::string>{"irq1", "irq9", "irq3", "irq4"}));
}

TEST_F(InterruptDelivery, MaskedLineWaitsUntilUnmasked) {
    machine.bus().out(0x21, 0x10);
    pc::disableInterrupts();
    raise(4);
    pc::enableInterrupts();
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(machine.bus().in(0x21), 0x10);
    machine.bus().out(0x21, 0x00);
    // The flag is already set here; the call is repeated because it is a delivery point, where the
    // unmasked request gets taken.
    pc::enableInterrupts();
    EXPECT_EQ(trace, std::vector<std::string>{"irq4"});
}

TEST_F(InterruptDelivery, SlaveLineMaskedAtEitherController) {
    for (uint16_t maskPort : {uint16_t{0xA1}, uint16_t{0x21}}) {
        trace.clear();
        // IRQ 9 is input 1 of the slave, hence bit 0x02 there. At the master it arrives through
        // IRQ 2, hence bit 0x04.
        const uint8_t bit = maskPort == 0xA1 ? 0x02 : 0x04;
        machine.bus().out(maskPort, bit);
        // The line is still high from the first pass, and without this drop the second raise would
        // make no edge.
        machine.pics().setLine(9, false);
        raise(9);
        pc::enableInterrupts();
        EXPECT_TRUE(trace.empty()) << maskPort;
        machine.bus().out(maskPort, 0);
        pc::enableInterrupts();
        EXPECT_EQ(trace, std::vector<std::string>{"irq9"}) << maskPort;
    }
}

void nestingHandler(pc::Registers&, std::span<const uint8_t>) {
    trace.push_back("irq4 in");
    pc::machine().pics().setLine(1, true); // higher priority: nests at the next sti
    pc::machine().pics().setLine(5, true); // lower priority: waits for this EOI
    pc::enableInterrupts();
    trace.push_back("irq4 sti");
    endOfInterrupt(4);
    // IRQ 4 is no longer in service, so the waiting IRQ 5 runs here, still inside this handler and
    // before "irq4 out".
    pc::enableInterrupts();
    trace.push_back("irq4 out");
}

TEST_F(InterruptDelivery, HigherPriorityNestsInsideAHandlerThatEnables) {
    machine.setVector(vectorOf(4), pc::Vector(nestingHandler));
    raise(4);
    pc::enableInterrupts();
    EXPECT_EQ(trace, (std::vector<std::string>{"irq4 in", "irq1", "irq4 sti", "irq5", "irq4 out"}));
}

void flagCheckingHandler(pc::Registers&, std::span<const uint8_t>) {
    trace.push_back(pc::interruptsEnabled() ? "enabled" : "disabled");
    // Raised inside a handler that keeps interrupts off: nothing nests.
    pc::machine().pics().setLine(1, true);
    // This frees the controller to offer IRQ 1, but the clear flag holds it until the handler has
    // returned.
    endOfInterrupt(4);
}

TEST_F(InterruptDelivery, HandlerRunsWithTheFlagClearAndNothingNestsWithoutSti) {
    machine.setVector(vectorOf(4), pc::Vector(flagCheckingHandler));
    raise(4);
    pc::enableInterrupts();
    EXPECT_EQ(trace, (std::vector<std::string>{"disabled", "irq1"}));
    EXPECT_TRUE(pc::interruptsEnabled());
}

void silentHandler(pc::Registers&, std::span<const uint8_t>) {
    trace.push_back("irq3 without eoi");
}

TEST_F(InterruptDelivery, MissingEndOfInterruptBlocksEqualAndLowerPriorityOnly) {
    machine.setVector(vectorOf(3), pc::Vector(silentHandler));
    raise(3);
    pc::enableInterrupts();
    raise(4);
    raise(1);
    pc::enableInterrupts();
    EXPECT_EQ(trace, (std::vector<std::string>{"irq3 without eoi", "irq1"}));
    // Only bit 3 is left: IRQ 1 nested above IRQ 3, and its end of interrupt cleared its own bit,
    // the higher of the two.
    EXPECT_EQ(machine.pics().master().isr(), 0x08);
    // Ends IRQ 3 on behalf of its handler, which lets IRQ 4 through.
    machine.bus().out(0x20, 0x20);
    pc::enableInterrupts();
    EXPECT_EQ(trace.back(), "irq4");
}

// With MasterOnly set, the slave's in-service bit stays on after the handler returns.
template <bool MasterOnly> void slaveHandler(pc::Registers&, std::span<const uint8_t>) {
    trace.push_back("irq9");
    if (!MasterOnly) {
        pc::machine().bus().out(0xA0, 0x20);
    }
    pc::machine().bus().out(0x20, 0x20);
}

TEST_F(InterruptDelivery, SlaveInterruptNeedsAnEndOfInterruptOnBothControllers) {
    machine.setVector(vectorOf(9), pc::Vector(slaveHandler<true>));
    raise(9);
    pc::enableInterrupts();
    // Dropping the line first makes the next raise a real request, so only the slave's in-service
    // bit can be holding it back.
    machine.pics().setLine(9, false);
    raise(9);
    pc::enableInterrupts();
    // The slave still holds IRQ 9 in service, so the second request waits.
    EXPECT_EQ(trace, std::vector<std::string>{"irq9"});
    EXPECT_EQ(machine.pics().slave().isr(), 0x02);
    machine.bus().out(0xA0, 0x20);
    pc::enableInterrupts();
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(InterruptDelivery, LineThatDropsBeforeDeliveryWithdrawsItsRequest) {
    pc::disableInterrupts();
    raise(4);
    machine.pics().setLine(4, false);
    pc::enableInterrupts();
    EXPECT_TRUE(trace.empty());
}

TEST_F(InterruptDelivery, LineHeldHighInterruptsOnceUntilItDropsAndRisesAgain) {
    raise(4);
    pc::enableInterrupts();
    // The handler has already ended its interrupt, so nothing is in service; the request is
    // missing only because the line never fell.
    raise(4);
    pc::enableInterrupts();
    EXPECT_EQ(trace.size(), 1u);
    machine.pics().setLine(4, false);
    raise(4);
    pc::enableInterrupts();
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(InterruptDelivery, LineWithoutHandlerIsEndedByTheDefaultHandler) {
    // SetUp installs nothing for IRQ 6 or 7. A bit left in service by the first would also block
    // the second.
    raise(6);
    pc::enableInterrupts();
    EXPECT_EQ(machine.pics().master().isr(), 0);
    raise(7);
    pc::enableInterrupts();
    EXPECT_EQ(machine.pics().master().isr(), 0);
}

TEST_F(InterruptDelivery, CommandPortReadsRequestOrInServiceAsSelected) {
    // The handler sends no end of interrupt, so IRQ 3 stays in service while IRQ 4 is requested.
    // The two registers then read differently, 0x08 and 0x10.
    machine.setVector(vectorOf(3), pc::Vector(silentHandler));
    raise(3);
    pc::enableInterrupts();
    pc::disableInterrupts();
    raise(4);
    pc::IoBus& bus = machine.bus();
    EXPECT_EQ(bus.in(0x20), 0x10); // IRR by default
    bus.out(0x20, 0x0B);
    EXPECT_EQ(bus.in(0x20), 0x08);
    bus.out(0x20, 0x0A);
    EXPECT_EQ(bus.in(0x20), 0x10);
}

TEST_F(InterruptDelivery, InitialisationSetsTheVectorBase) {
    pc::IoBus& bus = machine.bus();
    // The order matters: after ICW1 the next three writes to 0x21 are taken as ICW2 to ICW4 and
    // not as masks.
    bus.out(0x20, 0x11);        // ICW1, ICW4 follows
    bus.out(0x21, 0x50);        // ICW2: vectors 50h-57h
    bus.out(0x21, 0x04);        // ICW3
    bus.out(0x21, 0x01);        // ICW4
    EXPECT_EQ(bus.in(0x21), 0); // the mask is cleared, ICWs do not reach it
    machine.setVector(0x54, pc::Vector(recordingHandler<4>));
    raise(4);
    pc::enableInterrupts();
    EXPECT_EQ(trace, std::vector<std::string>{"irq4"});
}

TEST(IoBus, UnclaimedPortReadsFFAndLaterAttachmentWins) {
    struct Latch : pc::IoDevice {
        uint8_t value = 0;
        // Adding the offset to the value shows both which device answered and which offset it was
        // given: 0x40 read at 0x3FF gives 0x40 + 7 = 0x47.
        uint8_t read(uint16_t offset) override { return static_cast<uint8_t>(value + offset); }
        void write(uint16_t, uint8_t v) override { value = v; }
    };
    pc::IoBus bus;
    Latch a;
    Latch b;
    EXPECT_EQ(bus.in(0x3F8), 0xFF);
    bus.attach(0x3F8, 8, a);
    bus.out(0x3FA, 0x40);
    EXPECT_EQ(bus.in(0x3FF), 0x47);
    EXPECT_EQ(bus.in(0x400), 0xFF);
    // Covers the first port only, so the write below reaches b and leaves a's 0x40 alone.
    bus.attach(0x3F8, 1, b);
    bus.out(0x3F8, 0x10);
    EXPECT_EQ(b.value, 0x10);
    EXPECT_EQ(a.value, 0x40);
    // Removing b uncovers a at the shared port, with its value intact.
    bus.detach(b);
    EXPECT_EQ(bus.in(0x3F8), 0x40);
}

} // namespace
