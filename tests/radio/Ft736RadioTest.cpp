// The FT-736 driver against the simulated radio on COM1 and the simulated keyboard, in virtual
// time: the five-byte commands on the wire, the step grids, and the tuning keys as its read-back.
#include "KeyboardStation.h"

#include "radio/Ft736Radio.h"
#include "radio/PortSlots.h"
#include "radio/RadioFactory.h"
#include "sim/Ft736Simulator.h"
#include "sim/SerialConnection.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using pc::SimulatedKeyboard;
namespace scan = pc::scan;

class Ft736RadioTest : public KeyboardDriverStation<Ft736Radio> {
protected:
    ~Ft736RadioTest() override { destroy(); } // while the radio is still on the line
    Ft736Radio* make(uint16_t xcvr) {
        RadioConfig config{};
        config.type = radioFt736;
        config.port = 1;
        config.xcvr = xcvr;
        config.baud = 9600; // the radio's speed is fixed; this does not apply
        return KeyboardDriverStation::make(config);
    }
    // The bytes sent since the last look, once the line has carried them.
    Bytes sent() {
        machine.runTicks(4);
        Bytes bytes(wire.begin() + static_cast<std::ptrdiff_t>(seen), wire.end());
        seen = wire.size();
        return bytes;
    }
    static Bytes frequencyCommand(Bytes bcd, uint8_t opcode) {
        bcd.push_back(opcode);
        return bcd;
    }

    Bytes wire;
    std::size_t seen = 0;
    sim::Ft736Simulator radio;
    sim::SerialConnection connection{machine, 1, pc::LineSettings::of(4800, 0x07),
                                     [this](uint8_t b) {
                                         wire.push_back(b);
                                         radio.receive(b);
                                     }};
};

TEST_F(Ft736RadioTest, ConstructionSwitchesCatOnAndSatelliteModeForATransceiver) {
    struct Case {
        uint16_t xcvr;
        Bytes wire;
        bool satellite;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0x00}, false},
        {1, {0, 0, 0, 0, 0x00, 0, 0, 0, 0, 0x0E}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xcvr);
        radio.powerCycle();
        ASSERT_NE(make(c.xcvr), nullptr);
        EXPECT_EQ(sent(), c.wire);
        EXPECT_EQ(connection.uart().settings(), pc::LineSettings::of(4800, 0x07));
        EXPECT_TRUE(radio.catOn());
        EXPECT_EQ(radio.satellite(), c.satellite);
        EXPECT_EQ(driver->isReady(), 1);
        // Destruction: CAT off in the bytes the last command left, a second, the port closed.
        driver->setRxFrequency(145900000.0);
        sent();
        const uint32_t before = resident::tickCount;
        destroy();
        EXPECT_EQ(resident::tickCount, before + 18);
        EXPECT_EQ(sent(), (Bytes{0x14, 0x59, 0x00, 0x00, 0x80}));
        EXPECT_FALSE(radio.catOn());
        EXPECT_EQ(portSlots[0].port, nullptr);
    }
}

// The radio never answers, so a port another program holds is told by the port alone.
TEST_F(Ft736RadioTest, NoPortOrAHeldOneMeansNoRadioAndNoKeyboard) {
    struct Case {
        const char* why;
        uint16_t com;
        bool held;
    };
    for (const Case c : {Case{"no port", 2, false}, Case{"held by another program", 1, true}}) {
        SCOPED_TRACE(c.why);
        holdElsewhere(0x3F8, c.held);
        RadioConfig config{};
        config.type = radioFt736;
        config.port = c.com;
        EXPECT_EQ(makeRadio(config), nullptr);
        EXPECT_EQ(KeyboardTuning::shared.hookInstalled, 0);
        EXPECT_EQ(resident::tickCount, 0u);
        EXPECT_EQ(resident::heap.liveCount(), 0);
        EXPECT_EQ(portSlots[0].port, nullptr);
    }
    EXPECT_TRUE(wire.empty());
}

// Frequencies go out in packed BCD of 10 Hz units on the next poll, once per change.
TEST_F(Ft736RadioTest, FrequenciesInPackedBcdOnTheStepGrid) {
    struct Case {
        uint16_t mode;
        double hz;
        int32_t steps;
        Bytes bcd;
    };
    const Case cases[] = {
        {modeUsb, 145900004.9, 14590000, {0x14, 0x59, 0x00, 0x00}},
        {modeUsb, 145900005.0, 14590001, {0x14, 0x59, 0x00, 0x01}},
        {modeUsb, 435850000.0, 43585000, {0x43, 0x58, 0x50, 0x00}},
        {modeFm, 145900049.0, 1459000, {0x14, 0x59, 0x00, 0x00}},
        {modeFm, 145900050.0, 1459001, {0x14, 0x59, 0x00, 0x10}},
        // The 1.2 GHz band: the first digit holds 12, as the radio takes it.
        {modeUsb, 1296000000.0, 129600000, {0xC9, 0x60, 0x00, 0x00}},
        {modeFm, 1269123456.0, 12691235, {0xC6, 0x91, 0x23, 0x50}},
    };
    ASSERT_NE(make(1), nullptr);
    sent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        driver->setRxMode(c.mode);
        driver->setTxMode(c.mode);
        sent();
        driver->setRxFrequency(c.hz);
        driver->setTxFrequency(c.hz);
        EXPECT_EQ(driver->rxVfoSteps(), c.steps);
        EXPECT_EQ(driver->txSteps(), c.steps);
        Bytes expected = frequencyCommand(c.bcd, 0x2E);
        const Bytes rx = frequencyCommand(c.bcd, 0x1E);
        expected.insert(expected.end(), rx.begin(), rx.end());
        EXPECT_EQ(sent(), expected);
        driver->setRxFrequency(c.hz);
        driver->setTxFrequency(c.hz);
        EXPECT_EQ(sent(), Bytes{});
    }
    EXPECT_EQ(radio.receiver().hz, 1269123500u);
    EXPECT_EQ(radio.transmitter().hz, 1269123500u);
}

TEST_F(Ft736RadioTest, ModeBytesAndTheirOpcodes) {
    struct Case {
        uint16_t mode;
        uint8_t modeByte;
        int32_t step;
    };
    const Case cases[] = {
        {modeFm, 0x08, 100}, {modeLsb, 0x00, 10}, {modeCw, 0x02, 10},   {modeUsb, 0x01, 10},
        {modeAm, 0x01, 10},  {modeFsk, 0x01, 10}, {modeNone, 0x01, 10},
    };
    for (const uint16_t xcvr : {0, 1}) {
        ASSERT_NE(make(xcvr), nullptr);
        sent();
        const uint8_t rxOpcode = xcvr ? 0x17 : 0x07;
        const uint8_t txOpcode = xcvr ? 0x27 : 0x07;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "xcvr " << xcvr << " mode " << c.mode);
            driver->setTxMode(c.mode);
            EXPECT_EQ(sent(), (Bytes{c.modeByte, 0x00, 0x00, 0x00, txOpcode}));
            EXPECT_EQ(driver->txStep(), c.step);
            driver->setRxMode(c.mode);
            EXPECT_EQ(sent(), (Bytes{c.modeByte, 0x00, 0x00, 0x00, rxOpcode}));
            EXPECT_EQ(driver->rxStep(), c.step);
            EXPECT_EQ(driver->readbackMode(), c.mode);
            driver->setTxMode(c.mode);
            driver->setRxMode(c.mode);
            driver->setRxMode(7); // no such mode
            EXPECT_EQ(sent(), Bytes{});
        }
        destroy();
        sent();
    }
}

// A mode change moves the receive counts to the new grid, and the next poll resends on it.
TEST_F(Ft736RadioTest, ReceiveCountsAreRescaledOnAModeChange) {
    ASSERT_NE(make(0), nullptr);
    driver->setRxMode(modeUsb);
    driver->setRxFrequency(145900010.0);
    sent();
    keyboard.setCapsLock(true);
    keyboard.pressExtended(scan::up, SimulatedKeyboard::ctrl); // ten 10 Hz steps
    sent();
    EXPECT_EQ(radio.receiver().hz, 145900110u);

    driver->setRxMode(modeFm);
    EXPECT_EQ(driver->rxVfoSteps(), 1459000);
    EXPECT_EQ(driver->rxOffsetSteps(), 1);
    EXPECT_EQ(sent(), (Bytes{0x08, 0x59, 0x00, 0x11, 0x07, 0x14, 0x59, 0x00, 0x10, 0x01}));
    EXPECT_EQ(radio.receiver().hz, 145900100u);

    driver->setRxMode(modeUsb);
    EXPECT_EQ(driver->rxVfoSteps(), 14590000);
    EXPECT_EQ(driver->rxOffsetSteps(), 10);
    EXPECT_EQ(driver->readbackFrequency(), 145900000.0);
    // The transmit side keeps its count until the next command.
    driver->setTxMode(modeFm);
    driver->setTxFrequency(435100000.0);
    EXPECT_EQ(driver->txSteps(), 4351000);
}

TEST_F(Ft736RadioTest, LeftRightRetunesTheReadBackUpDownOnlyTheRadio) {
    ASSERT_NE(make(0), nullptr);
    driver->setRxFrequency(145900000.0);
    sent();
    keyboard.setCapsLock(true);

    keyboard.pressExtended(scan::right);
    EXPECT_EQ(sent(), (Bytes{0x14, 0x59, 0x00, 0x05, 0x01}));
    EXPECT_EQ(driver->rxVfoSteps(), 14590005);
    EXPECT_EQ(driver->readbackChanged(), 1);
    EXPECT_EQ(driver->readbackChanged(), 0);
    EXPECT_EQ(driver->readbackFrequency(), 145900050.0);

    keyboard.pressExtended(scan::up);
    EXPECT_EQ(sent(), (Bytes{0x14, 0x59, 0x00, 0x06, 0x01}));
    EXPECT_EQ(driver->readbackChanged(), 0);
    EXPECT_EQ(driver->readbackFrequency(), 145900050.0);

    // Shift on Left: a hundred key steps of five.
    keyboard.pressExtended(scan::left, SimulatedKeyboard::rightShift);
    sent();
    EXPECT_EQ(driver->readbackFrequency(), 145895050.0);
    EXPECT_EQ(radio.receiver().hz, 145895060u);
    // A commanded frequency replaces the dial; the offset stays.
    driver->setRxFrequency(145900000.0);
    sent();
    EXPECT_EQ(radio.receiver().hz, 145900010u);
}

TEST_F(Ft736RadioTest, ModeLetterIsTakenAtTheNextReadBack) {
    ASSERT_NE(make(1), nullptr);
    driver->setRxFrequency(145900000.0);
    sent();
    keyboard.setCapsLock(true);
    keyboard.press(scan::letterF);
    EXPECT_EQ(sent(), Bytes{});
    driver->requestReadback();
    EXPECT_EQ(driver->readbackMode(), modeFm);
    EXPECT_EQ(driver->rxStep(), 100);
    EXPECT_EQ(sent(), (Bytes{0x08, 0x59, 0x00, 0x00, 0x17, 0x14, 0x59, 0x00, 0x00, 0x1E}));
    EXPECT_EQ(radio.receiver().mode, 0x08);
    driver->requestReadback();
    EXPECT_EQ(sent(), Bytes{});
}

// The radio never answers, so the dump says nothing of whether it does, even with its line gone.
TEST_F(Ft736RadioTest, DumpShowsBothReceiveCountsAndNothingElse) {
    for (const bool lineGone : {false, true}) {
        SCOPED_TRACE(lineGone);
        ASSERT_NE(make(0), nullptr);
        driver->setRxFrequency(145900004.9);
        sent();
        connection.line().setDeviceStatus(
            lineGone ? 0 : pc::UartLine::clearToSend | pc::UartLine::dataSetReady);
        machine.runTicks(2);
        testing::internal::CaptureStdout();
        driver->dumpDebug();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "FT-736 DEBUG\r\nlRxActualSteps = 14590000\r\nlRxVFOSteps = 14590000\r\n");
        connection.line().setDeviceStatus(pc::UartLine::clearToSend | pc::UartLine::dataSetReady);
        destroy();
        sent();
    }
}

// A radio switched off and on (its line went and came back) knows nothing: it gets CAT, satellite
// mode, both modes and both frequencies again, with the operator's fine offset kept.
TEST_F(Ft736RadioTest, RadioWhoseLineCameBackGetsEverythingAgain) {
    struct Case {
        uint16_t xcvr;
        Bytes resent;
    };
    const Case cases[] = {
        {1, {0x14, 0x59, 0x01, 0x00, 0x00, 0x14, 0x59, 0x01, 0x00, 0x0E,
             0x08, 0x59, 0x01, 0x00, 0x17, 0x01, 0x59, 0x01, 0x00, 0x27,
             0x43, 0x51, 0x00, 0x00, 0x2E, 0x14, 0x59, 0x01, 0x00, 0x1E}},
        {0, {0x14, 0x59, 0x01, 0x00, 0x00, 0x08, 0x59, 0x01, 0x00, 0x07, 0x01, 0x59, 0x01,
             0x00, 0x07, 0x43, 0x51, 0x00, 0x00, 0x01, 0x14, 0x59, 0x01, 0x00, 0x01}},
    };
    keyboard.setCapsLock(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xcvr);
        ASSERT_NE(make(c.xcvr), nullptr);
        driver->setRxMode(modeFm);
        driver->setTxMode(modeUsb);
        driver->setRxFrequency(145900000.0);
        driver->setTxFrequency(435100000.0);
        keyboard.pressExtended(scan::up, SimulatedKeyboard::ctrl); // a 1 kHz fine offset
        sent();
        connection.line().setDeviceStatus(0);
        machine.runTicks(2);
        radio.powerCycle();
        connection.line().setDeviceStatus(pc::UartLine::clearToSend | pc::UartLine::dataSetReady);
        EXPECT_EQ(sent(), c.resent);
        EXPECT_EQ(radio.receiver().hz, 145901000u);
        EXPECT_EQ(radio.receiver().mode, c.xcvr ? 0x08 : 0x01); // one VFO for both without
        EXPECT_EQ(sent(), Bytes{});                             // once
        destroy();
        sent();
    }
}

// Set up again before the tuner commanded anything: no frequency of 0 goes out.
TEST_F(Ft736RadioTest, LineBackBeforeAnyCommandSendsOnlyTheSetUp) {
    ASSERT_NE(make(1), nullptr);
    sent();
    connection.line().setDeviceStatus(0);
    machine.runTicks(2);
    connection.line().setDeviceStatus(pc::UartLine::clearToSend | pc::UartLine::dataSetReady);
    EXPECT_EQ(sent(), (Bytes{0, 0, 0, 0, 0x00, 0, 0, 0, 0, 0x0E}));
}

// A second radio on the keyboard tunes from the tuner only.
TEST_F(Ft736RadioTest, ASecondDriverGetsNoKeys) {
    ASSERT_NE(make(0), nullptr);
    Ft736Radio* first = driver.release();
    polled = nullptr;
    ASSERT_NE(make(0), nullptr);
    keyboard.setCapsLock(true);
    keyboard.pressExtended(scan::right);
    EXPECT_EQ(driver->readbackChanged(), 0);
    EXPECT_EQ(first->readbackChanged(), 1);
    destroy();
    delete first;
    EXPECT_EQ(KeyboardTuning::shared.hookInstalled, 0);
}

} // namespace
