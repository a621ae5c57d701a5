// The printer port's data lines against the simulated port on LPT1, in virtual time.
#include "SimulatedStation.h"

#include "pc/RecordedPrinterLine.h"
#include "radio/ParallelPort.h"
#include "sim/PrinterConnection.h"

#include <vector>

namespace {

using Write = pc::RecordedPrinterLine::Write;

// The simulated printer is LPT1 at 378h, and no other port has one. The clock starts at 0 in each
// test, which lets the tests give absolute ticks.
class ParallelPortTest : public SimulatedStation {
protected:
    sim::PrinterConnection printer{machine, 1};
    ParallelPort lpt;
};

// Address 0 has the port looked up by its LPT number; with an address given, even a number like 7
// will do.
TEST_F(ParallelPortTest, OpenResetsThePrinterSideForASecond) {
    struct Case {
        uint16_t lptNumber;
        uint16_t baseAddress;
    };
    for (const Case c : {Case{1, 0}, Case{7, 0x378}}) {
        SCOPED_TRACE(c.lptNumber);
        const uint32_t start = resident::tickCount;
        printer.line().clearWrites();
        ASSERT_EQ(lpt.open(c.lptNumber, c.baseAddress), 1);
        EXPECT_EQ(lpt.baseAddress(), 0x378);
        // The PC timer ticks about 18.2 times a second, so 18 ticks are just under a second. The
        // data lines are written once, after the wait.
        EXPECT_EQ(resident::tickCount, start + 18);
        EXPECT_EQ(printer.line().control(), 0x00);
        EXPECT_EQ(printer.line().writes(), (std::vector<Write>{{start + 18, 0x00}}));
        lpt.close();
    }
}

TEST_F(ParallelPortTest, ConfiguredAddressWinsOverTheBiosOne) {
    printer.line().clearWrites();
    ASSERT_EQ(lpt.open(1, 0x278), 1);
    EXPECT_EQ(lpt.baseAddress(), 0x278);
    lpt.writeData(0x01);
    EXPECT_TRUE(printer.line().writes().empty()); // LPT1 at 378h, as the BIOS lists it, is left be
}

// LPT2 is refused because the printer here is LPT1. The clock stays at 0 throughout, as the
// failure comes before the reset wait.
TEST_F(ParallelPortTest, NoAddressFailsAtOnce) {
    for (const uint16_t lptNumber : {0, 2, 5}) {
        SCOPED_TRACE(lptNumber);
        EXPECT_EQ(lpt.open(lptNumber, 0), 0);
        EXPECT_EQ(resident::tickCount, 0u);
    }
    lpt.writeData(0x01); // a closed port writes nowhere
    EXPECT_TRUE(printer.line().writes().empty());
}

// After a refusal the address is 0 again, so neither a write nor a close reaches the other
// program's port. The same object can be opened once the port is let go.
TEST_F(ParallelPortTest, PortAnotherProgramHoldsFailsAtOnceAndIsForgotten) {
    holdElsewhere(0x378);
    EXPECT_EQ(lpt.open(1, 0), 0);
    EXPECT_EQ(resident::tickCount, 0u);
    EXPECT_EQ(lpt.baseAddress(), 0);
    printer.line().clearWrites();
    lpt.writeData(0x01);
    lpt.close();
    EXPECT_TRUE(printer.line().writes().empty());
    holdElsewhere(0x378, false);
    EXPECT_EQ(lpt.open(1, 0), 1);
}

// Each change writes the whole byte, worked out from the last one: 01h, then 05h with the second
// bit added, then 04h with the first removed.
TEST_F(ParallelPortTest, BitsSetAndClearedOnTheLastValueAndCloseDropsTheLines) {
    ASSERT_EQ(lpt.open(1, 0), 1);
    printer.line().clearWrites();
    lpt.setBits(0x01);
    lpt.setBits(0x04);
    lpt.clearBits(0x01);
    EXPECT_EQ(lpt.data(), 0x04);
    printer.line().setStatus(0x5F);
    EXPECT_EQ(lpt.readStatus(), 0x5F);
    lpt.close();
    lpt.close();
    // The ticks all read 18 because opening took that long and nothing since has let time pass.
    // The single 00h at the end shows that the second close wrote nothing.
    EXPECT_EQ(printer.line().writes(),
              (std::vector<Write>{{18, 0x01}, {18, 0x05}, {18, 0x04}, {18, 0x00}}));
    EXPECT_EQ(lpt.baseAddress(), 0);
}

} // namespace
