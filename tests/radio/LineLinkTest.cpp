// Lines collected across calls, the reply time-out, and lines that outgrow the buffer.
#include "SimulatedStation.h"

#include "radio/LineLink.h"
#include "sim/SerialConnection.h"

#include <array>
#include <string>

namespace {

class LineLinkTest : public SimulatedStation {
protected:
    LineLinkTest() { EXPECT_EQ(link.open(1, 4800, 8, 0, 2, 0, 0), 1); }

    void arrive(std::string_view text) {
        wire.line().send(text);
        machine.runTicks(2);
    }
    std::string lineText(uint16_t length) const {
        return std::string(reinterpret_cast<const char*>(link.line()), length);
    }

    std::string atDevice;
    sim::SerialConnection wire{machine, 1, pc::LineSettings::of(4800, 0x07),
                               [this](uint8_t b) { atDevice.push_back(static_cast<char>(b)); }};
    // The buffer between guard bytes that must never change.
    std::array<uint8_t, 12> storage{};
    uint8_t* buffer = storage.data() + 2;
    LineLink link{buffer, 8, ';', 2};
};

TEST_F(LineLinkTest, LineIsCollectedAcrossCalls) {
    arrive("FA");
    EXPECT_EQ(link.readLine(), 0);
    EXPECT_EQ(link.partialLength(), 2);
    arrive("0123;IF");
    const uint16_t length = link.readLine();
    EXPECT_EQ(length, 7);
    EXPECT_EQ(lineText(length), "FA0123;");
    EXPECT_EQ(link.readLine(), 0);
    arrive(";");
    EXPECT_EQ(link.readLine(), 3);
    EXPECT_EQ(lineText(3), "IF;");
}

TEST_F(LineLinkTest, TimeOutIsArmedBySendingAndDisarmedByACompleteLine) {
    EXPECT_EQ(link.timedOut(), 0);
    machine.runTicks(100);
    EXPECT_EQ(link.timedOut(), 0);

    link.sendLine("IF");
    EXPECT_EQ(link.deadline(), resident::tickCount + 36);
    machine.runTicks(35);
    EXPECT_EQ(link.timedOut(), 0);
    machine.runTicks(1);
    EXPECT_EQ(link.timedOut(), 1);
    EXPECT_EQ(atDevice, "IF;");

    link.sendLine("FAxx", 2);
    EXPECT_EQ(atDevice, "IF;");
    machine.runTicks(1);
    EXPECT_EQ(atDevice, "IF;FA;");
    arrive("?;");
    EXPECT_EQ(link.readLine(), 2);
    machine.runTicks(100);
    EXPECT_EQ(link.timedOut(), 0);
}

TEST_F(LineLinkTest, OverlongLineIsDroppedWithoutOverrunningTheBuffer) {
    arrive("0123456789ABCDEF;FA12;");
    EXPECT_EQ(link.readLine(), 5);
    EXPECT_EQ(lineText(5), "FA12;");
    // A line that fills the buffer exactly, terminator included, is whole.
    arrive("FA01234;");
    EXPECT_EQ(link.readLine(), 8);
    EXPECT_EQ(lineText(8), "FA01234;");
    // Outgrowing the buffer across calls drops it too.
    arrive("FA0123");
    EXPECT_EQ(link.readLine(), 0);
    arrive("45678;IF;");
    EXPECT_EQ(link.readLine(), 3);
    EXPECT_EQ(storage[0], 0);
    EXPECT_EQ(storage[1], 0);
    EXPECT_EQ(storage[10], 0);
    EXPECT_EQ(storage[11], 0);
}

// A backlog drains at once: of the lines waiting only the newest counts, and what waited (or had
// begun) before a query never passes for its answer nor disarms its time-out.
TEST_F(LineLinkTest, NewestLineWinsAndLinesFromBeforeTheQueryArePassedOver) {
    arrive("A1;B2;C3;D");
    uint16_t length = link.readNewestLine();
    EXPECT_EQ(lineText(length), "C3;");

    arrive("4;E5;F");
    link.passOverWaiting();
    link.sendLine("IF");
    const uint32_t armed = link.deadline();
    arrive("6;");
    EXPECT_EQ(link.readNewestLine(), 0);
    EXPECT_EQ(link.deadline(), armed);
    arrive("G7;");
    length = link.readNewestLine();
    EXPECT_EQ(lineText(length), "G7;");
    EXPECT_EQ(link.deadline(), 0u);
}

TEST_F(LineLinkTest, ResetDropsThePartialLineButKeepsTheTimeOut) {
    link.sendLine("IF");
    const uint32_t deadline = link.deadline();
    arrive("FA00;IF0");
    link.reset();
    EXPECT_EQ(link.partialLength(), 0);
    EXPECT_EQ(link.readLine(), 0);
    EXPECT_EQ(link.deadline(), deadline);
    arrive("IF;");
    EXPECT_EQ(link.readLine(), 3);
}

// A reply of known length is counted in from its beginning, a bounded number of bytes a call,
// whatever came before it.
TEST_F(LineLinkTest, CountedReplyBeginsAtItsStartAndTakesNoMoreThanTheBudget) {
    link.expect({6, 1, "FB"});
    const uint32_t armed = link.deadline();
    EXPECT_EQ(armed, resident::tickCount + 36);
    arrive("?;FA1;FB12");
    uint16_t budget = 5;
    EXPECT_EQ(link.takeReply(budget), 0);
    EXPECT_EQ(budget, 0);
    // "?;" is dropped as an older reply, "FA1;" is no beginning of "FB", and the "F" may be one.
    EXPECT_EQ(link.partialLength(), 1);
    budget = resident::everyByteWaiting;
    EXPECT_EQ(link.takeReply(budget), 0);
    EXPECT_EQ(link.partialLength(), 4);
    arrive("3;FB");
    EXPECT_EQ(link.takeReply(budget), 1);
    EXPECT_EQ(lineText(6), "FB123;");
    EXPECT_EQ(link.partialLength(), 0);
    EXPECT_EQ(link.deadline(), armed); // whether it answers is the caller's to say
}

// Of whole replies waiting only the newest counts; a query asked again keeps what was counted,
// and a command that awaits nothing ends the waiting without touching the time-out.
TEST_F(LineLinkTest, NewestCountedReplyWinsAndCountedBytesOutliveAQueryAskedAgain) {
    const LineLink::CountedReply frequency{5, 1, "FA"};
    link.expect(frequency);
    arrive("FA11;FA22;FA33;");
    uint16_t budget = 1;
    EXPECT_EQ(link.takeReply(budget), 0);
    EXPECT_EQ(link.waitingToRead(), 4);
    budget = resident::everyByteWaiting;
    EXPECT_EQ(link.takeReply(budget), 1);
    EXPECT_EQ(lineText(5), "FA33;");

    arrive("FA4");
    EXPECT_EQ(link.takeReply(budget), 0);
    const uint32_t armed = link.deadline();
    link.sendCommand("FA");
    machine.runTicks(1);
    arrive("4;");
    EXPECT_EQ(link.takeReply(budget), 0); // nothing awaited
    EXPECT_EQ(link.waitingToRead(), 2);
    EXPECT_EQ(link.deadline(), armed);
    link.expect(frequency);
    EXPECT_EQ(link.takeReply(budget), 1);
    EXPECT_EQ(lineText(5), "FA44;");
    EXPECT_EQ(atDevice, "FA;");
}

} // namespace
