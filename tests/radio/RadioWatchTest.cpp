// Whether a radio answers, as its driver reports time-outs and answers and as its line's
// handshake lines come and go: when the radio must be set up again, and what the log says.
#include "SimulatedStation.h"

#include "pc/UartLine.h"
#include "pc/host/ScratchContext.h"
#include "radio/RadioWatch.h"
#include "radio/SerialPort.h"
#include "sim/SerialConnection.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using Lines = std::vector<std::string>;

constexpr uint8_t allLines =
    pc::UartLine::clearToSend | pc::UartLine::dataSetReady | pc::UartLine::carrierDetect;

class RadioWatchTest : public SimulatedStation {
protected:
    RadioWatchTest() { port.open(1, 4800, 8, 0, 2, 0, 0); }

    // Sets the radio's handshake lines and lets the port's interrupt see them.
    void lines(uint8_t status) {
        connection.line().setDeviceStatus(status);
        machine.runTicks(1);
    }
    void timeOuts(int n) {
        for (int i = 0; i < n; ++i) {
            ++resident::tickCount;
            watch.timedOut();
        }
    }
    const Lines& log() { return machine.eventLog().lines(); }

    sim::SerialConnection connection{machine, 1, pc::LineSettings::of(4800, 0x07), [](uint8_t) {}};
    SerialPort port;
    RadioWatch watch{"ts2000", port};
};

TEST_F(RadioWatchTest, AnswerAfterThreeTimeOutsInARowAsksForSetUpOnce) {
    struct Case {
        int timeOuts;
        uint16_t setupDue;
    };
    for (const Case c : {Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{7, 1}}) {
        SCOPED_TRACE(c.timeOuts);
        timeOuts(c.timeOuts);
        watch.answered();
        EXPECT_EQ(watch.setupDue(), c.setupDue);
        EXPECT_EQ(watch.setupDue(), 0);
    }
    // An answer between time-outs starts the count again.
    timeOuts(2);
    watch.answered();
    timeOuts(2);
    watch.answered();
    EXPECT_EQ(watch.setupDue(), 0);
}

TEST_F(RadioWatchTest, LogsWhenTheRadioFallsSilentAndWhenItIsBack) {
    resident::tickCount = 100;
    timeOuts(5);
    EXPECT_EQ(watch.silent(), 1);
    EXPECT_EQ(watch.silentSince(), 103u);
    resident::tickCount = 200;
    watch.answered();
    EXPECT_EQ(watch.silent(), 0);
    EXPECT_THAT(log(), ElementsAre("ts2000 on COM1 not answering since tick 103",
                                   "ts2000 on COM1 answering again at tick 200"));
}

TEST_F(RadioWatchTest, LineThatComesBackAfterItWasGoneAsksForSetUp) {
    struct Case {
        const char* what;
        uint8_t gone;
        uint16_t setupDue;
    };
    const Case cases[] = {
        {"unplugged", 0, 1},
        {"only DSR left", pc::UartLine::dataSetReady, 0},
        {"radio holding off", pc::UartLine::dataSetReady | pc::UartLine::carrierDetect, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine.eventLog().clear();
        lines(c.gone);
        EXPECT_EQ(watch.setupDue(), 0);
        lines(allLines);
        EXPECT_EQ(watch.setupDue(), c.setupDue);
        EXPECT_EQ(watch.setupDue(), 0);
        EXPECT_EQ(log().size(), c.setupDue ? 2u : 0u);
    }
}

TEST_F(RadioWatchTest, LineGoneAndBackIsLoggedAndBringsTheCountBack) {
    resident::tickCount = 10;
    lines(0);
    watch.setupDue();
    EXPECT_EQ(watch.silent(), 1);
    lines(allLines);
    EXPECT_EQ(watch.setupDue(), 1);
    timeOuts(2); // the count restarted with the line: two more do not make it silent
    EXPECT_EQ(watch.silent(), 0);
    EXPECT_THAT(log(), ElementsAre("ts2000 on COM1 line gone at tick 11",
                                   "ts2000 on COM1 line back at tick 12"));
}

TEST_F(RadioWatchTest, NoiseLeavesTheRadioInDoubtAsATimeOutWithoutCountingAsOne) {
    resident::tickCount = 1000;
    EXPECT_EQ(watch.inDoubt(), 0);
    for (int i = 0; i < 5; ++i) {
        watch.noise();
    }
    EXPECT_EQ(watch.inDoubt(), 1);
    EXPECT_EQ(watch.silent(), 0);
    // Two time-outs after the noise do not make three in a row.
    timeOuts(2);
    watch.answered();
    EXPECT_EQ(watch.setupDue(), 0);
    EXPECT_TRUE(log().empty());
    // The doubt lasts from the last noise as from the last time-out.
    resident::tickCount += RadioWatch::lateAnswerTicks - 1;
    watch.noise();
    resident::tickCount += RadioWatch::lateAnswerTicks - 1;
    EXPECT_EQ(watch.inDoubt(), 1);
    ++resident::tickCount;
    EXPECT_EQ(watch.inDoubt(), 0);
}

// Noise, and a time-out while bytes came, may make a reply look like one; only a time-out in
// silence may be followed by its late answer, and only within lateAnswerTicks of it.
TEST_F(RadioWatchTest, OnlyATimeOutInSilenceLeavesRoomForALateAnswer) {
    using Doubt = DialCheck::Doubt;
    resident::tickCount = 1000;
    EXPECT_EQ(watch.doubt(), Doubt::none);
    watch.noise();
    EXPECT_EQ(watch.doubt(), Doubt::noise);
    watch.timedOutInNoise();
    EXPECT_EQ(watch.doubt(), Doubt::noise);
    watch.timedOut();
    watch.answered(); // the late answer may come after one in time
    EXPECT_EQ(watch.doubt(), Doubt::timedOut);
    resident::tickCount += RadioWatch::lateAnswerTicks - 10;
    watch.noise();
    resident::tickCount += 10;
    EXPECT_EQ(watch.doubt(), Doubt::noise);
    resident::tickCount += RadioWatch::lateAnswerTicks;
    EXPECT_EQ(watch.doubt(), Doubt::none);
}

TEST_F(RadioWatchTest, DumpSaysWhetherTheRadioAnswers) {
    pc::host::ScratchContext caller;
    watch.dump();
    EXPECT_EQ(caller.takeConsole(), "ts2000 COM1 answering\r\n");
    resident::tickCount = 40;
    timeOuts(3);
    watch.dump();
    EXPECT_EQ(caller.takeConsole(), "ts2000 COM1 silent since tick 43\r\n");
}

} // namespace
