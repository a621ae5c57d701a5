// The CI-V link on a simulated bus, in virtual time: frames byte for byte, the echo, replies
// from the radio and from elsewhere on the bus, time-outs, and the shared port.
#include "CivStation.h"

#include "radio/IcomLink.h"
#include "sim/IcomSimulator.h"

#include <gtest/gtest.h>

namespace {

using Bytes = CivStation::Bytes;

class IcomLinkTest : public CivStation {
protected:
    // Puts bytes on the line as a radio would.
    void fromRadio(const Bytes& bytes) { connection.line().send(text(bytes)); }
    // Ticks until the link completes a reply, at most `limit`.
    uint32_t ticksToReply(uint32_t limit = 60) {
        for (uint32_t t = 1; t <= limit; ++t) {
            machine.runTicks(1);
            if (replies > 0) {
                return t;
            }
        }
        return limit + 1;
    }
    sim::IcomSimulator radio{bus, 0x60};
};

TEST_F(IcomLinkTest, FramesCarryPreambleAddressesCommandDataAndEnd) {
    IcomLink& civ = link(0x60);
    struct Case {
        const char* what;
        void (*send)(IcomLink&);
        Bytes frame;
    };
    const Case cases[] = {
        {"145 900 000 Hz",
         [](IcomLink& l) { l.sendFrequency(145900000); },
         {0xFE, 0xFE, 0x60, 0xE0, 0x05, 0x00, 0x00, 0x90, 0x45, 0x01, 0xFD}},
        {"1 234 567 890 Hz",
         [](IcomLink& l) { l.sendFrequency(1234567890); },
         {0xFE, 0xFE, 0x60, 0xE0, 0x05, 0x90, 0x78, 0x56, 0x34, 0x12, 0xFD}},
        {"read frequency",
         [](IcomLink& l) { l.sendCommand(0x03); },
         {0xFE, 0xFE, 0x60, 0xE0, 0x03, 0xFD}},
        {"sub band",
         [](IcomLink& l) { l.sendCommandData(0x07, 0xD1); },
         {0xFE, 0xFE, 0x60, 0xE0, 0x07, 0xD1, 0xFD}},
        {"mode none",
         [](IcomLink& l) { l.sendMode(modeNone); },
         {0xFE, 0xFE, 0x60, 0xE0, 0x06, 0x01, 0xFD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        civ.reset();
        c.send(civ);
        EXPECT_EQ(civ.deadline(), resident::tickCount + civ::replyTicks);
        EXPECT_EQ(sent(), std::vector<Bytes>{c.frame});
    }
}

TEST_F(IcomLinkTest, ModeCodesAndModeBytes) {
    const uint8_t sentAs[] = {0x01, 0x00, 0x01, 0x03, 0x05, 0x02, 0x04};
    for (uint16_t mode = 0; mode <= modeFsk; ++mode) {
        EXPECT_EQ(civ::modeByte(mode), sentAs[mode]) << mode;
    }
    const uint16_t readAs[] = {modeLsb, modeUsb, modeAm, modeCw, modeFsk, modeFm, modeFm};
    for (uint8_t byte = 0; byte <= 6; ++byte) {
        EXPECT_EQ(civ::modeCode(byte), readAs[byte]) << int(byte);
    }
    // A mode the station has no code for is not read as one.
    EXPECT_EQ(civ::modeCode(0x07), modeNone);
    EXPECT_EQ(civ::modeCode(0x17), modeNone);
}

TEST_F(IcomLinkTest, EchoIsDiscardedAndTheReplyAfterItDecoded) {
    radio.tuning() = {145900000, sim::IcomSimulator::modeUsb};
    IcomLink& civ = link(0x60);
    civ.sendCommand(0x03);
    // A byte a tick: the 6-byte echo, then the 11-byte reply.
    EXPECT_EQ(ticksToReply(), 17u);
    EXPECT_EQ(civ.replyCommand(), 0x03);
    EXPECT_EQ(civ.replyFrequency(), 145900000);
    EXPECT_EQ(civ.deadline(), 0u);
}

// An interface with its echo turned off: once a frame went unanswered with its answer come
// without the echo, replies are taken without it.
TEST_F(IcomLinkTest, BusWithoutAnEchoHasItsRepliesTaken) {
    bus.setEcho(false);
    radio.tuning() = {145900000, sim::IcomSimulator::modeUsb};
    IcomLink& civ = link(0x60);
    civ.sendCommand(0x03);
    // The frame crosses the line, then the reply comes alone, a byte a tick: after the resend.
    EXPECT_EQ(ticksToReply(), civ::replyTicks + 12u);
    EXPECT_EQ(civ.replyFrequency(), 145900000);
    civ.sendMode(modeUsb);
    replies = 0;
    EXPECT_EQ(ticksToReply(), 7u);
    EXPECT_EQ(civ.replyCommand(), 0xFB);
}

// A reply answers the last frame: a query with its own command, a setting with FBh, either with
// FAh. The source address is not compared; frames to other addresses are not replies. Nothing
// that comes before the frame's echo answers it: no radio has heard the frame yet.
TEST_F(IcomLinkTest, OnlyAReplyToTheLastFrameIsTaken) {
    struct Case {
        const char* what;
        uint8_t command;
        Bytes frame;
        bool taken;
    };
    const Case cases[] = {
        {"frequency from another radio",
         0x03,
         {0xFE, 0xFE, 0xE0, 0x58, 0x03, 0x00, 0x00, 0x45, 0x23, 0x01, 0xFD},
         true},
        {"a dial announced to all",
         0x03,
         {0xFE, 0xFE, 0x00, 0x58, 0x00, 0x00, 0x00, 0x90, 0x45, 0x01, 0xFD},
         false},
        {"to another controller", 0x04, {0xFE, 0xFE, 0xE1, 0x60, 0x04, 0x01, 0xFD}, false},
        {"accepted, for a query", 0x03, {0xFE, 0xFE, 0xE0, 0x60, 0xFB, 0xFD}, false},
        {"refused query", 0x03, {0xFE, 0xFE, 0xE0, 0x60, 0xFA, 0xFD}, true},
        {"mode, for the frequency", 0x03, {0xFE, 0xFE, 0xE0, 0x60, 0x04, 0x01, 0x01, 0xFD}, false},
        {"frequency, for a setting",
         0x05,
         {0xFE, 0xFE, 0xE0, 0x60, 0x03, 0x00, 0x00, 0x90, 0x45, 0x01, 0xFD},
         false},
        {"accepted setting", 0x06, {0xFE, 0xFE, 0xE0, 0x60, 0xFB, 0xFD}, true},
        {"mode, for a mode setting", 0x06, {0xFE, 0xFE, 0xE0, 0x60, 0x04, 0x01, 0x01, 0xFD}, false},
    };
    IcomLink& civ = link(0x60);
    radio.setSilent(true);
    for (const bool beforeEcho : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (beforeEcho ? ", before the echo" : ""));
            replies = 0;
            civ.reset();
            if (c.command == 0x05) {
                civ.sendFrequency(145900000);
            } else if (c.command == 0x06) {
                civ.sendMode(modeUsb);
            } else {
                civ.sendCommand(c.command);
            }
            uint32_t limit = civ::replyTicks - 1;
            if (!beforeEcho) {
                machine.runTicks(lineTicks); // the frame crosses the line and comes back
                limit -= lineTicks;
            }
            fromRadio(c.frame);
            EXPECT_EQ(ticksToReply(limit) <= limit, c.taken && !beforeEcho);
            if (c.taken && !beforeEcho) {
                EXPECT_EQ(civ.replyCommand(), c.frame[4]);
            }
        }
    }
}

// After the echo, where a sound frequency would be taken.
TEST_F(IcomLinkTest, CorruptFrequencyIsTakenAsNotHavingArrived) {
    IcomLink& civ = link(0x60);
    radio.setSilent(true);
    struct Case {
        const char* what;
        Bytes frame;
        bool taken;
    };
    const Case cases[] = {
        {"sound", {0xFE, 0xFE, 0xE0, 0x60, 0x03, 0x00, 0x00, 0x90, 0x45, 0x01, 0xFD}, true},
        {"half-byte above 9",
         {0xFE, 0xFE, 0xE0, 0x60, 0x03, 0x0A, 0x00, 0x90, 0x45, 0x01, 0xFD},
         false},
        {"high half above 9",
         {0xFE, 0xFE, 0xE0, 0x60, 0x03, 0x00, 0x00, 0x90, 0x45, 0xA1, 0xFD},
         false},
        {"beyond a long",
         {0xFE, 0xFE, 0xE0, 0x60, 0x03, 0x00, 0x00, 0x00, 0x00, 0x99, 0xFD},
         false},
        {"too short", {0xFE, 0xFE, 0xE0, 0x60, 0x03, 0x00, 0x00, 0xFD}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        replies = 0;
        civ.reset();
        civ.sendCommand(0x03);
        const uint32_t deadline = civ.deadline();
        machine.runTicks(lineTicks); // the frame crosses the line and comes back
        fromRadio(c.frame);
        machine.runTicks(civ::replyTicks - 1 - lineTicks); // the echo and the frame
        EXPECT_EQ(replies, c.taken ? 1 : 0);
        EXPECT_EQ(civ.deadline(), c.taken ? 0 : deadline);
    }
}

// A collision spoils the frame it breaks into; a new frame starts at its preamble wherever it
// comes; a frame longer than the reply buffer is dropped whole. Every byte waiting is taken in
// one poll, so that the frames all fit before the deadline.
TEST_F(IcomLinkTest, CollisionsPreamblesAndOverlongFrames) {
    resident::bytesPerPoll = resident::everyByteWaiting;
    IcomLink& civ = link(0x60);
    radio.setSilent(true);
    struct Case {
        const char* what;
        Bytes bytes;
        bool taken;
    };
    const Case cases[] = {
        {"collision inside a reply", {0xFE, 0xFE, 0xE0, 0x60, 0xFB, 0xFC, 0xFD}, false},
        {"a reply after a collision",
         {0xFE, 0xFE, 0xE0, 0x60, 0xFC, 0xFE, 0xFE, 0xE0, 0x60, 0xFB, 0xFD},
         true},
        {"a reply after a broken frame",
         {0xFE, 0xFE, 0x00, 0x60, 0x00, 0x12, 0xFE, 0xFE, 0xE0, 0x60, 0xFB, 0xFD},
         true},
        {"a third preamble byte", {0xFE, 0xFE, 0xFE, 0xE0, 0x60, 0xFB, 0xFD}, true},
        {"thirteen bytes",
         {0xFE, 0xFE, 0xE0, 0x60, 0xFB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFD},
         true},
        {"fourteen bytes",
         {0xFE, 0xFE, 0xE0, 0x60, 0xFB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFD},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        replies = 0;
        civ.reset();
        civ.sendMode(modeUsb);
        machine.runTicks(lineTicks);
        fromRadio(c.bytes);
        machine.runTicks(lineTicks);
        EXPECT_EQ(replies, c.taken ? 1 : 0);
    }
}

// A radio slower than the deadline answers the frame and its copy: the copy's answer is no
// answer to the next frame, which waits for it.
TEST_F(IcomLinkTest, AnswerOwedToACopyIsNotTakenForTheNextFrame) {
    answerDelay = civ::replyTicks + 6;
    radio.tuning() = {145900000, sim::IcomSimulator::modeUsb};
    IcomLink& civ = link(0x60);
    civ.sendMode(modeFm);
    EXPECT_LE(ticksToReply(), 2 * civ::replyTicks);
    EXPECT_EQ(civ.answersOwed(), 1);
    civ.sendCommandData(0x06, 0x07); // a mode byte no radio has: refused
    EXPECT_EQ(civ.holdsFrame(), 1);
    EXPECT_EQ(civ.ticksBeforeWaitEnds(1), 0u) << "a held frame may go at any tick";
    // It goes once the owed answer is in, a byte a tick, not when that answer could no longer
    // come.
    while (!late.empty()) {
        machine.runTicks(1);
    }
    uint32_t ticks = 0;
    for (; civ.holdsFrame() && ticks < 2 * civ::replyTicks; ++ticks) {
        machine.runTicks(1);
    }
    EXPECT_LE(ticks, 6u + 1);
    replies = 0;
    ticksToReply(4 * civ::replyTicks);
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(civ.replyCommand(), 0xFA);
}

// A frame the radio must not carry out twice is not sent again at its deadline; its answer, late
// from a slow radio, is owed, and not taken for the next frame's.
TEST_F(IcomLinkTest, FrameSentOnceIsGivenUpAtItsDeadlineAndItsLateAnswerOwed) {
    answerDelay = civ::replyTicks + 6;
    IcomLink& civ = link(0x60);
    civ.sendCommandDataOnce(0x06, 0x01);
    sent();
    machine.runTicks(civ::replyTicks - lineTicks);
    EXPECT_EQ(civ.givenUp(), 1);
    EXPECT_EQ(civ.ticksBeforeWaitEnds(1), 0u) << "the driver goes on from it at its next poll";
    EXPECT_EQ(civ.deadline(), 0u);
    EXPECT_TRUE(sent().empty());
    civ.sendCommandData(0x06, 0x07); // a mode byte no radio has: refused
    EXPECT_EQ(civ.givenUp(), 0);
    ticksToReply(4 * civ::replyTicks);
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(civ.replyCommand(), 0xFA);
}

// Copies the radio never heard owe nothing: the next frame waits a copy's spacing at most.
TEST_F(IcomLinkTest, CopiesNeverHeardHoldTheNextFrameOnlyBriefly) {
    radio.tuning() = {145900000, sim::IcomSimulator::modeUsb};
    IcomLink& civ = link(0x60);
    radio.setSilent(true);
    civ.sendMode(modeFm);
    machine.runTicks(civ::replyTicks + 1);
    radio.setSilent(false);
    EXPECT_LE(ticksToReply(), civ::replyTicks);
    civ.sendCommand(0x04);
    replies = 0;
    EXPECT_LE(ticksToReply(), civ::replyTicks + IcomLink::answerSpread + 17);
    EXPECT_EQ(civ.replyCommand(), 0x04);
}

// Copies that brought nothing back, not even their echo, went to no radio: a jammed bus, or
// the bus's cable out with the port's lines up. Once one is answered the next frame goes at
// once, with no answer owed.
TEST_F(IcomLinkTest, CopiesTheLineNeverCarriedOweNoAnswer) {
    cablePulled = false;
    IcomLink& civ = link(0x60);
    cut(true);
    civ.sendMode(modeFm);
    machine.runTicks(2 * civ::replyTicks + 1);
    cut(false);
    EXPECT_LE(ticksToReply(), civ::replyTicks);
    EXPECT_EQ(civ.answersOwed(), 0);
    civ.sendCommand(0x04);
    EXPECT_EQ(civ.holdsFrame(), 0);
}

TEST_F(IcomLinkTest, SilentRadioGetsTheFrameAgainEveryEighteenTicks) {
    IcomLink& civ = link(0x60);
    radio.setSilent(true);
    civ.sendFrequency(145900000);
    const Bytes frame = sent().at(0);
    for (int resend = 1; resend <= 3; ++resend) {
        machine.runTicks(civ::replyTicks - lineTicks);
        EXPECT_TRUE(bus.frames().empty());
        EXPECT_EQ(sent(), std::vector<Bytes>{frame}) << resend;
    }
    EXPECT_EQ(replies, 0);
}

// Nothing else answers there: queries and settings alike complete by their echo.
TEST_F(IcomLinkTest, ComputerAddressTakesItsOwnEchoForTheReply) {
    IcomLink& civ = link(0xE0);
    struct Case {
        const char* what;
        void (*send)(IcomLink&);
        uint32_t ticks;
    };
    const Case cases[] = {
        {"mode query", [](IcomLink& l) { l.sendCommand(0x04); }, 6},
        {"mode setting", [](IcomLink& l) { l.sendMode(modeUsb); }, 7},
        {"frequency setting", [](IcomLink& l) { l.sendFrequency(145900000); }, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        replies = 0;
        c.send(civ);
        EXPECT_EQ(ticksToReply(), c.ticks);
        EXPECT_EQ(civ.replyCommand(), civ.lastFrame()[4]);
    }
}

TEST_F(IcomLinkTest, BusIsOnePortForEveryLink) {
    IcomLink& first = link(0x60);
    IcomLink second;
    EXPECT_EQ(second.open(0x58, 1, 9600, 0, 0), 1); // the first settings stay
    EXPECT_EQ(connection.line().portSettings(), pc::LineSettings::of(civ::defaultBaud, 0x07));
    IcomLink other;
    EXPECT_EQ(other.open(0x58, 2, 0, 0, 0), 0);
    second.close();
    EXPECT_EQ(civPort.isOpen(), 0); // closing one closes the bus
    first.close();
}

} // namespace
