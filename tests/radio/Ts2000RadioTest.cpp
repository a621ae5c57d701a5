// The TS-2000 driver against the simulated radio in virtual time: satellite mode and its
// transmit VFO, replies counted by length, and what it does with bytes it did not ask for.
#include "KenwoodFamilyStation.h"

#include "radio/Ts2000Radio.h"
#include "sim/LineNoise.h"
#include "sim/Ts2000Simulator.h"

#include <gtest/gtest.h>

namespace {

using sim::KenwoodSimulator;
using sim::Ts2000Simulator;

constexpr uint32_t replyTicks = Ts2000Radio::replyTicks;
constexpr const char* leaveSatellite = "SA0000000;FR0;FT0;XT0;RT0;";

class Ts2000RadioTest : public KenwoodFamilyStation<Ts2000Simulator, Ts2000Radio> {
protected:
    Ts2000RadioTest() : KenwoodFamilyStation(pc::LineSettings::of(9600, 0x07)) {
        standAt(435800000, 145900000);
    }

    void standAt(uint32_t vfoA, uint32_t vfoB) {
        KenwoodSimulator::Dial dial;
        dial.a = {vfoA, '2'};
        dial.b = {vfoB, '2'};
        simulator.setDial(dial);
    }

    // In satellite mode, tuned to 435.64 MHz down and 145.965 MHz up.
    Ts2000Radio& tunedSatellite() {
        Ts2000Radio* radio = make(configFor(radioTs2000, 1));
        EXPECT_NE(radio, nullptr);
        radio->setRxFrequency(435640000.0);
        radio->setTxFrequency(145965000.0);
        settle();
        sent();
        return *radio;
    }

    // The ticks until the radio is ready, as the tuner waits for it; at most 40.
    uint32_t ticksUntilReady(Ts2000Radio& radio) {
        uint32_t ticks = 0;
        for (; ticks < 40 && !radio.isReady(); ++ticks) {
            machine.runTicks(1);
        }
        return ticks;
    }

    // A read-back to its end.
    void readBack(Ts2000Radio& radio) {
        radio.requestReadback();
        ticksUntilReady(radio);
        ASSERT_EQ(radio.isReady(), 1);
    }
};

TEST_F(Ts2000RadioTest, ConstructionProbesThenSetsSatelliteModeOrLeavesIt) {
    struct Case {
        uint16_t xcvr;
        const char* wire;
        bool satellite;
    };
    for (const Case c : {Case{1, " ;SA1010000;XT0;RT0;FA;FB;", true},
                         Case{0, " ;SA0000000;FR0;FT0;XT0;RT0;", false}}) {
        SCOPED_TRACE(c.xcvr);
        Ts2000Radio* radio = make(configFor(radioTs2000, c.xcvr));
        ASSERT_NE(radio, nullptr);
        settle();
        EXPECT_EQ(sent(), c.wire);
        EXPECT_EQ(radio->satelliteMode(), c.satellite);
        EXPECT_EQ(simulator.satellite(), c.satellite);

        // Leaving, it takes the radio out of satellite mode and waits for the bytes to go.
        const uint32_t before = resident::tickCount;
        destroy();
        EXPECT_EQ(resident::tickCount - before, replyTicks);
        EXPECT_EQ(sent(), leaveSatellite);
        EXPECT_FALSE(simulator.satellite());
    }
}

TEST_F(Ts2000RadioTest, RadioThatDoesNotAnswerAsOneIsRefused) {
    struct Case {
        const char* what;
        bool silent;
        uint32_t baud; // the port's
    };
    const Case cases[] = {{"silent", true, 0}, {"at another speed", false, 4800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simulator.setSilent(c.silent);
        RadioConfig config = configFor(radioTs2000, 1);
        config.baud = static_cast<uint16_t>(c.baud);
        EXPECT_EQ(make(config), nullptr);
        EXPECT_EQ(resident::heap.liveCount(), 0);
        if (c.silent) {
            // Its destructor still tried to leave satellite mode.
            EXPECT_EQ(sent(), std::string(" ;") + leaveSatellite);
        }
    }
}

// The probe's answer counts until 18 ticks after it was sent.
TEST_F(Ts2000RadioTest, ProbeAnswerMustComeWithin18Ticks) {
    struct Case {
        uint32_t answerAt;
        bool found;
    };
    for (const Case c : {Case{17, true}, Case{18, false}}) {
        SCOPED_TRACE(c.answerAt);
        simulator.setSilent(true);
        machine.events().at(machine.events().now() + c.answerAt * pc::Machine::tickPeriod,
                            [this] { answer("?;"); });
        EXPECT_EQ(make(configFor(radioTs2000, 0)) != nullptr, c.found);
        destroy();
        settle();
        simulator.setSilent(false);
    }
}

TEST_F(Ts2000RadioTest, SameDialReadAgainLeavesTheChangeStanding) {
    Ts2000Radio* radio = make(configFor(radioTs2000, 0));
    ASSERT_NE(radio, nullptr);
    radio->setRxFrequency(145900000.0);
    settle();
    simulator.turnDial(500);
    readBack(*radio);
    EXPECT_EQ(radio->readbackChanged(), 1);
    readBack(*radio);
    EXPECT_EQ(radio->readbackChanged(), 1);
    EXPECT_EQ(radio->readbackFrequency(), 145900500.0);
}

TEST_F(Ts2000RadioTest, IdleDriverLeavesBytesWaiting) {
    Ts2000Radio& radio = tunedSatellite();
    answer("FA00435640000;MD2;");
    settle();
    EXPECT_EQ(radio.port().waitingToRead(), 18);
}

TEST_F(Ts2000RadioTest, BandsAndTheirEdges) {
    struct Case {
        double hz;
        uint16_t band;
    };
    const Case cases[] = {{99999999.9, 0},  {100000000.0, 1}, {299999999.9, 1},
                          {300000000.0, 2}, {999999999.9, 2}, {1000000000.0, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(Ts2000Radio::bandOf(c.hz), c.band) << c.hz;
    }
}

TEST_F(Ts2000RadioTest, ReadBackModeDigits) {
    const uint16_t modes[] = {modeNone, modeLsb, modeUsb, modeCw,   modeFm,
                              modeAm,   modeFsk, modeCw,  modeNone, modeFsk};
    Ts2000Radio* radio = make(configFor(radioTs2000, 0));
    ASSERT_NE(radio, nullptr);
    settle();
    simulator.setSilent(true);
    for (char digit = '0'; digit <= '9'; ++digit) {
        SCOPED_TRACE(digit);
        radio->requestReadback();
        answer(std::string("FA00145900000;MD") + digit + ";");
        for (uint32_t tick = 0; tick < replyTicks && !radio->isReady(); ++tick) {
            machine.runTicks(1);
        }
        ASSERT_EQ(radio->isReady(), 1);
        EXPECT_EQ(radio->readbackMode(), modes[digit - '0']);
    }
}

TEST_F(Ts2000RadioTest, FirstReceiveFrequencyInTheTransmitVfosBandParksItFirst) {
    struct Case {
        uint32_t vfoA, vfoB;
        double rx;
        const char* wire;
    };
    const Case cases[] = {
        {435800000, 145900000, 145950000.0, "FB00029500000;FA00145950000;"},
        {435800000, 145900000, 436000000.0, "FA00436000000;"},
        {145900000, 435800000, 435640000.0, "FB00029500000;FA00435640000;"},
        {29400000, 145900000, 145950000.0, "FB00436000000;FA00145950000;"},
        {145900000, 29400000, 29450000.0, "FB00436000000;FA00029450000;"},
        {29400000, 435000000, 435600000.0, "FB00145900000;FA00435600000;"},
        {1270000000, 29400000, 29450000.0, "FB00145900000;FA00029450000;"},
        {1270000000, 1260000000, 1269000000.0, "FB00029500000;FA01269000000;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vfoA << " " << c.vfoB << " " << c.rx);
        standAt(c.vfoA, c.vfoB);
        Ts2000Radio* radio = make(configFor(radioTs2000, 1));
        ASSERT_NE(radio, nullptr);
        settle();
        sent();
        radio->setRxFrequency(c.rx);
        settle();
        EXPECT_EQ(sent(), c.wire);
        // Only the first one.
        radio->setRxFrequency(c.rx + 1000.0);
        settle();
        EXPECT_EQ(sent().substr(0, 2), "FA");
        destroy();
        sent();
    }
}

TEST_F(Ts2000RadioTest, FrequenciesGoOutToTheNearest10Hz) {
    Ts2000Radio* radio = make(configFor(radioTs2000, 0));
    ASSERT_NE(radio, nullptr);
    settle();
    sent();
    radio->setRxFrequency(145900000.0);
    radio->setRxFrequency(145900004.9);
    radio->setRxFrequency(145900005.0);
    radio->setTxFrequency(145900005.0); // VFO A serves both outside satellite mode
    settle();
    EXPECT_EQ(sent(), "FA00145900000;FA00145900010;FA00145900010;");
}

TEST_F(Ts2000RadioTest, ModesGoToTheVfoTheyBelongTo) {
    Ts2000Radio& radio = tunedSatellite();
    radio.setRxMode(modeLsb);
    radio.setTxMode(modeCw);
    radio.setTxMode(modeCw);
    settle();
    EXPECT_EQ(sent(), "MD1;LK21;SA1011000;MD3;SA1010000;LK00;");
    EXPECT_EQ(simulator.dial().a.mode, '1');
    EXPECT_EQ(simulator.dial().b.mode, '3');
    EXPECT_FALSE(simulator.locked());
}

TEST_F(Ts2000RadioTest, ReadBackFollowsTheOperatorOnBothVfos) {
    Ts2000Radio& radio = tunedSatellite();
    readBack(radio);
    EXPECT_EQ(sent(), "FA;MD;FB;");
    EXPECT_EQ(radio.readbackChanged(), 0);
    EXPECT_EQ(radio.readbackMode(), modeUsb);
    EXPECT_EQ(radio.txCorrection(), 0);

    simulator.turnDial(-2004);
    simulator.turnTransmitDial(10000);
    readBack(radio);
    EXPECT_EQ(radio.readbackChanged(), 1);
    EXPECT_EQ(radio.readbackFrequency(), 435638000.0);
    EXPECT_EQ(radio.txCorrection(), 1000);

    // The correction rides on every later uplink; one the VFO still shows changes nothing.
    sent();
    radio.setTxFrequency(145965000.0);
    settle();
    EXPECT_EQ(sent(), "FB00145975000;");
    readBack(radio);
    EXPECT_EQ(radio.txCorrection(), 1000);
    radio.setTxFrequency(145964000.0);
    settle();
    EXPECT_EQ(sent(), "FA;MD;FB;FB00145974000;");
}

// One byte a poll and two polls a tick take the 18 + 14 bytes within half the time-out; on the
// fast line both VFOs are asked at once and come back within a tick, to the same effect.
TEST_F(Ts2000RadioTest, SatelliteModeReadBackOneByteAPollOrAllAtOnce) {
    struct Case {
        const char* line;
        uint16_t bytesPerPoll;
        uint32_t ticks;
    };
    for (const Case c :
         {Case{"one byte a poll", 1, 16}, Case{"fast line", resident::everyByteWaiting, 1}}) {
        SCOPED_TRACE(c.line);
        resident::bytesPerPoll = c.bytesPerPoll;
        Ts2000Radio& radio = tunedSatellite();
        simulator.turnDial(-2004);
        simulator.turnTransmitDial(10000);
        radio.requestReadback();
        EXPECT_EQ(ticksUntilReady(radio), c.ticks);
        EXPECT_EQ(sent(), "FA;MD;FB;");
        EXPECT_EQ(radio.readbackChanged(), 1);
        EXPECT_EQ(radio.readbackFrequency(), 435638000.0);
        EXPECT_EQ(radio.txCorrection(), 1000);
        destroy();
    }
}

// An answer to an earlier transmit-VFO query still on its way when a read-back starts is no
// start of the read-back's reply: it is passed over, and the radio's answer is taken without
// asking again.
TEST_F(Ts2000RadioTest, LateTransmitVfoAnswerIsPassedOverAtOnce) {
    for (const uint16_t bytesPerPoll : {uint16_t{1}, resident::everyByteWaiting}) {
        SCOPED_TRACE(bytesPerPoll);
        resident::bytesPerPoll = bytesPerPoll;
        Ts2000Radio& radio = tunedSatellite();
        radio.requestReadback();
        answer("FB00145999990;");
        EXPECT_LT(ticksUntilReady(radio), 2 * replyTicks);
        EXPECT_EQ(sent(), "FA;MD;FB;");
        EXPECT_EQ(radio.readbackChanged(), 0);
        EXPECT_EQ(radio.readbackFrequency(), 435640000.0);
        EXPECT_EQ(radio.txCorrection(), 0);
        destroy();
    }
}

TEST_F(Ts2000RadioTest, TimeoutAsksAgainAndKeepsTheBytesAlreadyCollected) {
    Ts2000Radio* radio = make(configFor(radioTs2000, 0));
    ASSERT_NE(radio, nullptr);
    settle();
    sent();
    simulator.setSilent(true);
    radio->requestReadback();
    answer("FA00145912340;MD3");
    machine.runTicks(replyTicks - 1);
    EXPECT_EQ(radio->collected(), 17);
    EXPECT_EQ(sent(), "FA;MD;");
    machine.runTicks(1); // the time-out: asked again
    EXPECT_EQ(radio->isReady(), 0);

    // The last byte completes the first answer. After the time-out it may be an old one: the
    // dial it shows counts once the next read finds it too.
    answer(";");
    machine.runTicks(2);
    EXPECT_EQ(sent(), "FA;MD;FA;MD;");
    EXPECT_EQ(radio->isReady(), 0);
    answer("FA00145912340;MD3;");
    machine.runTicks(replyTicks);
    ASSERT_EQ(radio->isReady(), 1);
    EXPECT_EQ(radio->readbackFrequency(), 145912340.0);
    EXPECT_EQ(radio->readbackMode(), modeCw);
}

// A radio that hung and then answers every query at once: only its newest answer counts, and
// none of the older ones is left for a later read-back to take for the dial.
TEST_F(Ts2000RadioTest, BacklogOfAnswersDrainsAndTheNewestWins) {
    Ts2000Radio& radio = tunedSatellite();
    simulator.setSilent(true);
    radio.requestReadback();
    machine.runTicks(2 * replyTicks + 1);
    EXPECT_EQ(sent(), "FA;MD;FA;MD;FA;MD;");
    answer("FA00435600000;MD2;FA00435610000;MD2;FA00435640000;MD2;");
    simulator.setSilent(false);
    for (uint32_t tick = 0; tick < 4 * replyTicks && !radio.isReady(); ++tick) {
        machine.runTicks(1);
    }
    ASSERT_EQ(radio.isReady(), 1);
    // The newest answer counts once the radio, asked again, agrees; then each VFO is read twice.
    EXPECT_EQ(sent(), "FA;MD;FB;FB;");
    EXPECT_EQ(radio.readbackFrequency(), 435640000.0); // the radio as it is now
    EXPECT_EQ(radio.readbackChanged(), 0);
    EXPECT_EQ(radio.txCorrection(), 0);
    settle();
    readBack(radio);
    EXPECT_EQ(radio.readbackChanged(), 0);
    EXPECT_EQ(radio.readbackFrequency(), 435640000.0);
}

// Another radio in its place, its VFO B in the band the receiver is going to: it is put in
// satellite mode and read as at selection, VFO B is parked again, and its dials, in other bands
// than the driver put them in, are no operator retune nor offset: both are sent again.
TEST_F(Ts2000RadioTest, RadioPluggedBackInIsSetUpAsAtSelection) {
    Ts2000Radio& radio = tunedSatellite();
    radio.requestReadback();
    standAt(145900000, 435800000);
    replug();
    machine.runTicks(3);
    EXPECT_EQ(sent(), "FA;MD;SA1010000;XT0;RT0;FA;FB;");
    EXPECT_EQ(radio.isReady(), 0); // busy until the VFOs are read
    for (uint32_t tick = 0; tick < 3 * replyTicks && !radio.isReady(); ++tick) {
        machine.runTicks(1);
    }
    ASSERT_EQ(radio.isReady(), 1);
    // As set up the dials count for nothing until each is read again and agrees.
    EXPECT_EQ(sent(), "FA;MD;FB;FB;");
    EXPECT_EQ(radio.readbackChanged(), 0);
    radio.setRxFrequency(435640000.0);
    radio.setTxFrequency(145965000.0);
    settle();
    EXPECT_EQ(sent(), "FB00029500000;FA00435640000;FB00145965000;");
    readBack(radio);
    EXPECT_EQ(radio.readbackChanged(), 0);
    EXPECT_EQ(radio.txCorrection(), 0);
    EXPECT_EQ(simulator.dial().b.hz, 145965000u);
}

TEST_F(Ts2000RadioTest, StrayAndCorruptBytesNeverTuneAndNeverShiftLaterReplies) {
    struct Case {
        const char* what;
        const char* bytes; // before the radio's own answer, or instead of it
    };
    const Case cases[] = {
        {"refusal before the answer", "?;"},
        {"a stray mode reply", "MD2;"},
        {"noise in the digits", "FA0014590x000;MD2;"},
        {"the transmit VFO's answer", "FB00145900000;MD2;"},
        {"garbage", "\x01\xff;;FFFF;"},
    };
    Ts2000Radio& radio = tunedSatellite();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer(c.bytes);
        settle();
        readBack(radio);
        EXPECT_EQ(radio.readbackChanged(), 0);
        EXPECT_EQ(radio.readbackFrequency(), 435640000.0);
        EXPECT_EQ(radio.txCorrection(), 0);
        settle();
    }
}

// At a byte a poll the read-back's answer takes 18 polls; noise right behind it overruns the
// receive ring meanwhile, yet the answer is taken within the time-out, and the transmit VFO's
// too, found in the noise that follows.
TEST_F(Ts2000RadioTest, AnswerOutlivesTheNoiseBehindIt) {
    Ts2000Radio& radio = tunedSatellite();
    simulator.setSilent(true);
    simulator.turnDial(-2000);
    radio.requestReadback();
    uint32_t seed = 5;
    answer("FA00435638000;MD2;" + sim::lineNoise(600, seed));
    machine.runTicks(replyTicks / 2 + 1);
    EXPECT_EQ(sent(), "FA;MD;FB;");
    answer(sim::lineNoise(200, seed) + "FB00145965000;");
    EXPECT_LT(ticksUntilReady(radio), replyTicks);
    EXPECT_EQ(radio.readbackChanged(), 1);
    EXPECT_EQ(radio.readbackFrequency(), 435638000.0);
    EXPECT_EQ(radio.txCorrection(), 0);
}

// Time-outs in which only noise came are no silence: the radio is not taken for gone nor set up
// again, and its first answer ends the read-back. Time-outs in silence are.
TEST_F(Ts2000RadioTest, TimeOutsInNoiseAreNoSilence) {
    for (const bool noisy : {true, false}) {
        SCOPED_TRACE(noisy ? "noise" : "silence");
        Ts2000Radio& radio = tunedSatellite();
        simulator.setSilent(true);
        radio.requestReadback();
        uint32_t seed = 3;
        for (uint32_t tick = 0; tick < 4 * replyTicks; ++tick) {
            if (noisy) {
                answer(sim::lineNoise(8, seed));
            }
            machine.runTicks(1);
        }
        EXPECT_EQ(radio.radioWatch().silent(), noisy ? 0 : 1);
        sent();
        simulator.setSilent(false);
        for (uint32_t tick = 0; tick < 3 * replyTicks && !radio.isReady(); ++tick) {
            machine.runTicks(1);
        }
        ASSERT_EQ(radio.isReady(), 1);
        EXPECT_EQ(sent().find("SA1010000;") == std::string::npos, noisy);
        EXPECT_EQ(radio.readbackFrequency(), 435640000.0);
        destroy();
        settle();
    }
}

TEST_F(Ts2000RadioTest, ModeZeroIsSentAndTheRefusalIsPassedOver) {
    Ts2000Radio& radio = tunedSatellite();
    radio.setRxMode(modeUsb);
    radio.setRxMode(modeNone);
    settle();
    EXPECT_EQ(sent(), "MD2;MD0;");
    readBack(radio);
    EXPECT_EQ(radio.readbackFrequency(), 435640000.0);
    EXPECT_EQ(radio.txCorrection(), 0);
}

} // namespace
