// The FT-100 driver against the simulated radio in virtual time: commands that are never
// answered, the least-significant-first frequency field, VFO framing in split, and the
// read-back of short status, status record and short status again.
#include "CatStation.h"

#include "radio/Ft100Radio.h"
#include "sim/Ft100Simulator.h"
#include "sim/LineNoise.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::Ft100Simulator;

class Ft100RadioTest : public CatStation<Ft100Simulator, Ft100Radio> {
protected:
    // Enough for a time-out and a read-back at one byte a tick.
    static constexpr uint32_t readBackTicks = 2 * replyTicks + 60;

    Ft100RadioTest() {
        simulator.setDial(
            {{145900000, Ft100Simulator::modeFm}, {435800000, Ft100Simulator::modeFm}});
    }

    Ft100Radio& made(uint16_t xcvr) { return madeAs(radioFt100, xcvr); }

    // Tuned to 145.9 MHz (or `rxHz`) receive and, in split, 435.8 MHz transmit, fm, and read
    // back once.
    Ft100Radio& tuned(uint16_t xcvr, double rxHz = 145900000.0) {
        Ft100Radio& radio = made(xcvr);
        radio.setRxFrequency(rxHz);
        radio.setRxMode(modeFm);
        if (xcvr) {
            radio.setTxFrequency(435800000.0);
            radio.setTxMode(modeFm);
        }
        readBack(radio, readBackTicks);
        EXPECT_EQ(radio.readbackChanged(), 0);
        sent();
        return radio;
    }

    // Each reply answers the next query the driver sends, the radio itself silent: the opcodes
    // of the queries.
    std::string answerEachQuery(const std::vector<std::string>& replies) {
        std::string wire;
        for (const std::string& reply : replies) {
            std::string asked;
            for (uint32_t tick = 0; tick < readBackTicks && asked.empty(); ++tick) {
                machine.runTicks(1);
                asked = sent();
            }
            wire += asked;
            answer(reply);
        }
        return opcodes(wire);
    }

    // A status record of the radio's layout: band, count of 1.25 Hz, mode byte.
    static std::string record(const char* bandCountMode) {
        return bytes(bandCountMode) + std::string(Ft100Radio::recordLength - 6, '\0');
    }
};

TEST_F(Ft100RadioTest, ConstructionSelectsVfoAReadsStatusThenSetsSplit) {
    struct Case {
        uint16_t xcvr;
        const char* wire;
        bool split;
    };
    const Case cases[] = {
        {1, "00 00 00 00 05 | 00 00 00 00 F7 | 00 00 00 00 05 | 00 00 00 01 01", true},
        {0, "00 00 00 00 05 | 00 00 00 00 F7 | 00 00 00 00 01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xcvr);
        const uint32_t before = resident::tickCount;
        Ft100Radio* radio = make(configFor(radioFt100, c.xcvr));
        ASSERT_NE(radio, nullptr);
        EXPECT_GE(resident::tickCount - before, replyTicks); // after selecting VFO A
        EXPECT_EQ(radio->isReady(), 1);
        settle();
        EXPECT_EQ(sentFrames(), c.wire);
        EXPECT_EQ(radio->splitOn(), c.split);
        EXPECT_EQ(simulator.dial().split, c.split);

        const uint32_t leaving = resident::tickCount;
        destroy();
        EXPECT_EQ(resident::tickCount - leaving, replyTicks);
        EXPECT_EQ(sentFrames(), "00 00 00 00 01");
        EXPECT_FALSE(simulator.dial().split);
    }
}

TEST_F(Ft100RadioTest, FrequenciesGoOutLeastSignificantByteFirstFramedByVfoSelections) {
    struct Case {
        uint16_t xcvr;
        bool transmit;
        double hz;
        const char* wire;
    };
    const Case cases[] = {
        {0, false, 145900004.9, "00 00 59 14 0A"},
        {0, false, 145900005.0, "01 00 59 14 0A"},
        {1, false, 145900004.9, "00 00 00 00 05 | 00 00 59 14 0A"},
        {0, true, 435300050.0, "10 00 53 43 0A"},
        {0, true, 435300049.9, "00 00 53 43 0A"},
        {1, true, 435300050.0, "00 00 00 01 05 | 10 00 53 43 0A | 10 00 53 00 05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xcvr << " " << c.transmit << " " << c.hz);
        Ft100Radio& radio = made(c.xcvr);
        if (c.transmit) {
            radio.setTxFrequency(c.hz);
        } else {
            radio.setRxFrequency(c.hz);
        }
        // Nothing is waited for.
        EXPECT_EQ(radio.isReady(), 1);
        settle();
        EXPECT_EQ(sentFrames(), c.wire);
        destroy();
        sent();
    }
    // The radio took them: VFO B transmits, A is in use again.
    EXPECT_EQ(simulator.dial().b.hz, 435300100u);
    EXPECT_EQ(simulator.dial().inUse, 0);
}

TEST_F(Ft100RadioTest, ModesGoOutAndReadBackThroughTheirTables) {
    const uint8_t commandBytes[] = {0x01, 0x00, 0x01, 0x02, 0x06, 0x04, 0x05};
    for (uint16_t mode = modeNone; mode <= modeFsk; ++mode) {
        SCOPED_TRACE(mode);
        Ft100Radio& radio = made(1);
        radio.setRxMode(mode);
        radio.setTxMode(mode);
        settle();
        char expected[80];
        std::snprintf(expected, sizeof expected,
                      "00 00 00 %02X 0C | 00 00 00 01 05 | 00 00 00 %02X 0C | 00 00 00 00 05",
                      commandBytes[mode], commandBytes[mode]);
        // The initial modes are none: setting none sends nothing.
        EXPECT_EQ(sentFrames(), mode == modeNone ? "" : expected);
        destroy();
        sent();
    }

    const uint16_t replyModes[8] = {modeLsb, modeUsb, modeCw, modeCw,
                                    modeAm,  modeFsk, modeFm, modeFm};
    Ft100Radio& radio = tuned(0);
    for (uint8_t byte = 0; byte < 0x10; ++byte) {
        SCOPED_TRACE(static_cast<int>(byte));
        Ft100Simulator::Dial dial = simulator.dial();
        dial.a.mode = byte;
        simulator.setDial(dial);
        readBack(radio, readBackTicks);
        EXPECT_EQ(radio.readbackMode(), replyModes[byte & 0x07]);
    }
}

TEST_F(Ft100RadioTest, ReadBackReadsStatusRecordAndStatusAgain) {
    Ft100Radio& radio = tuned(1);
    simulator.setSilent(true);
    radio.requestReadback();
    settle();
    // A status read carries the parameter of the command before it.
    EXPECT_EQ(sentFrames(), "00 00 58 00 05 | 00 00 58 00 F7");
    answer(std::string(Ft100Radio::statusLength, '\0'));
    settle();
    EXPECT_EQ(sentFrames(), "00 00 58 00 10");
    answer(record("0A 06 F5 04 80 06")); // 116,720,768 counts of 1.25 Hz
    machine.runTicks(Ft100Radio::recordLength);
    EXPECT_EQ(sentFrames(), "00 00 58 00 F7");
    EXPECT_EQ(radio.isReady(), 0);
    answer(std::string(Ft100Radio::statusLength, '\0'));
    untilReady(radio);
    ASSERT_EQ(radio.isReady(), 1);
    EXPECT_EQ(radio.readbackChanged(), 1);
    EXPECT_EQ(radio.readbackFrequency(), 145900960.0);
    EXPECT_EQ(radio.readbackMode(), modeFm);
    EXPECT_EQ(radio.holding(), 1);
}

TEST_F(Ft100RadioTest, ReadBackTakesAtLeastOnePollPerByte) {
    Ft100Radio& radio = tuned(0);
    radio.requestReadback();
    EXPECT_GE(untilReady(radio, readBackTicks), 9u + 32u + 9u);
    EXPECT_EQ(radio.isReady(), 1);
}

TEST_F(Ft100RadioTest, TransmittingStatusEndsTheReadBackAndHoldsTransmitCommands) {
    struct Case {
        const char* what;
        int keyedAfter; // replies the radio gives before its key goes down
    };
    for (const Case c : {Case{"before the read", 0}, Case{"after the read", 2}}) {
        SCOPED_TRACE(c.what);
        Ft100Radio& radio = tuned(1);
        simulator.setSilent(true);
        radio.requestReadback();
        settle();
        if (c.keyedAfter) {
            answer(std::string(Ft100Radio::statusLength, '\0'));
            settle();
            answer(record("0A 06 F5 04 80 06"));
            // The closing status answers its own query, sent once the record is in.
            for (uint32_t t = 0;
                 t < readBackTicks && radio.currentPhase() != Ft100Radio::statusAfterRead; ++t) {
                machine.runTicks(1);
            }
        }
        answer(bytes("38") + std::string(Ft100Radio::statusLength - 1, '\0'));
        untilReady(radio);
        ASSERT_EQ(radio.isReady(), 1);
        EXPECT_EQ(radio.transmitting(), 1);
        EXPECT_EQ(radio.holding(), 1);
        EXPECT_EQ(radio.readbackChanged(), 0);
        EXPECT_EQ(radio.readbackFrequency(), 145900000.0);
        sent();
        // Neither side is commanded now; the receive change is taken back all the same.
        radio.setTxFrequency(435801000.0);
        radio.setTxMode(modeUsb);
        radio.setRxFrequency(145800000.0);
        radio.setRxMode(modeUsb);
        EXPECT_EQ(radio.readbackChanged(), 0);
        settle();
        EXPECT_EQ(sentFrames(), "");

        // Receiving and unchanged: the hold ends, and the held values were not kept.
        simulator.setSilent(false);
        readBack(radio, readBackTicks);
        EXPECT_EQ(radio.holding(), 0);
        sent();
        radio.setTxFrequency(435801000.0);
        settle();
        EXPECT_EQ(sentFrames(), "00 00 58 01 05 | 00 01 58 43 0A | 00 01 58 00 05");
        destroy();
        sent();
    }
}

TEST_F(Ft100RadioTest, RecordFromAnotherBandForgetsEverythingSent) {
    Ft100Radio& radio = tuned(1);
    EXPECT_EQ(radio.band(), Ft100Simulator::bandOf(145900000));
    simulator.turnDial(290000000);
    readBack(radio, readBackTicks);
    EXPECT_EQ(radio.readbackChanged(), 0);
    EXPECT_EQ(radio.readbackFrequency(), 0.0);
    EXPECT_EQ(radio.band(), Ft100Simulator::bandOf(145900000));
    sent();
    radio.setRxFrequency(145900000.0);
    radio.setRxMode(modeFm);
    radio.setTxFrequency(435800000.0);
    radio.setTxMode(modeFm);
    settle();
    EXPECT_EQ(sentFrames(), "00 00 58 00 05 | 00 00 59 14 0A | 00 00 59 06 0C | 00 00 59 01 05 | "
                            "00 00 58 43 0A | 00 00 58 00 05 | 00 00 58 01 05 | 00 00 58 06 0C | "
                            "00 00 58 00 05");
}

TEST_F(Ft100RadioTest, TimeoutRestartsTheReadBackFromTheShortStatus) {
    struct Case {
        const char* what;
        int replies; // whole replies before the radio falls silent
        std::size_t part;
    };
    const Case cases[] = {
        {"silent at once", 0, 0},
        {"half the first status", 0, 4},
        {"half the record", 1, 20},
        {"half the last status", 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ft100Radio& radio = tuned(1);
        simulator.setSilent(true);
        radio.requestReadback();
        const std::string replies[] = {std::string(Ft100Radio::statusLength, '\0'),
                                       record("0A 06 F5 04 80 06")};
        settle();
        for (int i = 0; i < c.replies; ++i) {
            answer(replies[i]);
            for (int tick = 0; tick < 30 && radio.currentPhase() != i + 2; ++tick) {
                machine.runTicks(1);
            }
        }
        answer(std::string(c.part, '\0'));
        settle();
        ASSERT_GT(radio.port().deadline(), resident::tickCount);
        machine.runTicks(radio.port().deadline() - 1 - resident::tickCount);
        EXPECT_EQ(radio.isReady(), 0);
        sent();
        machine.runTicks(1);
        EXPECT_EQ(radio.currentPhase(), Ft100Radio::statusBeforeRead);
        settle();
        EXPECT_EQ(opcodes(sent()), "05 F7");
        EXPECT_EQ(radio.currentPhase(), Ft100Radio::statusBeforeRead);
        EXPECT_EQ(radio.port().collected(), 0);
        EXPECT_EQ(radio.port().waitingToRead(), 0);
        simulator.setSilent(false);
        untilReady(radio, readBackTicks);
        EXPECT_EQ(radio.isReady(), 1);
        EXPECT_EQ(radio.readbackChanged(), 0);
        destroy();
        sent();
    }
}

TEST_F(Ft100RadioTest, TimeoutIsNotTakenWhileBytesKeepComing) {
    Ft100Radio& radio = tuned(0);
    simulator.setSilent(true);
    radio.requestReadback();
    settle();
    answer(std::string(Ft100Radio::statusLength, '\0'));
    for (int tick = 0; tick < 20 && radio.currentPhase() != Ft100Radio::statusRecord; ++tick) {
        machine.runTicks(1);
    }
    // The record trickles in, one byte a tick, past the time-out.
    const uint32_t deadline = radio.port().deadline();
    const std::string full = record("0A 06 F5 04 80 06");
    std::size_t at = 0;
    while (resident::tickCount < deadline - 1) {
        machine.runTicks(1);
    }
    for (; at < 3; ++at) {
        answer(full.substr(at, 1));
        machine.runTicks(1);
    }
    sent();
    EXPECT_EQ(radio.currentPhase(), Ft100Radio::statusRecord);
    // Now nothing comes: the time-out that was due is taken.
    machine.runTicks(1);
    EXPECT_EQ(radio.currentPhase(), Ft100Radio::statusBeforeRead);
    settle();
    EXPECT_EQ(opcodes(sent()), "F7");
}

} // namespace

namespace {

// Switched off and on while selected (split gone), its cable pulled and put back or silent for
// three time-outs: VFO A and split are set again, the dial the operator turned meanwhile is his
// once two reads find it, and the transmit values go out again.
TEST_F(Ft100RadioTest, RadioBackFromAnOutageIsSetUpAsAtSelection) {
    struct Case {
        const char* what;
        bool replugged;
    };
    for (const Case c : {Case{"line gone and back", true}, Case{"silent", false}}) {
        SCOPED_TRACE(c.what);
        Ft100Radio& radio = tuned(1);
        outage(radio, c.replugged, 5000);
        if (!c.replugged) {
            untilReady(radio, readBackTicks);
        }
        settle();
        ASSERT_EQ(radio.isReady(), 1);
        EXPECT_NE(opcodes(sent()).find("05 05 01"), std::string::npos);
        EXPECT_TRUE(simulator.dial().split);
        readBack(radio, 2 * readBackTicks);
        EXPECT_EQ(radio.readbackChanged(), 1);
        EXPECT_EQ(radio.readbackFrequency(), 145905000.0);
        readBack(radio, readBackTicks);
        EXPECT_EQ(radio.readbackChanged(), 0);
        EXPECT_EQ(radio.holding(), 0);
        sent();
        radio.setRxFrequency(145905000.0);
        radio.setTxFrequency(435800000.0);
        settle();
        EXPECT_EQ(opcodes(sent()), "05 0A 05");
        destroy();
        sent();
    }
}

// The status record is binary, so noise of its length passes for one: after bytes that cannot be
// a reply, a moved dial counts only once a second read finds it.
TEST_F(Ft100RadioTest, AfterStrayBytesAMovedDialCountsOnceASecondReadFindsIt) {
    struct Case {
        const char* what;
        std::string stray;
        uint16_t clean;
    };
    const Case cases[] = {
        {"a clean line", "", 1},
        {"bytes waiting when the read goes out", bytes("38 00 12"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ft100Radio& radio = made(0);
        answer(c.stray);
        settle();
        sent();
        radio.requestReadback();
        const uint32_t ticks = untilReady(radio, 2 * readBackTicks);
        ASSERT_EQ(radio.isReady(), 1);
        EXPECT_EQ(opcodes(sent()), c.clean ? "F7 10 F7" : "F7 10 F7 F7 10 F7") << ticks;
        EXPECT_EQ(radio.readbackChanged(), 1);
        EXPECT_EQ(radio.readbackFrequency(), 145900000.0);
        EXPECT_EQ(radio.holding(), 1);
        radio.setRxFrequency(145900000.0);
        settle();
        EXPECT_EQ(sentFrames(), "");
        // The first record read in no doubt teaches the band.
        machine.runTicks(RadioWatch::lateAnswerTicks);
        readBack(radio, readBackTicks);
        EXPECT_EQ(radio.band(), Ft100Simulator::bandOf(145900000));
        destroy();
        sent();
    }
}

// A record of another band while noise may pass for a record is read again, and so is one that
// cannot be the radio's dial (0 Hz, or a count no 32-bit dial holds) on any line: the driver
// forgets nothing for it, so a dial the operator turned meanwhile is not sent over. Another band
// found by two reads in a row is the radio's; two reads of no dial send the one held again.
TEST_F(Ft100RadioTest, RecordThatMayBeNoiseIsReadAgainAndForgetsNothing) {
    constexpr double vhf = 145900000.0;
    constexpr double hf = 14200000.0;
    const std::string status(Ft100Radio::statusLength, '\0');
    const std::string dial = record("0A 06 F5 01 80 06");
    const std::string otherBand = record("0B 14 C7 D3 00 06");
    const std::string zeroHertz = record("0A 00 00 00 00 06");
    const std::string pastCount = record("0A 86 F5 01 80 06");
    const std::string zeroHertzHf = record("04 00 00 00 00 01");
    struct Case {
        const char* what;
        double tunedHz;
        bool inDoubt;
        std::vector<std::string> replies;
        const char* queries;
        bool dialKept;
        const char* sentAfter; // for the same receive frequency again
    };
    const Case cases[] = {
        {"another band in doubt",
         vhf,
         true,
         {status, otherBand, status, dial, status},
         "F7 10 F7 10 F7",
         true,
         ""},
        {"another band twice in doubt",
         vhf,
         true,
         {status, otherBand, status, otherBand},
         "F7 10 F7 10",
         false,
         "0A"},
        {"0 Hz on a clean line",
         vhf,
         false,
         {status, zeroHertz, status, status, dial, status},
         "F7 10 F7 F7 10 F7",
         true,
         ""},
        {"a count past 31 bits on a clean line",
         vhf,
         false,
         {status, pastCount, status, status, dial, status},
         "F7 10 F7 F7 10 F7",
         true,
         ""},
        {"0 Hz twice",
         vhf,
         false,
         {status, zeroHertz, status, status, zeroHertz, status},
         "F7 10 F7 F7 10 F7",
         true,
         "0A"},
        {"0 Hz twice, tuned below 100 MHz",
         hf,
         false,
         {status, zeroHertzHf, status, status, zeroHertzHf, status},
         "F7 10 F7 F7 10 F7",
         true,
         "0A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ft100Radio& radio = tuned(0, c.tunedHz);
        if (c.inDoubt) {
            answer(bytes("38 00 12"));
            settle();
        }
        simulator.setSilent(true);
        radio.requestReadback();
        EXPECT_EQ(answerEachQuery(c.replies), c.queries);
        untilReady(radio);
        ASSERT_EQ(radio.isReady(), 1);
        EXPECT_EQ(radio.readbackChanged(), 0);
        EXPECT_EQ(radio.readbackFrequency(), c.dialKept ? c.tunedHz : 0.0);
        radio.setRxFrequency(c.tunedHz);
        settle();
        EXPECT_EQ(opcodes(sent()), c.sentAfter);
        simulator.setSilent(false);
        destroy();
        sent();
    }
}

TEST_F(Ft100RadioTest, BacklogOfStatusesDrainsAndTheNewestWins) {
    Ft100Radio& radio = tuned(0);
    simulator.setSilent(true);
    radio.requestReadback();
    machine.runTicks(2 * replyTicks + 1); // asked three times
    answer(bytes("38") + std::string(Ft100Radio::statusLength - 1, '\0') +
           std::string(2 * Ft100Radio::statusLength, '\0'));
    machine.runTicks(Ft100Radio::statusLength + 2);
    EXPECT_EQ(radio.currentPhase(), Ft100Radio::statusRecord);
    EXPECT_EQ(radio.transmitting(), 0);
}

// Noise in the ring when a read-back starts, and more while the line stays noisy: at one byte a
// poll the driver does not read its way through it. The ring is emptied at every poll, the read
// goes out only once the line has been quiet, and its reply is the radio's from the first byte.
TEST_F(Ft100RadioTest, NoiseIsDroppedAtOnceAndTheReadWaitsForAQuietLine) {
    Ft100Radio& radio = tuned(0);
    uint32_t seed = 5;
    answer(sim::lineNoise(100, seed));
    settle();
    radio.requestReadback();
    constexpr uint16_t perTick = 20;
    for (uint32_t t = 0; t < replyTicks + 4; ++t) {
        answer(sim::lineNoise(perTick, seed));
        machine.runTicks(1);
        ASSERT_LT(radio.port().waitingToRead(), perTick) << t;
    }
    EXPECT_EQ(sent(), "") << "asked into the noise";
    machine.runTicks(1);
    EXPECT_EQ(sent(), "");
    machine.runTicks(CatLink::quietTicks);
    EXPECT_EQ(opcodes(sent()), "F7");
    simulator.turnDial(1000);
    untilReady(radio, 2 * readBackTicks);
    ASSERT_EQ(radio.isReady(), 1);
    // In doubt after the noise, the moved dial is read a second time before it counts.
    EXPECT_EQ(opcodes(sent()), "10 F7 F7 10 F7");
    EXPECT_EQ(radio.readbackChanged(), 1);
    EXPECT_EQ(radio.readbackFrequency(), 145901000.0);
}

// Noise that never stops holds the read-back for good: the radio is not answering once that
// outlasts any burst, and the log says so.
TEST_F(Ft100RadioTest, LineThatNeverQuietsIsNotAnswering) {
    Ft100Radio& radio = tuned(0);
    uint32_t seed = 5;
    answer(sim::lineNoise(100, seed));
    settle();
    sent();
    radio.requestReadback();
    const uint32_t timeouts = RadioWatch::noisyTimeouts + RadioWatch::silentTimeouts + 1;
    for (uint32_t t = 0; t < timeouts * replyTicks; ++t) {
        answer(sim::lineNoise(20, seed));
        machine.runTicks(1);
    }
    EXPECT_EQ(sent(), "") << "asked into the noise";
    EXPECT_THAT(machine.eventLog().lines(),
                testing::ElementsAre(testing::StartsWith("ft100 on COM1 not answering since")));
}

} // namespace
