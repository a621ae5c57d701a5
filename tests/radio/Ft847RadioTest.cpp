// The FT-847 driver against the simulated radio in virtual time: the frames it sends, the
// read-back of the receive and transmit VFOs, and replies that are late, cut short or corrupt.
#include "CatStation.h"

#include "radio/Ft847Radio.h"
#include "sim/Ft847Simulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using sim::Ft847Simulator;

class Ft847RadioTest : public CatStation<Ft847Simulator, Ft847Radio> {
protected:
    Ft847RadioTest() {
        simulator.setPanel({{145900000, Ft847Simulator::modeUsb},
                            {435850000, Ft847Simulator::modeUsb},
                            {145950000, Ft847Simulator::modeLsb}});
    }

    Ft847Radio& made(uint16_t xcvr) { return madeAs(radioFt847, xcvr); }

    // In satellite mode, tuned to 435.85 MHz down and 145.95 MHz up.
    Ft847Radio& tunedSatellite() {
        Ft847Radio& radio = made(1);
        radio.setRxFrequency(435850000.0);
        radio.setTxFrequency(145950000.0);
        settle();
        sent();
        return radio;
    }
};

TEST_F(Ft847RadioTest, ConstructionTurnsCatOnReadsThenSetsSatelliteModeOrLeavesIt) {
    struct Case {
        uint16_t xcvr;
        const char* wire;
        bool satellite;
    };
    const Case cases[] = {
        {1, "00 00 00 00 00 | 00 00 00 00 03 | 00 00 00 00 4E", true},
        {0, "00 00 00 00 00 | 00 00 00 00 03 | 00 00 00 00 8E", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xcvr);
        Ft847Radio* radio = make(configFor(radioFt847, c.xcvr));
        ASSERT_NE(radio, nullptr);
        settle();
        EXPECT_EQ(sentFrames(), c.wire);
        EXPECT_EQ(radio->satelliteMode(), c.satellite);
        EXPECT_EQ(radio->isReady(), 1);
        EXPECT_TRUE(simulator.catOn());
        EXPECT_EQ(simulator.satellite(), c.satellite);

        // Leaving: satellite mode off even if it never was on, CAT off, time for the bytes.
        const uint32_t before = resident::tickCount;
        destroy();
        EXPECT_EQ(resident::tickCount - before, replyTicks);
        EXPECT_EQ(sentFrames(), "00 00 00 00 8E | 00 00 00 00 80");
        EXPECT_FALSE(simulator.catOn());
        EXPECT_FALSE(simulator.satellite());
    }
}

TEST_F(Ft847RadioTest, FrequenciesGoOutAsBcdTo10HzOnTheVfoOfTheirSide) {
    struct Case {
        uint16_t xcvr;
        bool transmit;
        double hz;
        const char* frame;
    };
    const Case cases[] = {
        {0, false, 145900000.0, "14 59 00 00 01"}, {0, false, 145900004.9, "14 59 00 00 01"},
        {0, false, 145900005.0, "14 59 00 01 01"}, {0, false, 144999995.0, "14 50 00 00 01"},
        {0, false, 144999994.9, "14 49 99 99 01"}, {0, true, 29450000.0, "02 94 50 00 01"},
        {1, false, 435850000.0, "43 58 50 00 11"}, {1, true, 145950000.0, "14 59 50 00 21"},
        {1, true, 1296000000.0, "99 99 99 99 21"}, // beyond the digits: held at the top
        {1, false, -100.0, "00 00 00 00 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xcvr << " " << c.transmit << " " << c.hz);
        Ft847Radio& radio = made(c.xcvr);
        if (c.transmit) {
            radio.setTxFrequency(c.hz);
        } else {
            radio.setRxFrequency(c.hz);
        }
        settle();
        EXPECT_EQ(sentFrames(), c.frame);
        destroy();
        sent();
    }
}

TEST_F(Ft847RadioTest, FrequencyOrModeAlreadySentIsNotSentAgain) {
    Ft847Radio& radio = tunedSatellite();
    radio.setRxFrequency(435850004.0);
    radio.setTxFrequency(145950000.0);
    radio.setRxMode(modeUsb);
    radio.setRxMode(modeUsb);
    radio.setTxMode(modeLsb);
    radio.setTxMode(modeLsb);
    settle();
    // A mode frame keeps the digits of the frequency frame before it.
    EXPECT_EQ(sentFrames(), "01 59 50 00 17 | 00 59 50 00 27");
    EXPECT_EQ(simulator.panel().satelliteRx.mode, Ft847Simulator::modeUsb);
    EXPECT_EQ(simulator.panel().satelliteTx.mode, Ft847Simulator::modeLsb);
}

TEST_F(Ft847RadioTest, ModesGoOutAndReadBackThroughTheirTables) {
    const uint8_t commandBytes[] = {0x01, 0x00, 0x01, 0x02, 0x08, 0x04, 0x01};
    for (uint16_t mode = modeNone; mode <= modeFsk; ++mode) {
        SCOPED_TRACE(mode);
        Ft847Radio& radio = made(0);
        radio.setRxMode(mode);
        radio.setTxMode(mode);
        settle();
        const std::string frame = frames(std::string(1, static_cast<char>(commandBytes[mode])));
        // A receive mode equal to the initial none is not sent.
        EXPECT_EQ(sentFrames(),
                  mode == modeNone ? "" : frame + " 00 00 00 07 | " + frame + " 00 00 00 07");
        destroy();
        sent();
    }

    struct Reply {
        uint8_t modeByte;
        uint16_t mode;
    };
    const Reply replies[] = {{0x00, modeLsb}, {0x01, modeUsb}, {0x02, modeCw},   {0x03, modeCw},
                             {0x04, modeAm},  {0x08, modeFm},  {0x88, modeFm},   {0x82, modeCw},
                             {0x83, modeCw},  {0x80, modeLsb}, {0x05, modeNone}, {0x06, modeNone},
                             {0x07, modeNone}};
    Ft847Radio& radio = tunedSatellite();
    for (const Reply& r : replies) {
        SCOPED_TRACE(static_cast<int>(r.modeByte));
        Ft847Simulator::Panel panel = simulator.panel();
        panel.satelliteRx.mode = r.modeByte;
        simulator.setPanel(panel);
        readBack(radio);
        EXPECT_EQ(radio.readbackMode(), r.mode);
    }
    // The mode just read back is not sent again.
    sent();
    radio.setRxMode(modeNone);
    settle();
    EXPECT_EQ(sentFrames(), "");
}

TEST_F(Ft847RadioTest, ReadBackReportsTheReceiveDialOnlyWhenItMoved) {
    struct Case {
        uint16_t xcvr;
        const char* reads;
    };
    for (const Case c : {Case{0, "00 00 00 00 03"}, Case{1, "00 00 00 00 13 | 00 00 00 00 23"}}) {
        SCOPED_TRACE(c.xcvr);
        Ft847Radio& radio = made(c.xcvr);
        // Before any frequency was sent, the first read-back is a change.
        readBack(radio);
        EXPECT_EQ(radio.readbackChanged(), 1);
        const double shown = c.xcvr ? 435850000.0 : 145900000.0;
        EXPECT_EQ(radio.readbackFrequency(), shown);
        EXPECT_EQ(radio.readbackChanged(), 0);
        radio.setRxFrequency(shown);
        settle();
        sent();

        readBack(radio);
        EXPECT_EQ(sentFrames(), c.reads);
        EXPECT_EQ(radio.readbackChanged(), 0);

        simulator.turnDial(-1230);
        readBack(radio);
        EXPECT_EQ(radio.readbackChanged(), 1);
        // An equal read-back leaves the change standing until it is taken.
        readBack(radio);
        EXPECT_EQ(radio.readbackChanged(), 1);
        EXPECT_EQ(radio.readbackFrequency(), shown - 1230.0);
        simulator.turnDial(500);
        readBack(radio);
        // Commanding the receiver takes the change back, even with nothing to send.
        radio.setRxFrequency(shown - 730.0);
        EXPECT_EQ(radio.readbackChanged(), 0);
        settle();
        EXPECT_EQ(sent().size() % 5, 0u);
        destroy();
        sent();
    }
}

// The operator turns the dial while the radio is silent, and the first answer after it is a late
// one showing the dial as it was sent: that answer decides nothing, and his dial is followed.
TEST_F(Ft847RadioTest, TurnDuringASilenceIsFollowedThoughALateAnswerShowsTheOldDial) {
    Ft847Radio& radio = tunedSatellite();
    simulator.setSilent(true);
    radio.requestReadback();
    machine.runTicks(replyTicks + 1);
    EXPECT_EQ(sentFrames(), "14 59 50 00 13 | 14 59 50 00 13");
    simulator.turnDial(5000);
    answerBytes("43 58 50 00 01"); // the dial as it stood when the first read went out
    simulator.setSilent(false);
    untilReady(radio);
    ASSERT_EQ(radio.isReady(), 1);
    EXPECT_EQ(radio.readbackChanged(), 1);
    EXPECT_EQ(radio.readbackFrequency(), 435855000.0);
    EXPECT_EQ(opcodes(sent()), "13 13 23 23"); // reads only: nothing sent over his dial
}

TEST_F(Ft847RadioTest, ReplyWaitingFromBeforeAnswersAnEarlierReadAndIsDropped) {
    Ft847Radio& radio = made(0);
    radio.setRxFrequency(145900000.0);
    settle();
    // A late answer to a read given up on, waiting in the ring when the next read goes out.
    answerBytes("14 59 12 34 02");
    settle();
    EXPECT_EQ(radio.port().waitingToRead(), 5);
    simulator.setSilent(true);
    radio.requestReadback();
    settle();
    EXPECT_EQ(radio.isReady(), 0);
    answerBytes("14 59 00 00 02"); // this read's own answer, slow to come
    EXPECT_GE(untilReady(radio), 5u);
    EXPECT_EQ(radio.readbackChanged(), 0);
    EXPECT_EQ(radio.readbackFrequency(), 145900000.0);
}

TEST_F(Ft847RadioTest, TransmitVfoMovedByTheOperatorRidesOnEveryLaterUplink) {
    Ft847Radio& radio = made(1);
    radio.setRxFrequency(145950000.0);
    radio.setTxFrequency(435100000.0);
    settle();
    readBack(radio);
    EXPECT_EQ(radio.txCorrection(), 0);

    simulator.turnTransmitDial(1000); // 435.10000 to 435.10100 MHz
    readBack(radio);
    EXPECT_EQ(radio.txCorrection(), 100);
    sent();
    // The correction alone makes the same uplink go out again, 1 kHz higher.
    radio.setTxFrequency(435100000.0);
    radio.setTxFrequency(435200000.0);
    settle();
    EXPECT_EQ(sentFrames(), "43 51 01 00 21 | 43 52 01 00 21");
    // A transmit VFO that still shows what was sent leaves the correction.
    readBack(radio);
    EXPECT_EQ(radio.txCorrection(), 100);
    EXPECT_EQ(simulator.panel().satelliteTx.hz, 435201000u);
}

TEST_F(Ft847RadioTest, TimeoutDropsWhatCameAndStartsOverFromTheReceiveRead) {
    struct Case {
        const char* what;
        const char* before; // what the radio answers before it falls silent
        const char* then;   // and once the reads for it went out
        const char* asked;  // the reads that went out for it
    };
    const Case cases[] = {
        {"silent at once", "", "", "14 59 50 00 13"},
        {"half the receive reply", "43 58", "", "14 59 50 00 13"},
        {"the receive reply, then silent", "43 58 50 00 01", "", "14 59 50 00 13 | 14 59 50 00 23"},
        {"the receive reply and half the transmit reply", "43 58 50 00 01", "14 59",
         "14 59 50 00 13 | 14 59 50 00 23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ft847Radio& radio = tunedSatellite();
        simulator.setSilent(true);
        radio.requestReadback();
        answerBytes(c.before);
        settle();
        answerBytes(c.then);
        settle();
        EXPECT_EQ(sentFrames(), c.asked);
        // 18 ticks after the last read, the receive VFO is asked again, with nothing kept.
        const uint32_t deadline = radio.port().deadline();
        machine.runTicks(deadline - 1 - resident::tickCount);
        EXPECT_EQ(sentFrames(), "");
        EXPECT_EQ(radio.isReady(), 0);
        machine.runTicks(1);
        EXPECT_EQ(sentFrames(), "14 59 50 00 13");
        EXPECT_EQ(radio.port().waitingToRead(), 0);
        EXPECT_EQ(radio.port().collected(), 0);
        EXPECT_EQ(radio.pending(), Ft847Radio::receiveReply);

        // Without a retry limit: asked again at every time-out, and done once it answers.
        machine.runTicks(replyTicks);
        EXPECT_EQ(sentFrames(), "14 59 50 00 13");
        simulator.setSilent(false);
        untilReady(radio);
        EXPECT_EQ(radio.isReady(), 1);
        EXPECT_EQ(radio.readbackChanged(), 0);
        EXPECT_EQ(radio.txCorrection(), 0);
        destroy();
        sent();
    }
}

// Digits that are not digits, or a mode byte the radio never sends: noise of a reply's length.
TEST_F(Ft847RadioTest, ReplyTheRadioCannotHaveSentIsDroppedAndAskedAgain) {
    struct Case {
        const char* what;
        const char* reply;
    };
    const Case cases[] = {
        {"a high nibble above 9", "A3 58 50 00 01"},
        {"a low nibble above 9", "43 58 5F 00 01"},
        {"the last digit", "43 58 50 0A 01"},
        {"a mode byte past FM", "43 58 50 00 09"},
        {"a narrow mode byte past FM", "43 58 50 00 FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ft847Radio& radio = tunedSatellite();
        simulator.setSilent(true);
        radio.requestReadback();
        answerBytes(c.reply);
        machine.runTicks(replyTicks - 1);
        EXPECT_EQ(radio.isReady(), 0);
        EXPECT_EQ(radio.readbackChanged(), 0);
        EXPECT_EQ(radio.readbackFrequency(), 435850000.0);
        sent();
        machine.runTicks(1);
        EXPECT_EQ(sentFrames(), "14 59 50 00 13"); // the time-out asked again
        simulator.setSilent(false);
        untilReady(radio);
        EXPECT_EQ(radio.isReady(), 1);
        EXPECT_EQ(radio.readbackChanged(), 0);
        EXPECT_EQ(radio.txCorrection(), 0);
        destroy();
        sent();
    }
}

} // namespace

namespace {

// The radio switched off and on while selected, its cable pulled and put back or silent for
// three time-outs: it is set up again as at selection, and nothing it showed before, nor any
// transmit offset, is taken as the operator's.
TEST_F(Ft847RadioTest, RadioBackFromAnOutageIsSetUpAsAtSelection) {
    struct Case {
        const char* what;
        bool replugged;
    };
    for (const Case c : {Case{"line gone and back", true}, Case{"silent", false}}) {
        SCOPED_TRACE(c.what);
        Ft847Radio& radio = tunedSatellite();
        simulator.turnTransmitDial(1000);
        readBack(radio);
        ASSERT_EQ(radio.txCorrection(), 100);
        outage(radio, c.replugged, 0);
        untilReady(radio, 2 * replyTicks);
        ASSERT_EQ(radio.isReady(), 1);
        settle();
        const std::string frames = opcodes(sent());
        EXPECT_NE(frames.find("00 4E"), std::string::npos) << frames;
        EXPECT_TRUE(simulator.catOn());
        EXPECT_TRUE(simulator.satellite());

        readBack(radio);
        EXPECT_EQ(radio.readbackChanged(), 0);
        // The offset is the operator's: it stays on the uplink, counted once.
        EXPECT_EQ(radio.txCorrection(), 100);
        sent();
        // The receive dial read back where it was put; the uplink and the modes go out again.
        radio.setRxFrequency(435850000.0);
        radio.setRxMode(modeUsb);
        radio.setTxFrequency(145950000.0);
        radio.setTxMode(modeLsb);
        settle();
        EXPECT_EQ(opcodes(sent()), "21 27"); // the receive mode is the one read back
        EXPECT_EQ(simulator.panel().satelliteTx.hz, 145951000u);
        destroy();
        sent();
    }
}

// Bytes that cannot be a reply mean a noisy line, where noise of a reply's length may pass for
// one: a dial such a read-back finds moved counts only once the next read finds it there too.
// The operator's retune is then followed, receive dial and transmit offset; noise is not.
TEST_F(Ft847RadioTest, AfterStrayBytesAMovedDialCountsOnceASecondReadFindsIt) {
    struct Case {
        const char* what;
        const char* beforeRead; // comes while the driver is idle
        const char* receiveReply;
        uint32_t pauseTicks; // before the rest of the receive reply
        const char* rest;
        bool turned; // the operator moved both dials, 1 kHz down and 10 kHz up, as the reply shows
        bool followed;
    };
    const Case cases[] = {
        {"a clean line", "", "43 58 51 00 01", 0, "", false, true},
        {"bytes waiting when the read goes out", "14 59 12 34 02", "43 58 51 00 01", 0, "", false,
         false},
        {"bytes behind the reply", "", "43 58 51 00 01 00 00", 0, "", false, false},
        {"a reply twice", "", "43 58 51 00 01 43 58 51 00 01", 0, "", false, false},
        {"a corrupt reply", "", "A3 58 51 00 01", 8, "43 58 51 00 01", false, false},
        {"bytes waiting, and the operator's retune", "14 59 12 34 02", "43 58 51 00 01", 0, "",
         true, true},
        {"a reply twice, and the operator's retune", "", "43 58 51 00 01 43 58 51 00 01", 0, "",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ft847Radio& radio = tunedSatellite();
        if (c.turned) {
            simulator.turnDial(1000);
            simulator.turnTransmitDial(10000);
        }
        simulator.setSilent(true);
        answerBytes(c.beforeRead);
        settle();
        radio.requestReadback();
        machine.runTicks(1); // the read reaches the radio, which does not answer it
        answerBytes(c.receiveReply);
        machine.runTicks(c.pauseTicks);
        answerBytes(c.rest);
        simulator.setSilent(false); // every later read is answered as the radio stands
        untilReady(radio, 4 * replyTicks);
        ASSERT_EQ(radio.isReady(), 1);
        EXPECT_EQ(radio.readbackChanged(), c.followed);
        EXPECT_EQ(radio.readbackFrequency(), c.followed ? 435851000.0 : 435850000.0);
        EXPECT_EQ(radio.txCorrection(), c.turned ? 1000 : 0);
        destroy();
        sent();
    }
}

TEST_F(Ft847RadioTest, BacklogOfRepliesDrainsAndTheRadioAsItIsNowCounts) {
    Ft847Radio& radio = made(0);
    simulator.setSilent(true);
    radio.requestReadback();
    machine.runTicks(2 * replyTicks + 1); // asked three times
    answerBytes("14 59 00 00 01 | 14 59 10 00 01 | 14 59 20 00 08");
    simulator.setSilent(false);
    // The newest of the backlog shows a dial the driver never put there; after the time-outs it
    // may be an old answer, so the dial counts only as two reads agree: the radio as it is now.
    untilReady(radio, 4 * replyTicks);
    ASSERT_EQ(radio.isReady(), 1);
    EXPECT_EQ(radio.readbackChanged(), 1);
    EXPECT_EQ(radio.readbackFrequency(), 145900000.0);
    EXPECT_EQ(radio.readbackMode(), modeUsb);
}

} // namespace

namespace {

// On the fast line a reply is taken the moment its fifth byte is in. Noise just ahead of it
// makes those five bytes noise and the reply's start, its rest still on the line: such a reply
// finds the dial and the mode both changed. It is noise, not the operator's retune or transmit
// offset, and the read is made again once the line is quiet, its reply the radio's from the
// first byte.
TEST_F(Ft847RadioTest, ReplyShiftedByNoiseIsNeitherARetuneNorAnOffset) {
    struct Case {
        const char* what;
        const char* before;  // the radio's answers before the shifted one
        const char* shifted; // two bytes of noise, then the radio's answer
    };
    // The receive VFO on 435.804 MHz usb, the transmit VFO on 145.904 MHz lsb: the third byte of
    // each reads as the AM mode byte when two bytes of noise come first.
    const Case cases[] = {
        {"receive reply", "", "43 51 | 43 58 04 00 01"},
        {"transmit reply", "43 58 04 00 01", "14 58 | 14 59 04 00 00"},
    };
    const pc::Time byteTime = device.characterTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resident::bytesPerPoll = resident::everyByteWaiting;
        Ft847Radio& radio = made(1);
        radio.setRxMode(modeUsb);
        radio.setTxMode(modeLsb);
        radio.setRxFrequency(435804000.0);
        radio.setTxFrequency(145904000.0);
        settle();
        readBack(radio);
        ASSERT_EQ(radio.readbackChanged(), 0);
        simulator.setSilent(true);
        radio.requestReadback();
        answerBytes(c.before);
        machine.runTicks(2);
        // Five of the seven bytes are in when the next poll looks.
        machine.advance(pc::Machine::tickPeriod - machine.events().now() % pc::Machine::tickPeriod -
                        byteTime * 11 / 2);
        answerBytes(c.shifted);
        simulator.setSilent(false); // what is asked from now on is answered as the radio stands
        untilReady(radio, 3 * replyTicks);
        ASSERT_EQ(radio.isReady(), 1);
        EXPECT_EQ(radio.readbackChanged(), 0);
        EXPECT_EQ(radio.readbackFrequency(), 435804000.0);
        EXPECT_EQ(radio.txCorrection(), 0);
        destroy();
        sent();
    }
}

// A line that never quiets holds the read-back for good: the radio is not answering once that
// outlasts any burst, and the log says so.
TEST_F(Ft847RadioTest, LineThatNeverQuietsIsNotAnswering) {
    Ft847Radio& radio = made(1);
    radio.setRxFrequency(435804000.0);
    settle();
    readBack(radio);
    simulator.setSilent(true);
    radio.requestReadback();
    const uint32_t timeouts = RadioWatch::noisyTimeouts + RadioWatch::silentTimeouts + 1;
    for (uint32_t tick = 0; tick < timeouts * replyTicks; ++tick) {
        answerBytes("55");
        machine.runTicks(1);
    }
    EXPECT_THAT(machine.eventLog().lines(),
                testing::ElementsAre(testing::StartsWith("ft847 on COM1 not answering since")));
}

} // namespace
