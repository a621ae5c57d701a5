// The FT-817 driver against the simulated radio in virtual time: one command at a time, each
// waiting for its answer byte; split sequences through the other VFO; a read-back between two
// transmit-status reads; the hold on transmit commands; time-outs, band changes, corrupt digits.
#include "CatStation.h"

#include "radio/Ft817Radio.h"
#include "sim/Ft817Simulator.h"

#include <gtest/gtest.h>

namespace {

using sim::Ft817Simulator;

class Ft817RadioTest : public CatStation<Ft817Simulator, Ft817Radio> {
protected:
    Ft817RadioTest() {
        simulator.setDial(
            {{145900000, Ft817Simulator::modeFm}, {435800000, Ft817Simulator::modeFm}});
    }

    // A time-out inside a split sequence keeps the driver reading until no late answer can come.
    static constexpr uint32_t afterLateAnswers = RadioWatch::lateAnswerTicks + 3 * replyTicks;

    Ft817Radio& made(uint16_t xcvr) { return madeAs(radioFt817, xcvr); }

    // With the radio silent, a sequence just sent gets `answered` answers, one a tick, then none.
    void answerFirstSteps(int answered) {
        machine.advance(pc::Machine::tickPeriod / 2);
        for (int i = 0; i < answered; ++i) {
            answerBytes("00");
            machine.runTicks(1);
        }
    }

    // Ready, and tuned to 145.9 MHz receive, 435.8 MHz transmit, both fm.
    Ft817Radio& tuned(uint16_t xcvr) {
        Ft817Radio& radio = made(xcvr);
        radio.setRxFrequency(145900000.0);
        untilReady(radio);
        radio.setRxMode(modeFm);
        untilReady(radio);
        readBack(radio);
        EXPECT_EQ(radio.readbackChanged(), 0);
        sent();
        return radio;
    }
};

TEST_F(Ft817RadioTest, ConstructionTurnsSplitOffReadsThenSetsSplitAndWaitsForTheAnswer) {
    struct Case {
        uint16_t xcvr;
        const char* last;
        bool split;
    };
    for (const Case c : {Case{1, "02", true}, Case{0, "82", false}}) {
        SCOPED_TRACE(c.xcvr);
        const uint32_t before = resident::tickCount;
        Ft817Radio* radio = make(configFor(radioFt817, c.xcvr));
        ASSERT_NE(radio, nullptr);
        // The answer to the first split off is waited out and dropped.
        EXPECT_GE(resident::tickCount - before, replyTicks);
        EXPECT_EQ(radio->port().waitingToRead(), 0);
        EXPECT_EQ(radio->isReady(), 0);
        EXPECT_EQ(untilReady(*radio), 1u);
        EXPECT_EQ(sentFrames(),
                  std::string("00 00 00 00 82 | 00 00 00 00 03 | 00 00 00 00 ") + c.last);
        EXPECT_EQ(radio->splitOn(), c.split);
        EXPECT_EQ(simulator.dial().split, c.split);

        const uint32_t leaving = resident::tickCount;
        destroy();
        EXPECT_EQ(resident::tickCount - leaving, replyTicks);
        EXPECT_EQ(sentFrames(), "00 00 00 00 82");
        EXPECT_FALSE(simulator.dial().split);
    }
}

TEST_F(Ft817RadioTest, ConstructionIsReadyAfterATimeoutWhenSplitIsNotAnswered) {
    Ft817Radio* radio = make(configFor(radioFt817, 0));
    ASSERT_NE(radio, nullptr);
    simulator.setSilent(true);
    sent();
    machine.runTicks(replyTicks);
    // The read-back the time-out starts.
    EXPECT_EQ(sentFrames(), "00 00 00 00 82 | 00 00 00 00 F7");
    simulator.setSilent(false);
    machine.runTicks(replyTicks);
    untilReady(*radio);
    EXPECT_EQ(radio->isReady(), 1);
}

TEST_F(Ft817RadioTest, ReceiveGoesOutTo10HzAndTransmitTo100Hz) {
    struct Case {
        bool transmit;
        double hz;
        const char* frame;
    };
    const Case cases[] = {
        {false, 435800005.0, "43 58 00 01 01"}, {false, 435800004.9, "43 58 00 00 01"},
        {true, 145900049.9, "14 59 00 00 01"},  {true, 145900050.0, "14 59 00 10 01"},
        {true, 1296000000.0, "99 99 99 99 01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        Ft817Radio& radio = made(0);
        if (c.transmit) {
            radio.setTxFrequency(c.hz);
        } else {
            radio.setRxFrequency(c.hz);
        }
        EXPECT_EQ(radio.isReady(), 0);
        EXPECT_EQ(untilReady(radio), 1u);
        EXPECT_EQ(sentFrames(), c.frame);
        destroy();
        sent();
    }
}

TEST_F(Ft817RadioTest, ModesGoOutAndReadBackThroughTheirTables) {
    const uint8_t commandBytes[] = {0x01, 0x00, 0x01, 0x02, 0x08, 0x04, 0x0C};
    for (uint16_t mode = modeNone; mode <= modeFsk; ++mode) {
        SCOPED_TRACE(mode);
        Ft817Radio& radio = made(0);
        radio.setTxMode(mode);
        untilReady(radio);
        // The initial mode is none: setting none sends nothing.
        const std::string frame = frames(std::string(1, static_cast<char>(commandBytes[mode])));
        EXPECT_EQ(sentFrames(), mode == modeNone ? "" : frame + " 00 00 00 07");
        destroy();
        sent();
    }

    const uint16_t replyModes[16] = {modeLsb, modeUsb,  modeCw,   modeCw,   modeAm,  modeNone,
                                     modeFm,  modeNone, modeFm,   modeNone, modeFsk, modeNone,
                                     modeFsk, modeNone, modeNone, modeNone};
    Ft817Radio& radio = tuned(0);
    for (uint8_t byte = 0; byte < 0x20; ++byte) {
        SCOPED_TRACE(static_cast<int>(byte));
        Ft817Simulator::Dial dial = simulator.dial();
        dial.a.mode = byte;
        simulator.setDial(dial);
        readBack(radio);
        EXPECT_EQ(radio.readbackMode(), replyModes[byte & 0x0F]);
    }
}

TEST_F(Ft817RadioTest, SplitTransmitCommandsGoThroughTheOtherVfoOneAnswerAtATime) {
    struct Case {
        const char* what;
        void (*command)(Ft817Radio&);
        const char* steps[3];
    };
    const Case cases[] = {
        {"frequency",
         [](Ft817Radio& r) { r.setTxFrequency(435300050.0); },
         {"00 00 00 00 81", "43 53 00 10 01", "43 53 00 10 81"}},
        {"mode",
         [](Ft817Radio& r) { r.setTxMode(modeUsb); },
         {"43 53 00 10 81", "01 53 00 10 07", "01 53 00 10 81"}},
    };
    Ft817Radio& radio = made(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.command(radio);
        // A frame and its answer take less than a tick: one frame goes out per tick.
        machine.advance(pc::Machine::tickPeriod / 2);
        for (const char* step : c.steps) {
            EXPECT_EQ(radio.isReady(), 0);
            EXPECT_EQ(sentFrames(), step);
            machine.runTicks(1);
        }
        EXPECT_EQ(radio.isReady(), 1);
    }
    // The radio took it all: transmit values on VFO B, and back on A.
    EXPECT_EQ(simulator.dial().b, (Ft817Simulator::Vfo{435300100, Ft817Simulator::modeUsb}));
    EXPECT_EQ(simulator.dial().a.hz, 145900000u);
    EXPECT_EQ(simulator.dial().inUse, 0);
}

TEST_F(Ft817RadioTest, ReadBackTakesTheFrequencyOnlyBetweenTwoReceivingStatuses) {
    struct Case {
        const char* what;
        const char* answers[3]; // transmit status, frequency and mode, transmit status
        const char* asked;
        uint16_t changed;
        uint16_t transmitting;
    };
    const Case cases[] = {
        {"receiving", {"FF", "14 59 01 00 08", "FF"}, "F7 | 03 | F7", 1, 0},
        {"transmitting before", {"0F"}, "F7", 0, 1},
        {"transmitting after", {"FF", "14 59 01 00 08", "8F"}, "F7 | 03 | F7", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ft817Radio& radio = tuned(1);
        simulator.setSilent(true);
        radio.requestReadback();
        std::string asked;
        for (const char* answer : c.answers) {
            if (answer != nullptr) {
                settle();
                asked += (asked.empty() ? "" : " | ") + sentFrames().substr(12);
                answerBytes(answer);
            }
        }
        untilReady(radio);
        ASSERT_EQ(radio.isReady(), 1);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(radio.readbackChanged(), c.changed);
        EXPECT_EQ(radio.transmitting(), c.transmitting);
        EXPECT_EQ(radio.holding(), 1);
        EXPECT_EQ(radio.readbackFrequency(), c.changed ? 145901000.0 : 145900000.0);
        simulator.setSilent(false);
        destroy();
        sent();
    }
}

TEST_F(Ft817RadioTest, HoldKeepsTransmitCommandsBackUntilAQuietReadBack) {
    Ft817Radio& radio = tuned(1);
    radio.setTxFrequency(435800000.0);
    untilReady(radio);
    sent();

    struct Case {
        const char* what;
        void (*cause)(Ft817Simulator&);
    };
    const Case cases[] = {
        {"the operator retuned", [](Ft817Simulator& s) { s.turnDial(1000); }},
        {"the radio transmits", [](Ft817Simulator& s) { s.key(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.cause(simulator);
        readBack(radio);
        EXPECT_EQ(radio.holding(), 1);
        sent();
        radio.setTxFrequency(435801000.0);
        radio.setTxMode(modeUsb);
        EXPECT_EQ(radio.isReady(), 1);
        if (radio.transmitting()) {
            // Nor do receive commands go out, though the change is taken back.
            radio.setRxFrequency(145800000.0);
            radio.setRxMode(modeUsb);
            EXPECT_EQ(radio.readbackChanged(), 0);
        }
        settle();
        EXPECT_EQ(sentFrames(), "");
        simulator.key(false);
        readBack(radio); // the change still stands, or the status is back to receiving
        if (radio.holding()) {
            radio.readbackFrequency();
            readBack(radio);
        }
        EXPECT_EQ(radio.holding(), 0);
        sent();
        // Nothing of the held call was kept: the same values go out now.
        radio.setTxFrequency(435801000.0);
        untilReady(radio);
        radio.setTxMode(modeUsb);
        untilReady(radio);
        const std::string wire = sentFrames();
        EXPECT_NE(wire.find("43 58 01 00 01"), std::string::npos) << wire;
        EXPECT_NE(wire.find("01 58 01 00 07"), std::string::npos) << wire;
        radio.setTxFrequency(435800000.0);
        untilReady(radio);
        radio.setTxMode(modeFm);
        untilReady(radio);
        sent();
    }
}

TEST_F(Ft817RadioTest, ReplyFromAnotherBandForgetsEverythingSent) {
    Ft817Radio& radio = tuned(1);
    radio.setTxFrequency(435800000.0);
    untilReady(radio);
    radio.setTxMode(modeFm);
    untilReady(radio);
    EXPECT_EQ(radio.band(), 0x14);
    sent();
    simulator.turnDial(290000000); // 435.9 MHz: another first byte
    readBack(radio);
    EXPECT_EQ(sentFrames(), "08 58 00 00 F7 | 08 58 00 00 03"); // no status read after it
    EXPECT_EQ(radio.readbackChanged(), 0);
    EXPECT_EQ(radio.readbackFrequency(), 0.0);
    EXPECT_EQ(radio.readbackMode(), modeNone);
    EXPECT_EQ(radio.band(), 0x14);
    // The same values as before go out again.
    for (auto* command : {+[](Ft817Radio& r) { r.setRxFrequency(145900000.0); },
                          +[](Ft817Radio& r) { r.setRxMode(modeFm); },
                          +[](Ft817Radio& r) { r.setTxFrequency(435800000.0); },
                          +[](Ft817Radio& r) { r.setTxMode(modeFm); }}) {
        command(radio);
        untilReady(radio);
    }
    EXPECT_EQ(sentFrames(), "14 59 00 00 01 | 08 59 00 00 07 | 08 59 00 00 81 | 43 58 00 00 01 | "
                            "43 58 00 00 81 | 43 58 00 00 81 | 08 58 00 00 07 | 08 58 00 00 81");
}

TEST_F(Ft817RadioTest, TimeoutStartsAReadBackWhateverWasAwaited) {
    struct Case {
        const char* what;
        void (*start)(Ft817Radio&);
        const char* answers[2]; // what the radio answers, each after the next frame
    };
    const Case cases[] = {
        {"a receive frequency", [](Ft817Radio& r) { r.setRxFrequency(145800000.0); }, {}},
        {"the switch before a transmit frequency",
         [](Ft817Radio& r) { r.setTxFrequency(435000000.0); },
         {}},
        {"the status before the read", [](Ft817Radio& r) { r.requestReadback(); }, {}},
        {"half the frequency reply", [](Ft817Radio& r) { r.requestReadback(); }, {"FF", "14 59"}},
        {"the status after the read",
         [](Ft817Radio& r) { r.requestReadback(); },
         {"FF", "14 59 00 00 08"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ft817Radio& radio = tuned(1);
        simulator.setSilent(true);
        c.start(radio);
        for (const char* answer : c.answers) {
            if (answer != nullptr) {
                settle();
                answerBytes(answer);
            }
        }
        settle();
        ASSERT_GT(radio.port().deadline(), resident::tickCount);
        machine.runTicks(radio.port().deadline() - 1 - resident::tickCount);
        EXPECT_EQ(radio.isReady(), 0);
        sent();
        machine.runTicks(1);
        EXPECT_EQ(sentFrames().substr(12), "F7");
        EXPECT_EQ(radio.currentPhase(), Ft817Radio::statusBeforeRead);
        EXPECT_EQ(radio.port().waitingToRead(), 0);
        EXPECT_EQ(radio.port().collected(), 0);
        simulator.setSilent(false);
        machine.runTicks(replyTicks);
        untilReady(radio, afterLateAnswers);
        EXPECT_EQ(radio.isReady(), 1);
        destroy();
        sent();
    }
}

TEST_F(Ft817RadioTest, SplitTransmitSequenceCutShortIsSentAgainInFull) {
    struct Case {
        const char* what;
        void (*command)(Ft817Radio&);
        int answered; // answers the radio gives before it falls silent
    };
    const Case cases[] = {
        {"frequency, switch lost", [](Ft817Radio& r) { r.setTxFrequency(435300000.0); }, 0},
        {"frequency, frequency lost", [](Ft817Radio& r) { r.setTxFrequency(435300000.0); }, 1},
        {"frequency, switch back lost", [](Ft817Radio& r) { r.setTxFrequency(435300000.0); }, 2},
        {"mode, mode lost", [](Ft817Radio& r) { r.setTxMode(modeUsb); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ft817Radio& radio = tuned(1);
        simulator.setSilent(true);
        c.command(radio);
        answerFirstSteps(c.answered);
        machine.runTicks(replyTicks + 1); // the time-out: a read-back, not answered either
        EXPECT_EQ(radio.currentPhase(), Ft817Radio::statusBeforeRead);
        simulator.setSilent(false);
        machine.runTicks(replyTicks);
        untilReady(radio, afterLateAnswers);
        ASSERT_EQ(radio.isReady(), 1);
        sent();
        // The whole sequence again: switch, value, switch back.
        c.command(radio);
        untilReady(radio);
        EXPECT_EQ(sentFrames().size(), 3 * 14 + 2 * 3u);
        destroy();
        sent();
    }
}

// The radio takes a split sequence, or part of it, but an answer is lost: the VFO in use cannot
// be read, only told by what each VFO holds. Until then nothing but reads and VFO switches goes
// out; then receive and transmit land on the VFOs they were on before.
TEST_F(Ft817RadioTest, LostAnswerInASplitSequenceFindsTheReceiveVfoAgain) {
    using Dial = Ft817Simulator::Dial;
    constexpr uint32_t rx = 145900000, hand = 145905000; // receive: as sent, turned by hand
    constexpr uint32_t old = 435800000, now = 435300000, handTx = 435310000;
    struct Case {
        const char* what;
        int answered;        // answers that come before they are lost
        int leftOn;          // the VFO in use when the sequence timed out
        uint32_t a, b;       // what VFO A and B hold then
        const char* late[3]; // answers to reads from before, once the sequence timed out
        int foundOn;         // the receive VFO when found
        int switches;
    };
    const Case cases[] = {
        {"on transmit, the new value", 1, 1, rx, now, {}, 0, 1},
        {"switched back", 2, 0, rx, now, {}, 0, 0},
        {"on transmit, late read of receive", 0, 1, rx, old, {"FF", "14 59 00 00 08", "FF"}, 0, 1},
        {"on transmit, as last sent, receive turned by hand", 0, 1, hand, old, {}, 0, 1},
        {"on transmit, the new value lost, receive turned by hand", 1, 1, hand, old, {}, 0, 1},
        {"on transmit turned by hand: the other VFO looked at", 0, 1, rx, handTx, {}, 0, 1},
        {"both turned by hand: left where it was", 0, 1, hand, handTx, {}, 1, 2},
    };
    const Dial before = simulator.dial();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simulator.setDial(before);
        Ft817Radio& radio = tuned(1);
        radio.setTxFrequency(old);
        untilReady(radio);
        simulator.setSilent(true);
        radio.setTxFrequency(now);
        answerFirstSteps(c.answered);
        Dial dial = simulator.dial();
        dial.inUse = c.leftOn;
        dial.a.hz = c.a;
        dial.b.hz = c.b;
        simulator.setDial(dial);
        machine.runTicks(replyTicks + 1);
        for (const char* answer : c.late) {
            if (answer != nullptr) {
                settle();
                answerBytes(answer);
            }
        }
        sent();
        simulator.setSilent(false);
        untilReady(radio, afterLateAnswers);
        ASSERT_EQ(radio.isReady(), 1);
        const std::string wire = sent();
        int switches = 0;
        for (std::size_t i = 4; i < wire.size(); i += 5) {
            EXPECT_NE(wire[i], 0x01) << "a frequency sent to an unknown VFO";
            switches += wire[i] == '\x81' ? 1 : 0;
        }
        EXPECT_EQ(switches, c.switches);
        EXPECT_EQ(simulator.dial().inUse, c.foundOn);

        radio.setRxFrequency(145950000.0);
        untilReady(radio);
        // A receive dial turned by hand, once confirmed, holds the transmitter until a read finds
        // the dial where it was left.
        readBack(radio);
        radio.setTxFrequency(435350000.0);
        untilReady(radio);
        const Dial after = simulator.dial();
        EXPECT_EQ(after.inUse, c.foundOn);
        EXPECT_EQ((after.inUse ? after.b : after.a).hz, 145950000u);
        EXPECT_EQ((after.inUse ? after.a : after.b).hz, 435350000u);
        destroy();
        sent();
    }
}

TEST_F(Ft817RadioTest, FrequencyReplyWithDigitsThatAreNotDigitsIsDroppedAndAskedAgain) {
    Ft817Radio& radio = tuned(0);
    simulator.setSilent(true);
    radio.requestReadback();
    settle();
    answerBytes("FF");
    settle();
    answerBytes("14 5A 01 00 08");
    settle();
    EXPECT_EQ(radio.currentPhase(), Ft817Radio::frequencyReply);
    EXPECT_EQ(radio.port().collected(), 0);
    simulator.setSilent(false);
    untilReady(radio, 2 * replyTicks);
    ASSERT_EQ(radio.isReady(), 1);
    EXPECT_EQ(radio.readbackChanged(), 0);
    EXPECT_EQ(radio.readbackFrequency(), 145900000.0);
    EXPECT_EQ(radio.band(), 0x14);
}

// A reply of another band while the line is in doubt may be noise: it is read again and nothing
// is forgotten, so the dial held is not sent again over one the operator turned meanwhile.
TEST_F(Ft817RadioTest, ReplyFromAnotherBandInDoubtIsReadAgainAndForgetsNothing) {
    Ft817Radio& radio = tuned(1);
    ASSERT_EQ(radio.band(), 0x14);
    simulator.setSilent(true);
    answerBytes("00 31 FF");
    settle();
    radio.requestReadback();
    for (const char* reply : {"FF", "30 31 32 33 08", "FF"}) {
        settle();
        answerBytes(reply);
    }
    settle();
    simulator.setSilent(false);
    untilReady(radio, afterLateAnswers);
    ASSERT_EQ(radio.isReady(), 1);
    EXPECT_EQ(radio.band(), 0x14);
    sent();
    radio.setRxFrequency(145900000.0);
    untilReady(radio);
    EXPECT_EQ(sentFrames(), "");
}

// Bytes that cannot be a reply mean a noisy line, where noise of a reply's length may pass for
// one, even for a frequency on another band: for a while a dial read counts only once the next
// read finds it too, no band is taught, and the first read in no doubt lets transmit commands go
// again.
TEST_F(Ft817RadioTest, AfterNoiseADialCountsOnceTwoReadsAgreeAndTeachesNoBand) {
    struct Case {
        const char* what;
        const char* stray;   // comes while the driver is idle
        const char* corrupt; // a frequency reply before the one taken
        const char* frequencyReply;
        uint16_t clean;
    };
    const Case cases[] = {
        {"a clean line", "", "", "14 59 10 00 08", 1},
        {"bytes waiting when the read goes out", "00 31 FF", "", "14 59 10 00 08", 0},
        {"a corrupt reply first", "", "14 5A 10 00 08", "14 59 10 00 08", 0},
        {"noise passing for another band", "00 31 FF", "", "30 31 32 33 08", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ft817Radio& radio = made(1);
        simulator.setSilent(true);
        answerBytes(c.stray);
        settle();
        radio.requestReadback();
        for (const char* reply : {"FF", c.corrupt, c.frequencyReply, "FF"}) {
            settle();
            answerBytes(reply);
        }
        settle();
        simulator.setSilent(false); // later reads are answered as the radio stands
        untilReady(radio, afterLateAnswers);
        ASSERT_EQ(radio.isReady(), 1);
        EXPECT_EQ(radio.readbackChanged(), 1);
        EXPECT_EQ(radio.readbackFrequency(), c.clean ? 145910000.0 : 145900000.0);
        EXPECT_EQ(radio.band(), c.clean ? 0x14 : 0xFF);
        radio.setRxFrequency(145900000.0);
        untilReady(radio);
        machine.runTicks(RadioWatch::lateAnswerTicks);
        readBack(radio);
        EXPECT_EQ(radio.readbackChanged(), 0);
        EXPECT_EQ(radio.band(), 0x14);
        EXPECT_EQ(radio.holding(), 0);
        sent();
        radio.setTxFrequency(435850000.0);
        untilReady(radio);
        EXPECT_EQ(opcodes(sent()), "81 01 81");
        EXPECT_EQ(simulator.dial().b.hz, 435850000u);
        destroy();
        sent();
    }
}

} // namespace

namespace {

// Switched off and on while selected (split gone, VFO A in use), its cable pulled and put back
// or silent for three time-outs: split is set again, the dial the operator turned meanwhile is
// his once two reads find it, and the transmit values go out again.
TEST_F(Ft817RadioTest, RadioBackFromAnOutageIsSetUpAsAtSelection) {
    struct Case {
        const char* what;
        bool replugged;
    };
    for (const Case c : {Case{"line gone and back", true}, Case{"silent", false}}) {
        SCOPED_TRACE(c.what);
        Ft817Radio& radio = tuned(1);
        radio.setTxFrequency(435800000.0);
        untilReady(radio);
        outage(radio, c.replugged, 5000);
        settle();
        untilReady(radio, 3 * replyTicks);
        ASSERT_EQ(radio.isReady(), 1);
        EXPECT_TRUE(simulator.dial().split);
        readBack(radio, 2 * afterLateAnswers);
        EXPECT_EQ(radio.readbackChanged(), 1);
        EXPECT_EQ(radio.readbackFrequency(), 145905000.0);
        readBack(radio);
        EXPECT_EQ(radio.readbackChanged(), 0);
        EXPECT_EQ(radio.holding(), 0);
        sent();
        radio.setRxFrequency(145905000.0);
        untilReady(radio);
        radio.setTxFrequency(435800000.0);
        untilReady(radio);
        EXPECT_EQ(opcodes(sent()), "81 01 81");
        EXPECT_EQ(simulator.dial().b.hz, 435800000u);
        destroy();
        sent();
    }
}

TEST_F(Ft817RadioTest, BacklogOfAnswersDrainsAndTheNewestWins) {
    Ft817Radio& radio = tuned(0);
    simulator.setSilent(true);
    radio.requestReadback();
    machine.runTicks(2 * replyTicks + 1); // asked three times
    answerBytes("0F FF FF");
    settle();
    EXPECT_EQ(radio.currentPhase(), Ft817Radio::frequencyReply);
    EXPECT_EQ(radio.transmitting(), 0);
}

} // namespace
