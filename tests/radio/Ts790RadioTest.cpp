// The TS-790 driver against the simulated radio in virtual time: the bytes it sends, how it
// reads the radio back, and what it does with replies that are not what it asked for.
#include "KenwoodFamilyStation.h"

#include "radio/Ts790Radio.h"
#include "sim/Ts790Simulator.h"

#include <gtest/gtest.h>

namespace {

using sim::KenwoodSimulator;
using sim::Ts790Simulator;

constexpr uint32_t replyTimeout = 36;

class Ts790RadioTest : public KenwoodFamilyStation<Ts790Simulator, Ts790Radio> {
protected:
    Ts790RadioTest() : KenwoodFamilyStation(pc::LineSettings::of(4800, 0x07)) {
        KenwoodSimulator::Dial vhf;
        vhf.a = {145800000, '2'};
        vhf.b = {145850000, '2'};
        KenwoodSimulator::Dial uhf;
        uhf.a = {435900000, '2'};
        uhf.b = {435000000, '2'};
        simulator.setBand(Ts790Simulator::transmitBand, vhf);
        simulator.setBand(Ts790Simulator::receiveBand, uhf);
    }

    // A transceiver tuned to 435.95 MHz down and 145.9 MHz up, its frames sent.
    Ts790Radio& tunedTransceiver() {
        Ts790Radio* radio = make(configFor(radioTs790, 1));
        EXPECT_NE(radio, nullptr);
        radio->setRxFrequency(435950000.0);
        radio->setTxFrequency(145900000.0);
        settle();
        sent();
        return *radio;
    }

    // Reads the radio back as the tuner does, and gives the time the answer needs.
    void readBack(Ts790Radio& radio) {
        radio.requestReadback();
        settle();
    }

    const KenwoodSimulator::Vfo& transmitVfo() {
        return simulator.band(Ts790Simulator::transmitBand).b;
    }
    const KenwoodSimulator::Vfo& receiveVfo() {
        return simulator.band(Ts790Simulator::receiveBand).a;
    }
};

TEST_F(Ts790RadioTest, ConstructionProbesThenSetsUpTheBands) {
    struct Case {
        uint16_t xcvr;
        const char* wire;
    };
    for (const Case c : {Case{1, " ;DC0;ST0;FN1;DC1;ST0;FN0;"}, Case{0, " ;DC0;ST0;FN1;"}}) {
        SCOPED_TRACE(c.xcvr);
        wire.clear();
        seen = 0;
        ASSERT_NE(make(configFor(radioTs790, c.xcvr)), nullptr);
        settle();
        EXPECT_EQ(sent(), c.wire);
        EXPECT_EQ(simulator.controlledBand(),
                  c.xcvr ? Ts790Simulator::receiveBand : Ts790Simulator::transmitBand);
        destroy();
    }
}

TEST_F(Ts790RadioTest, SilentRadioIsRefusedAfterTheReplyTimeout) {
    simulator.setSilent(true);
    EXPECT_EQ(make(configFor(radioTs790, 1)), nullptr);
    EXPECT_EQ(resident::tickCount, replyTimeout);
    EXPECT_EQ(sent(), " ;");
    EXPECT_EQ(resident::heap.liveCount(), 0);
}

TEST_F(Ts790RadioTest, TransceiverFramesEveryTransmitCommandAndHoldsReceiveUntilTheFirst) {
    Ts790Radio* radio = make(configFor(radioTs790, 1));
    ASSERT_NE(radio, nullptr);
    settle();
    sent();

    radio->setRxFrequency(435940000.0);
    radio->setRxFrequency(435950000.0); // the latest one wins
    settle();
    EXPECT_EQ(sent(), "");

    radio->setTxFrequency(145900000.0);
    settle();
    EXPECT_EQ(sent(), "LK1;DC0;FB00145900000;DC1;LK0;FA00435950000;");
    EXPECT_EQ(transmitVfo().hz, 145900000u);
    EXPECT_EQ(receiveVfo().hz, 435950000u);
    EXPECT_EQ(simulator.controlledBand(), Ts790Simulator::receiveBand);
    EXPECT_FALSE(simulator.locked());

    // The configured transmit step (100 Hz) decides what is a change.
    radio->setTxFrequency(145900049.0);
    radio->setRxFrequency(435950009.0);
    settle();
    EXPECT_EQ(sent(), "");
    radio->setTxFrequency(145900050.0);
    radio->setTxMode(modeUsb);
    settle();
    EXPECT_EQ(sent(), "LK1;DC0;FB00145900100;DC1;LK0;LK1;DC0;MD2;DC1;LK0;");
    EXPECT_EQ(transmitVfo().mode, '2');
}

TEST_F(Ts790RadioTest, OneBandRadioUsesVfoBForBothWithoutFrames) {
    Ts790Radio* radio = make(configFor(radioTs790, 0));
    ASSERT_NE(radio, nullptr);
    settle();
    sent();
    radio->setRxFrequency(145900030.0); // 20 Hz receive step
    radio->setTxFrequency(145900000.0);
    radio->setTxMode(modeCw);
    settle();
    EXPECT_EQ(sent(), "FB00145900040;FB00145900000;MD3;");
    EXPECT_EQ(transmitVfo().hz, 145900000u);
}

TEST_F(Ts790RadioTest, ModeDigitsAndSteps) {
    struct Case {
        uint16_t mode;
        const char* wire; // after a first setRxMode(usb)
        int32_t rxStep;
        int32_t txStep;
    };
    const Case cases[] = {
        {modeLsb, "MD1;", 20, 250}, {modeCw, "MD3;", 20, 250},  {modeFm, "MD4;", 100, 100},
        {modeAm, "MD2;", 20, 250},  {modeFsk, "MD2;", 20, 250}, {modeNone, "", 20, 250},
        {modeUsb, "", 20, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RadioConfig config = configFor(radioTs790, 0);
        config.address = 250; // the transmit step
        Ts790Radio* radio = make(config);
        ASSERT_NE(radio, nullptr);
        radio->setRxMode(modeUsb);
        radio->setTxMode(modeUsb);
        settle();
        sent();
        radio->setRxMode(c.mode);
        radio->setTxMode(c.mode);
        settle();
        EXPECT_EQ(sent(), std::string(c.wire) + c.wire);
        EXPECT_EQ(radio->rxStep(), c.rxStep);
        EXPECT_EQ(radio->txStep(), c.txStep);
        destroy();
    }
}

TEST_F(Ts790RadioTest, ReadBackTakesTheReceiveSideAndSeesTheOperatorsRetune) {
    Ts790Radio& radio = tunedTransceiver();
    readBack(radio);
    EXPECT_EQ(sent(), "IF;");
    ASSERT_EQ(radio.isReady(), 1);
    EXPECT_EQ(radio.readbackChanged(), 0);
    EXPECT_EQ(radio.readbackMode(), modeUsb);

    simulator.turnDial(-1010);
    readBack(radio);
    ASSERT_EQ(radio.isReady(), 1);
    EXPECT_EQ(radio.readbackChanged(), 1);
    readBack(radio); // the same dial again leaves the change standing
    EXPECT_EQ(radio.readbackChanged(), 1);
    EXPECT_EQ(radio.readbackFrequency(), 435949000.0); // the nearest 20 Hz step
    EXPECT_EQ(radio.readbackChanged(), 0);
}

TEST_F(Ts790RadioTest, TransmitSideReportTeachesTheOffsetAndHoldsCommands) {
    Ts790Radio& radio = tunedTransceiver();
    simulator.key(true);
    simulator.turnTransmitDial(5000);
    readBack(radio);
    ASSERT_EQ(radio.isReady(), 1);
    EXPECT_EQ(radio.transmitShown(), 1);
    EXPECT_EQ(radio.txOffset(), 50);

    // Nothing goes out while the radio transmits; the receiver reports a change instead.
    radio.setTxFrequency(145899000.0);
    radio.setRxFrequency(435960000.0);
    EXPECT_EQ(radio.readbackChanged(), 1);
    settle();
    EXPECT_EQ(sent(), "IF;");

    simulator.key(false);
    readBack(radio);
    EXPECT_EQ(radio.transmitShown(), 0);
    sent();
    radio.setTxFrequency(145900000.0);
    settle();
    EXPECT_EQ(sent(), "LK1;DC0;FB00145905000;DC1;LK0;");
    EXPECT_EQ(transmitVfo().hz, 145905000u);
}

// Plugged back in, the radio is set up as at selection: its bands again, the transmit frequency
// sent again with the operator's offset, which stays, and the receive dial, which the radio still
// holds, left for the next read to check.
TEST_F(Ts790RadioTest, RadioPluggedBackInIsSetUpAsAtSelection) {
    Ts790Radio& radio = tunedTransceiver();
    simulator.key(true);
    simulator.turnTransmitDial(5000);
    readBack(radio);
    simulator.key(false);
    readBack(radio);
    ASSERT_EQ(radio.txOffset(), 50);
    sent();

    replug();
    settle();
    EXPECT_EQ(sent(), "DC0;ST0;FN1;DC1;ST0;FN0;");
    EXPECT_EQ(radio.txOffset(), 50);
    radio.setRxFrequency(435950000.0);
    radio.setTxFrequency(145900000.0);
    settle();
    EXPECT_EQ(sent(), "LK1;DC0;FB00145905000;DC1;LK0;");
    readBack(radio);
    EXPECT_EQ(radio.readbackChanged(), 0);
}

// What a status record tells by its mode digit and its side column: only a transceiver has a
// transmit side to show.
TEST_F(Ts790RadioTest, StatusRecordsByModeDigitAndSide) {
    struct Case {
        uint16_t xcvr;
        char side; // column 23, blank on the receive side
        char digit;
        uint16_t mode;
        int32_t rxStep;
        uint16_t transmitShown;
    };
    const Case cases[] = {
        {0, ' ', '0', modeNone, 20, 0}, {0, ' ', '1', modeLsb, 20, 0},
        {0, ' ', '2', modeUsb, 20, 0},  {0, ' ', '3', modeCw, 20, 0},
        {0, ' ', '4', modeFm, 100, 0},  {0, ' ', '5', modeNone, 20, 0},
        {0, ' ', '6', modeNone, 20, 0}, {0, ' ', '7', modeCw, 20, 0},
        {0, '1', '4', modeFm, 100, 0},  {1, '1', '4', modeNone, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xcvr << " '" << c.side << "' " << c.digit);
        Ts790Radio* radio = make(configFor(radioTs790, c.xcvr));
        ASSERT_NE(radio, nullptr);
        settle();
        simulator.setSilent(true);
        radio->requestReadback();
        answer(std::string("IF00435950000     +0000") + c.side + "00000" + c.digit + "0000000;");
        settle();
        ASSERT_EQ(radio->isReady(), 1);
        EXPECT_EQ(radio->readbackMode(), c.mode);
        EXPECT_EQ(radio->rxStep(), c.rxStep);
        EXPECT_EQ(radio->transmitShown(), c.transmitShown);
        simulator.setSilent(false);
        destroy();
    }
}

TEST_F(Ts790RadioTest, IdleDriverLeavesRepliesWaiting) {
    Ts790Radio& radio = tunedTransceiver();
    answer("IF00435950000     +0000 0000020000000;");
    settle();
    EXPECT_EQ(radio.port().waitingToRead(), 38);
}

TEST_F(Ts790RadioTest, RepliesThatAreNotAValidRecordLeaveTheReadBackToItsTimeout) {
    const std::string good = "IF00435950000     +0000 0000020000000;";
    const std::string bad[] = {
        "?;",
        "IF00435950000;",                         // too short for the mode
        "IF0043595x000     +0000 0000020000000;", // noise in the digits
        "IF00435950000     +0000 0000090000000;", // no such mode
        std::string(60, 'I') + ";",               // longer than the line buffer
        "FA00435950000;",
    };
    Ts790Radio& radio = tunedTransceiver();
    simulator.setSilent(true);
    for (const std::string& reply : bad) {
        SCOPED_TRACE(reply);
        radio.requestReadback();
        const uint32_t asked = resident::tickCount;
        answer(reply);
        machine.runTicks(replyTimeout - 1);
        EXPECT_EQ(radio.isReady(), 0);
        EXPECT_EQ(sent(), "IF;");
        settle();
        EXPECT_EQ(sent(), "IF;") << "asked again " << resident::tickCount - asked << " ticks on";
        // The bytes came in time, so no answer is late: the dial as sent counts at once.
        answer(good);
        settle();
        EXPECT_EQ(radio.isReady(), 1);
        EXPECT_EQ(radio.readbackChanged(), 0);
    }
}

TEST_F(Ts790RadioTest, SilentRadioIsAskedAgainEveryTimeout) {
    Ts790Radio& radio = tunedTransceiver();
    simulator.setSilent(true);
    radio.requestReadback();
    machine.runTicks(3 * replyTimeout);
    EXPECT_EQ(sent(), "IF;IF;IF;IF;");
    EXPECT_EQ(radio.isReady(), 0);
    // Back on the air, it answers the next query.
    simulator.setSilent(false);
    machine.runTicks(replyTimeout);
    settle();
    EXPECT_EQ(radio.isReady(), 1);
}

} // namespace
