// The generic Icom driver on a simulated CI-V bus, in virtual time: one tuning register, the
// steps of each mode, the two-exchange read-back, refusals and stray bytes on the bus.
#include "CivStation.h"

#include "radio/IcomRadio.h"
#include "sim/IcomSimulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Bytes = CivStation::Bytes;
using sim::IcomSimulator;

constexpr uint8_t address = 0x58;

Bytes frequencyFrame(uint32_t hz) {
    Bytes frame{0xFE, 0xFE, address, 0xE0, 0x05};
    const std::string bcd = IcomSimulator::bcdOf(hz);
    frame.insert(frame.end(), bcd.begin(), bcd.end());
    frame.push_back(0xFD);
    return frame;
}

Bytes modeFrame(uint8_t modeByte) {
    return {0xFE, 0xFE, address, 0xE0, 0x06, modeByte, 0xFD};
}

Bytes plainFrame(uint8_t command) {
    return {0xFE, 0xFE, address, 0xE0, command, 0xFD};
}

// A radio that cannot go above 2 m.
class TwoMetreIcom : public IcomSimulator {
public:
    using IcomSimulator::IcomSimulator;

protected:
    bool tunable(uint32_t hz) const override { return hz <= 148000000; }
};

class IcomRadioTest : public CivStation {
protected:
    IcomRadioTest() { radio.tuning() = {145900000, IcomSimulator::modeUsb}; }

    IcomRadio& driver() {
        IcomRadio* made = make<IcomRadio>(configFor(radioIcom, address));
        EXPECT_NE(made, nullptr);
        return *made;
    }
    // The frames of a command and its reply, once the driver is ready again: a frame may wait
    // for the answer to a copy of the one before it.
    std::vector<Bytes> exchange(IcomRadio& icom) {
        EXPECT_LE(ticksUntilReady(icom), 2 * civ::replyTicks + 30);
        return sent();
    }

    TwoMetreIcom radio{bus, address};
};

TEST_F(IcomRadioTest, NothingIsAskedAtConstruction) {
    IcomRadio& icom = driver();
    EXPECT_EQ(icom.isReady(), 1);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(connection.line().portSettings(), pc::LineSettings::of(1200, 0x07));
}

TEST_F(IcomRadioTest, FrequenciesGoOutInTheStepsOfTheirMode) {
    struct Case {
        uint16_t mode;
        double hz;
        uint32_t sent; // 0: nothing
    };
    const Case cases[] = {
        {modeUsb, 145899996.0, 145900000},  {modeUsb, 145900004.9, 0},
        {modeFm, 435123449.0, 435123400},   {modeFm, 435123450.0, 435123500},
        {modeNone, 145800005.0, 145800010},
    };
    IcomRadio& icom = driver();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        icom.setRxMode(c.mode);
        exchange(icom);
        icom.setRxFrequency(c.hz);
        if (c.sent == 0) {
            EXPECT_EQ(icom.isReady(), 1);
            EXPECT_TRUE(sent().empty());
        } else {
            EXPECT_EQ(icom.isReady(), 0);
            EXPECT_EQ(exchange(icom), std::vector<Bytes>{frequencyFrame(c.sent)});
        }
    }
}

TEST_F(IcomRadioTest, ModeNoneGoesAsUsbAndTheSameModeTwiceSendsNothing) {
    IcomRadio& icom = driver();
    icom.setTxMode(modeFm);
    EXPECT_EQ(exchange(icom), std::vector<Bytes>{modeFrame(0x05)});
    icom.setTxMode(modeNone);
    EXPECT_EQ(exchange(icom), std::vector<Bytes>{modeFrame(0x01)});
    icom.setTxMode(modeNone);
    EXPECT_EQ(icom.isReady(), 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(IcomRadioTest, ReadbackAsksModeThenFrequencyAndSeesTheDialMoved) {
    IcomRadio& icom = driver();
    icom.setRxFrequency(145900000.0);
    exchange(icom);
    struct Case {
        const char* what;
        int32_t turn;
        uint8_t mode;
        uint16_t changed;
        uint16_t readMode;
        double readHz;
    };
    const Case cases[] = {
        {"untouched", 0, IcomSimulator::modeUsb, 0, modeUsb, 145900000.0},
        {"dial turned", -1230, IcomSimulator::modeUsb, 1, modeUsb, 145898770.0},
        {"wide fm, 100 Hz steps", 60, 0x06, 1, modeFm, 145898800.0},
        // A mode the station has no code for leaves the mode as it was.
        {"unknown mode", 0, 0x17, 0, modeFm, 145898800.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        radio.turnDial(c.turn);
        radio.tuning().mode = c.mode;
        icom.requestReadback();
        EXPECT_EQ(exchange(icom), (std::vector<Bytes>{plainFrame(0x04), plainFrame(0x03)}));
        EXPECT_EQ(icom.readbackChanged(), c.changed);
        EXPECT_EQ(icom.readbackMode(), c.readMode);
        EXPECT_EQ(icom.readbackChanged(), c.changed); // only reading the frequency clears it
        EXPECT_EQ(icom.readbackFrequency(), c.readHz);
        EXPECT_EQ(icom.readbackChanged(), 0);
    }
    // A receive command clears it too.
    radio.turnDial(500);
    icom.requestReadback();
    exchange(icom);
    ASSERT_EQ(icom.readbackChanged(), 1);
    icom.setRxFrequency(145899300.0);
    EXPECT_EQ(icom.readbackChanged(), 0);
}

// After a time-out the driver no longer knows what the radio holds: a moved dial counts once a
// second read finds it in the same place, and is followed then, however soon after the fault;
// the dial as sent counts at once, the link having used up any answer owed to a copy before it
// takes the read's. Fault-free, one read is enough. A radio never yet read shows its own.
// A radio that refused the only receive frequency it was sent holds its own dial: no retune to
// follow, and none to confirm.
TEST_F(IcomRadioTest, DialOfARadioThatRefusedItsFrequencyIsItsOwn) {
    IcomRadio& icom = driver();
    radio.setSilent(true);
    icom.setRxFrequency(435000000.0);
    machine.runTicks(civ::replyTicks + 1);
    radio.setSilent(false);
    exchange(icom);
    icom.requestReadback();
    EXPECT_LE(ticksUntilReady(icom), 2 * civ::replyTicks + 30);
    EXPECT_EQ(sent(), (std::vector<Bytes>{plainFrame(0x04), plainFrame(0x03)}));
    EXPECT_EQ(icom.readbackChanged(), 0);
    EXPECT_EQ(icom.readbackFrequency(), 145900000.0);
}

TEST_F(IcomRadioTest, DialMovedAfterATimeOutIsTheOperatorsOnceReadTwice) {
    const Bytes readMode = plainFrame(0x04);
    const Bytes readFrequency = plainFrame(0x03);
    struct Case {
        const char* what;
        bool readFirst;
        bool timeOut;
        int32_t turn;
        std::vector<Bytes> frames;
        uint16_t changed;
    };
    const Case cases[] = {
        // The read sent in place of the frequency's copy found the dial as sent.
        {"turned after a time-out", true, true, 1230, {readMode, readFrequency}, 1},
        {"untouched after a time-out", true, true, 0, {readMode, readFrequency}, 0},
        {"turned, fault-free", true, false, 1230, {readMode, readFrequency}, 1},
        // It took what it was sent: a moved dial is the operator's, as with one read before.
        {"never read, after a time-out", false, true, 1230, {readMode, readFrequency}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IcomRadio& icom = driver();
        icom.setRxFrequency(145900000.0);
        exchange(icom);
        if (c.readFirst) {
            icom.requestReadback(); // the radio seen holding the dial
            exchange(icom);
        }
        answerDelay = c.timeOut ? civ::replyTicks + 3 : 0; // it takes the frame, answers late
        icom.setRxFrequency(145910000.0);
        machine.runTicks(civ::replyTicks + 1);
        answerDelay = 0;
        exchange(icom);
        radio.turnDial(c.turn);
        icom.requestReadback();
        EXPECT_LE(ticksUntilReady(icom), 4 * civ::replyTicks + 60);
        EXPECT_EQ(sent(), c.frames);
        EXPECT_EQ(icom.readbackChanged(), c.changed);
        EXPECT_EQ(icom.readbackFrequency(), 145910000.0 + c.turn);
        drivers.clear();
    }
}

TEST_F(IcomRadioTest, ReceiveAndTransmitRetuneTheOneRegisterEachWithItsOwnRecord) {
    IcomRadio& icom = driver();
    icom.setRxFrequency(145900000.0);
    exchange(icom);
    icom.setTxFrequency(145950000.0);
    EXPECT_EQ(exchange(icom), std::vector<Bytes>{frequencyFrame(145950000)});
    EXPECT_EQ(radio.tuning().hz, 145950000u);
    icom.setRxFrequency(145900000.0); // its own record still holds this
    EXPECT_TRUE(sent().empty());
    icom.setTxFrequency(145950000.0);
    EXPECT_TRUE(sent().empty());
    icom.setRxFrequency(145900010.0);
    exchange(icom);
    EXPECT_EQ(radio.tuning().hz, 145900010u);
}

TEST_F(IcomRadioTest, RefusedFrequencyIsSentAgainByTheNextCall) {
    for (const bool receive : {false, true}) {
        SCOPED_TRACE(receive ? "receive" : "transmit");
        radio.tuning().hz = 145900000;
        IcomRadio& icom = driver();
        const auto set = [&](double hz) {
            receive ? icom.setRxFrequency(hz) : icom.setTxFrequency(hz);
        };
        set(435100000.0);
        EXPECT_EQ(exchange(icom), std::vector<Bytes>{frequencyFrame(435100000)});
        EXPECT_EQ(radio.tuning().hz, 145900000u);
        set(435100000.0);
        EXPECT_EQ(icom.isReady(), 0);
        EXPECT_EQ(exchange(icom), std::vector<Bytes>{frequencyFrame(435100000)});
        // What the radio took is not sent twice.
        set(145850000.0);
        exchange(icom);
        set(145850000.0);
        EXPECT_TRUE(sent().empty());
        drivers.clear();
    }
}

// A silent radio gets a transmit frequency every second. A receive frequency the bus carried
// goes once: the radio may hold it, and the operator turn from it, with only its answer lost,
// so the dial is read every second instead; the radio back shows it never took it, and it goes
// again.
TEST_F(IcomRadioTest, SilentRadioKeepsTheDriverBusyAndGetsTheFrameEverySecond) {
    for (const bool receive : {false, true}) {
        SCOPED_TRACE(receive ? "receive" : "transmit");
        radio.tuning().hz = 145900000;
        IcomRadio& icom = driver();
        sent();
        radio.setSilent(true);
        receive ? icom.setRxFrequency(145950000.0) : icom.setTxFrequency(145950000.0);
        machine.runTicks(3 * civ::replyTicks + 1);
        EXPECT_EQ(icom.isReady(), 0);
        // The read waits a while for the answer the radio may still owe the frequency.
        const std::vector<Bytes> readInstead{frequencyFrame(145950000), plainFrame(0x03)};
        EXPECT_EQ(sent(), receive ? readInstead : std::vector<Bytes>(4, frequencyFrame(145950000)));
        radio.setSilent(false);
        EXPECT_LE(ticksUntilReady(icom), receive ? 3 * civ::replyTicks + 17 : civ::replyTicks + 17);
        EXPECT_EQ(radio.tuning().hz, 145950000u);
        drivers.clear();
    }
}

// A radio that took the receive frequency and answered late: the dial is read in place of the
// frequency's copy, so that a turn made meanwhile stands and is followed once read twice.
TEST_F(IcomRadioTest, ReceiveFrequencyAnsweredLateIsReadNotSentAgain) {
    for (const int32_t turn : {0, 1230}) {
        SCOPED_TRACE(turn);
        radio.tuning().hz = 145900000;
        IcomRadio& icom = driver();
        answerDelay = civ::replyTicks + 3;
        icom.setRxFrequency(145950000.0);
        machine.runTicks(civ::replyTicks / 2);
        radio.turnDial(turn);
        machine.runTicks(civ::replyTicks);
        answerDelay = 0;
        EXPECT_LE(ticksUntilReady(icom), 4 * civ::replyTicks + 60);
        const std::vector<Bytes> frames = sent();
        EXPECT_EQ(std::count(frames.begin(), frames.end(), frequencyFrame(145950000)), 1);
        EXPECT_EQ(radio.tuning().hz, 145950000u + turn);
        EXPECT_EQ(icom.readbackChanged(), turn != 0 ? 1 : 0);
        EXPECT_EQ(icom.readbackFrequency(), 145950000.0 + turn);
        drivers.clear();
    }
}

// At a byte a tick an echo and its answer take 17 of the 18 ticks the deadline allows: a byte
// of no frame moves the deadline by the tick it took, and costs no resend.
TEST_F(IcomRadioTest, StrayByteOnTheBusCostsNoResend) {
    IcomRadio& icom = driver();
    icom.setRxFrequency(145950000.0);
    connection.line().send("\xFC");
    EXPECT_LE(ticksUntilReady(icom, 120), civ::replyTicks + 1);
    EXPECT_EQ(sent(), std::vector<Bytes>{frequencyFrame(145950000)});
    for (const double hz : {145960000.0, 145970000.0}) {
        icom.setRxFrequency(hz);
        EXPECT_LT(ticksUntilReady(icom), civ::replyTicks);
        EXPECT_EQ(sent().size(), 1u);
    }
}

// Silent for three time-outs, the radio may have been switched off meanwhile: once it answers
// nothing it was sent is taken as standing, and where its dial stands is no retune.
TEST_F(IcomRadioTest, RadioBackAfterSilenceIsSentEverythingAgain) {
    IcomRadio& icom = driver();
    icom.setTxMode(modeUsb);
    ticksUntilReady(icom);
    icom.setTxFrequency(145800000.0);
    ticksUntilReady(icom);
    icom.setRxFrequency(145900000.0);
    ticksUntilReady(icom);
    radio.setSilent(true);
    icom.setRxFrequency(145960000.0);
    machine.runTicks(4 * civ::replyTicks);
    radio.setSilent(false);
    radio.tuning().mode = IcomSimulator::modeLsb; // as it came back on
    // The dial read in place of the frequency's copy, then the frequency again.
    EXPECT_LE(ticksUntilReady(icom), 3 * civ::replyTicks + 17);
    EXPECT_EQ(radio.tuning().hz, 145960000u);
    machine.runTicks(1);
    sent();

    icom.requestReadback(); // the dial as sent: one read is enough
    EXPECT_LE(ticksUntilReady(icom), 2 * civ::replyTicks + 30);
    EXPECT_EQ(sent(), (std::vector<Bytes>{plainFrame(0x04), plainFrame(0x03)}));
    EXPECT_EQ(icom.readbackChanged(), 0);
    EXPECT_EQ(icom.readbackMode(), modeLsb);
    EXPECT_EQ(icom.readbackFrequency(), 145960000.0);
    icom.setTxMode(modeUsb);
    EXPECT_EQ(exchange(icom), std::vector<Bytes>{modeFrame(0x01)});
    icom.setTxFrequency(145800000.0);
    EXPECT_EQ(exchange(icom), std::vector<Bytes>{frequencyFrame(145800000)});
    EXPECT_THAT(machine.eventLog().lines(),
                testing::ElementsAre(testing::StartsWith("icom on COM1 not answering since tick"),
                                     testing::StartsWith("icom on COM1 answering again at tick")));
}

// Unplugged and plugged back, the bus may hold another radio: the command under way goes again
// at once, and every other value goes out again with its next call.
TEST_F(IcomRadioTest, BusThatComesBackSendsEverythingAgain) {
    IcomRadio& icom = driver();
    icom.setTxMode(modeCw);
    ticksUntilReady(icom);
    icom.setTxFrequency(145800000.0);
    ticksUntilReady(icom);
    radio.setSilent(true);
    icom.setTxFrequency(145810000.0);
    connection.line().setDeviceStatus(0);
    machine.runTicks(2);
    sent();
    connection.line().setDeviceStatus(pc::UartLine::clearToSend | pc::UartLine::dataSetReady);
    radio.setSilent(false);
    machine.runTicks(1); // the driver sees the line back
    EXPECT_EQ(sent(), std::vector<Bytes>{frequencyFrame(145810000)});
    EXPECT_LE(ticksUntilReady(icom), civ::replyTicks - lineTicks);
    EXPECT_EQ(radio.tuning().hz, 145810000u);
    icom.setTxFrequency(145810000.0);
    EXPECT_EQ(icom.isReady(), 1);
    icom.setTxMode(modeCw);
    EXPECT_EQ(exchange(icom), std::vector<Bytes>{modeFrame(0x03)});
}

// What waits on the bus when a command goes out answers an earlier one (or none): it never
// passes for this command's reply.
TEST_F(IcomRadioTest, RepliesWaitingBeforeACommandAreNotItsReply) {
    IcomRadio& icom = driver();
    icom.setRxFrequency(145900000.0);
    exchange(icom);
    const std::string stale = IcomSimulator::bcdOf(145700000);
    connection.line().send(std::string("\xFE\xFE\xE0\x58\x03") + stale + "\xFD" +
                           "\xFE\xFE\xE0\x58\xFB\xFD");
    machine.runTicks(3);
    icom.requestReadback();
    EXPECT_EQ(exchange(icom), (std::vector<Bytes>{plainFrame(0x04), plainFrame(0x03)}));
    EXPECT_EQ(icom.readbackChanged(), 0);
    EXPECT_EQ(icom.readbackFrequency(), 145900000.0);
}

TEST_F(IcomRadioTest, SecondIcomOnAnotherPortIsRefused) {
    driver();
    EXPECT_EQ(make(configFor(radioIcom, 0x60, 0, 2)), nullptr);
}

} // namespace
