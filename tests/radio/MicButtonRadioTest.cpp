// The microphone-button driver on the simulated printer port of LPT1, tick by tick: the pulses on
// the data lines, the radio's count of them, and the tuning keys as its read-back.
#include "KeyboardStation.h"

#include "pc/RecordedPrinterLine.h"
#include "radio/MicButtonRadio.h"
#include "radio/RadioFactory.h"
#include "sim/MicButtonSimulator.h"
#include "sim/PrinterConnection.h"

#include <memory>
#include <vector>

namespace {

using pc::SimulatedKeyboard;
namespace scan = pc::scan;

// A whole data byte is compared with these, so an expected up also says that the other lines are
// low in that tick.
constexpr uint8_t up = MicButtonRadio::upLine;
constexpr uint8_t down = MicButtonRadio::downLine;
constexpr uint8_t onTarget = MicButtonRadio::onTargetLine;

// The simulated radio sits behind LPT1 and counts the pulses it sees, so a test can compare what
// the driver believes (position) with what the radio did (ups, downs, hz).
class MicButtonRadioTest : public KeyboardDriverStation<MicButtonRadio> {
protected:
    // The base class is torn down after this class's members, so leaving the driver to it would
    // let the driver outlive the printer connection.
    ~MicButtonRadioTest() override { destroy(); } // while the radio is still on the port
    // A step of 0 leaves the choice to the driver, which then takes 100 Hz. Fields not set here
    // stay zero, so the line does not ask for a transceiver.
    static RadioConfig lineOf(int32_t startHz, int32_t stepHz) {
        RadioConfig config{};
        config.type = radioMicButton;
        config.port = 1;
        config.micStartHz = startHz;
        config.micStepHz = stepHz;
        return config;
    }
    // The data lines after each of the next `ticks` polls.
    std::vector<uint8_t> linesPerTick(int ticks) {
        std::vector<uint8_t> lines;
        for (int i = 0; i < ticks; ++i) {
            machine.runTicks(1);
            // Sampled once the tick is over: a value overwritten within the same tick does not
            // show here, only in the recorded writes.
            lines.push_back(driver->port().data());
        }
        return lines;
    }

    // Declared before the connection, whose callback refers to it, and so destroyed after it.
    sim::MicButtonSimulator radio{145900000, 100};
    sim::PrinterConnection printer{machine, 1, [this](uint8_t lines) { radio.dataLines(lines); }};
};

TEST_F(MicButtonRadioTest, PulsesOneTickEachWithAPauseBetweenUntilOnTarget) {
    ASSERT_NE(make(lineOf(145900000, 0)), nullptr);
    EXPECT_EQ(driver->step(), 100);
    EXPECT_EQ(driver->target(), 1459000);
    EXPECT_EQ(driver->position(), 1459000);
    // The first poll only clears the buttons; the radio is on target from the next.
    EXPECT_EQ(linesPerTick(2), (std::vector<uint8_t>{0, onTarget}));

    printer.line().clearWrites();
    // 145900349 / 100 is 1459003.49, which rounds to 1459003: three steps above the start, hence
    // three pulses, and 49 Hz that the radio cannot follow.
    driver->setRxFrequency(145900349.0);
    EXPECT_EQ(driver->target(), 1459003);
    EXPECT_EQ(linesPerTick(7), (std::vector<uint8_t>{up, 0, up, 0, up, 0, onTarget}));
    EXPECT_EQ(driver->position(), 1459003);
    EXPECT_EQ(radio.ups(), 3);
    EXPECT_EQ(radio.hz(), 145900300u);

    // Every write with its tick: line 2 drops as the first pulse starts, each pulse a tick long.
    using Write = pc::RecordedPrinterLine::Write;
    const std::vector<Write>& writes = printer.line().writes();
    ASSERT_FALSE(writes.empty());
    // Making the driver and the first two polls have already used up ticks, so the writes are
    // timed from the first one recorded.
    const uint32_t t = writes.front().tick;
    // A pulse starts with two writes in one tick, first the clearing of the lines and then the
    // raised button. At t + 2 and t + 4 the clearing writes 0 over 0, and it is recorded all the
    // same.
    EXPECT_EQ(writes, (std::vector<Write>{{t, 0},
                                          {t, up},
                                          {t + 1, 0},
                                          {t + 2, 0},
                                          {t + 2, up},
                                          {t + 3, 0},
                                          {t + 4, 0},
                                          {t + 4, up},
                                          {t + 5, 0},
                                          {t + 6, onTarget}}));
}

// A change of sign within a run turns the pulses round at the next pulse-free tick.
TEST_F(MicButtonRadioTest, DirectionChangesWithoutAnExtraPause) {
    ASSERT_NE(make(lineOf(145900000, 0)), nullptr);
    linesPerTick(2);
    // Two steps up are asked for, but two ticks give just one pulse, which leaves the position at
    // 1459001.
    driver->setTxFrequency(145900200.0);
    EXPECT_EQ(linesPerTick(2), (std::vector<uint8_t>{up, 0}));
    // The target is now 1458999, two steps below the position reached, so two down pulses follow
    // and the step up still outstanding is dropped.
    driver->setTxFrequency(145899900.0);
    EXPECT_EQ(linesPerTick(4), (std::vector<uint8_t>{down, 0, down, 0}));
    EXPECT_EQ(linesPerTick(1), (std::vector<uint8_t>{onTarget}));
    EXPECT_EQ(radio.hz(), 145899900u);
    // One up and two down make -1, the same as the position against the start: the driver's count
    // has not drifted from the radio's.
    EXPECT_EQ(radio.ups() - radio.downs(), driver->position() - 1459000);
}

// Left and right style tuning moves the target and is read back as a new frequency, while the down
// key shifts the radio against an unchanged target.
TEST_F(MicButtonRadioTest, KeysRetuneTheTargetOrOffsetTheRadioAndChooseTheMode) {
    ASSERT_NE(make(lineOf(145900000, 0)), nullptr);
    linesPerTick(2);
    keyboard.setCapsLock(true);

    // Both presses come before the next poll and neither is lost: the target moves two steps, to
    // 145900200 Hz.
    keyboard.pressExtended(scan::right);
    keyboard.pressExtended(scan::right);
    EXPECT_EQ(linesPerTick(5), (std::vector<uint8_t>{up, 0, up, 0, onTarget}));
    // Asking takes the change with it, so the two presses are reported once and the second
    // question gets 0.
    EXPECT_EQ(driver->readbackChanged(), 1);
    EXPECT_EQ(driver->readbackChanged(), 0);
    EXPECT_EQ(driver->readbackFrequency(), 145900200.0);

    // One pulse down puts the radio at 145900100 Hz, but the frequency read back stays at
    // 145900200 Hz and no change is reported.
    keyboard.pressExtended(scan::down);
    EXPECT_EQ(linesPerTick(3), (std::vector<uint8_t>{down, 0, onTarget}));
    EXPECT_EQ(driver->readbackChanged(), 0);
    EXPECT_EQ(driver->readbackFrequency(), 145900200.0);
    // The offset stands: the same frequency again keeps the radio a step below it.
    driver->setRxFrequency(145900200.0);
    // Time enough for a pulse: had the offset been dropped, the radio would have gone up to
    // 145900200 Hz here.
    linesPerTick(2);
    EXPECT_EQ(radio.hz(), 145900100u);

    // The mode chosen by key shows only after a read-back is requested. It then outlasts further
    // requests, until a mode is set from outside.
    keyboard.press(scan::letterF);
    EXPECT_EQ(driver->readbackMode(), modeNone);
    driver->requestReadback();
    EXPECT_EQ(driver->readbackMode(), modeFm);
    driver->requestReadback();
    EXPECT_EQ(driver->readbackMode(), modeFm);
    driver->setRxMode(modeNone);
    EXPECT_EQ(driver->readbackMode(), modeNone);
}

// 435100049 / 25 is 17404001.96, so the target becomes step 17404002, which reads back as
// 435100050 Hz, 1 Hz above the configured start.
TEST_F(MicButtonRadioTest, StartRoundsToTheStepAndTheConfiguredStepApplies) {
    ASSERT_NE(make(lineOf(435100049, 25)), nullptr);
    EXPECT_EQ(driver->step(), 25);
    EXPECT_EQ(driver->target(), 17404002);
    EXPECT_EQ(driver->readbackFrequency(), 435100050.0);
}

// A refusal must leave nothing behind: no keyboard hook, no heap block, no write to the port.
TEST_F(MicButtonRadioTest, RefusedWithoutAPortOnAHeldPortOrAsATransceiver) {
    struct Case {
        const char* why;
        RadioConfig config;
        bool held;
    };
    RadioConfig xcvr = lineOf(145900000, 0);
    xcvr.xcvr = 1;
    RadioConfig noPort = lineOf(145900000, 0);
    // The printer is attached as LPT1, so LPT2 has no address to offer.
    noPort.port = 2;
    const Case cases[] = {{"transceiver", xcvr, false},
                          {"no port", noPort, false},
                          {"held by another program", lineOf(145900000, 0), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        holdElsewhere(0x378, c.held);
        EXPECT_EQ(make(c.config), nullptr);
        EXPECT_EQ(KeyboardTuning::shared.hookInstalled, 0);
        EXPECT_EQ(resident::heap.liveCount(), 0);
        // Opening a printer port takes 18 ticks for the reset; a clock still at 0 shows that the
        // refusal came before that wait.
        EXPECT_EQ(resident::tickCount, 0u);
    }
    EXPECT_TRUE(printer.line().writes().empty());
}

TEST_F(MicButtonRadioTest, DestructionDropsTheLinesAndTheKeyboard) {
    ASSERT_NE(make(lineOf(145900000, 0)), nullptr);
    linesPerTick(2);
    driver->setRxFrequency(145900100.0);
    // Stops with the up line raised, so that the destructor has a pulse to end; left high, the
    // line would hold the radio's button down.
    linesPerTick(1);
    destroy();
    EXPECT_EQ(printer.line().writes().back().data, 0);
    EXPECT_EQ(KeyboardTuning::shared.hookInstalled, 0);
    EXPECT_EQ(machine.ownVector(pc::KeyboardController::biosVector),
              pc::Vector(pc::KeyboardController::biosService));
}

} // namespace
