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

// A reply of known shape is found wherever noise leaves it: bytes that do not fit where they fall
// end what was counted, and the reply is looked for again from the byte after its first.
TEST_F(LineLinkTest, CountedReplyIsFoundWhereverNoiseLeavesIt) {
    struct Case {
        const char* what;
        const char* shape;
        const char* bytes;
        const char* reply;
    };
    const Case cases[] = {
        {"noise before it", "FA##;", "x\xff?F9F;FA12;", "FA12;"},
        {"a letter where a digit belongs", "FA##;", "FA1FA23;", "FA23;"},
        {"a terminator too early", "FA###;", "FA1;FA234;", "FA234;"},
        {"no terminator where one belongs", "FA#;", "FA12FA3;", "FA3;"},
        {"a second line that is not the one awaited", "FA#;FB#;", "FA1;FA2;FB3;", "FA2;FB3;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.expect(c.shape);
        arrive(c.bytes);
        uint16_t budget = resident::everyByteWaiting;
        ASSERT_EQ(link.takeReply(budget), 1);
        EXPECT_EQ(lineText(static_cast<uint16_t>(std::string(c.shape).size())), c.reply);
        EXPECT_EQ(link.strayLinesSeen(), 1);
        EXPECT_EQ(link.waitingToRead(), 0);
    }
    link.expect("FA##;");
    arrive("FA12;");
    uint16_t budget = resident::everyByteWaiting;
    EXPECT_EQ(link.takeReply(budget), 1);
    EXPECT_EQ(link.strayLinesSeen(), 0);
}

// At a byte a poll the reply still comes in at a byte a poll, however much noise came before
// it: noise is passed over without using the poll's byte, also where it began like the reply.
TEST_F(LineLinkTest, NoiseCostsACountedReplyNoBudget) {
    link.expect("FB###;");
    const uint32_t armed = link.deadline();
    EXPECT_EQ(armed, resident::tickCount + 36);
    arrive("?;FA1;F9FF;FB12");
    uint16_t budget = 5;
    EXPECT_EQ(link.takeReply(budget), 0);
    EXPECT_EQ(link.partialLength(), 4);
    EXPECT_EQ(budget, 1);
    EXPECT_EQ(link.waitingToRead(), 0);
    arrive("3;FB");
    budget = 1;
    EXPECT_EQ(link.takeReply(budget), 0);
    EXPECT_EQ(budget, 0);
    budget = 1;
    EXPECT_EQ(link.takeReply(budget), 1);
    EXPECT_EQ(lineText(6), "FB123;");
    EXPECT_EQ(link.partialLength(), 0);
    EXPECT_EQ(link.deadline(), armed); // whether it answers is the caller's to say

    // What was counted of a beginning that turned out noise does not count for the reply.
    arrive("FB1");
    budget = 3;
    EXPECT_EQ(link.takeReply(budget), 0);
    arrive("xFB234;");
    int polls = 1;
    for (budget = 1; link.takeReply(budget) == 0 && polls < 10; budget = 1) {
        ++polls;
    }
    EXPECT_EQ(polls, 6);
    EXPECT_EQ(lineText(6), "FB234;");
}

// Terminators in the noise behind a reply make it no older one.
TEST_F(LineLinkTest, ReplyFollowedByNoiseIsNoOlderReply) {
    link.expect("FA##;");
    arrive("FA12;;;?;;F;;");
    for (int poll = 0; poll < 4; ++poll) {
        uint16_t budget = 1;
        EXPECT_EQ(link.takeReply(budget), 0);
    }
    uint16_t budget = 1;
    EXPECT_EQ(link.takeReply(budget), 1);
    EXPECT_EQ(lineText(5), "FA12;");
}

// A time-out in which bytes came (taken or still waiting) is no silence of the radio.
TEST_F(LineLinkTest, BytesHeardSinceTheTimeOutWasArmed) {
    link.sendLine("IF");
    EXPECT_EQ(link.heardSinceArmed(), 0);
    arrive("x");
    EXPECT_EQ(link.heardSinceArmed(), 1);
    EXPECT_EQ(link.readLine(), 0);
    EXPECT_EQ(link.heardSinceArmed(), 1);
    link.expect("FA#;");
    EXPECT_EQ(link.heardSinceArmed(), 0);
    arrive("F");
    uint16_t budget = 1;
    EXPECT_EQ(link.takeReply(budget), 0);
    EXPECT_EQ(link.heardSinceArmed(), 1);
    link.sendLine("FA");
    EXPECT_EQ(link.heardSinceArmed(), 0);
}

// Of whole replies waiting only the newest counts; a query asked again keeps what was counted,
// and a command that awaits nothing ends the waiting without touching the time-out.
TEST_F(LineLinkTest, NewestCountedReplyWinsAndCountedBytesOutliveAQueryAskedAgain) {
    const char* frequency = "FA##;";
    link.expect(frequency);
    arrive("FA11;FA22;FA33;");
    uint16_t budget = 1;
    EXPECT_EQ(link.takeReply(budget), 0);
    EXPECT_EQ(link.partialLength(), 5);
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
