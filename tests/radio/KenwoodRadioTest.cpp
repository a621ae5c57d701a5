// The Kenwood driver against the simulated radio on COM1, in virtual time: the bytes on the wire,
// the radio's dial, the read-back and its time-outs.
#include "SimulatedStation.h"

#include <gmock/gmock.h>

#include "radio/KenwoodRadio.h"
#include "radio/PortSlots.h"
#include "radio/RadioFactory.h"
#include "sim/KenwoodSimulator.h"
#include "sim/SerialConnection.h"

#include <string>
#include <vector>

namespace {

using sim::KenwoodSimulator;
using Commands = std::vector<std::string>;

class KenwoodRadioTest : public SimulatedStation {
protected:
    KenwoodRadioTest() {
        KenwoodSimulator::Dial dial;
        dial.a = {145900000, KenwoodSimulator::modeUsb};
        dial.b = {435100000, KenwoodSimulator::modeUsb};
        radio.setDial(dial);
    }
    ~KenwoodRadioTest() override { delete driver; }

    KenwoodRadio* make(uint16_t xcvr) {
        RadioConfig config{};
        config.type = radioKenwood;
        config.port = 1;
        config.xcvr = xcvr;
        config.baud = 9600; // the radio's speed is fixed; this does not apply
        driver = makeRadio(config);
        polled = driver;
        return dynamic_cast<KenwoodRadio*>(driver);
    }
    // What the radio took since the last look, once the line has carried it.
    Commands taken() {
        machine.runTicks(3);
        Commands c = radio.commands();
        radio.clearCommands();
        return c;
    }
    // Runs ticks until the driver is ready; false when it is not within `ticks`.
    bool readyWithin(uint32_t ticks) {
        for (uint32_t i = 0; i < ticks; ++i) {
            if (driver->isReady()) {
                return true;
            }
            machine.runTicks(1);
        }
        return driver->isReady() != 0;
    }
    // A read-back the radio leaves unanswered for `timeouts` time-outs and a tick, `noise` coming
    // on every tick.
    void unansweredFor(uint32_t timeouts, std::string_view noise) {
        ASSERT_NE(make(0), nullptr);
        driver->setRxFrequency(145900000.0);
        taken();
        radio.setSilent(true);
        wire.clear();
        driver->requestReadback();
        for (uint32_t tick = 0; tick < 36 * timeouts + 1; ++tick) {
            connection.line().send(noise);
            machine.runTicks(1);
        }
        std::string queries;
        for (uint32_t i = 0; i <= timeouts; ++i) {
            queries += "IF;";
        }
        EXPECT_EQ(wire, queries);
        EXPECT_EQ(driver->isReady(), 0);
    }
    void unansweredForThreeTimeOuts(std::string_view noise) { unansweredFor(3, noise); }
    static Commands repeated(const char* command, int times) {
        return Commands(static_cast<std::size_t>(times), command);
    }

    std::string wire;
    KenwoodSimulator radio{[this](std::string_view r) { connection.line().send(r); }};
    sim::SerialConnection connection{machine, 1, pc::LineSettings::of(4800, 0x07),
                                     [this](uint8_t b) {
                                         wire.push_back(static_cast<char>(b));
                                         radio.receive(b);
                                     }};
    Radio* driver = nullptr;
};

TEST_F(KenwoodRadioTest, ConstructionProbesAndSetsTheVfos) {
    struct Case {
        uint16_t xcvr;
        const char* wire;
        int32_t step;
    };
    for (const Case c : {Case{0, " ;FR0;FT0;FS0;", 10}, Case{1, " ;FR0;FT1;FS0;", 20}}) {
        SCOPED_TRACE(c.xcvr);
        wire.clear();
        KenwoodRadio* kenwood = make(c.xcvr);
        ASSERT_NE(kenwood, nullptr);
        machine.runTicks(2);
        EXPECT_EQ(wire, c.wire);
        EXPECT_EQ(connection.uart().settings(), pc::LineSettings::of(4800, 0x07));
        EXPECT_EQ(kenwood->rxStep(), c.step);
        EXPECT_EQ(kenwood->txStep(), c.step);
        EXPECT_EQ(kenwood->isReady(), 1);
        delete driver;
        driver = polled = nullptr;
        EXPECT_EQ(portSlots[0].port, nullptr);
    }
}

TEST_F(KenwoodRadioTest, SilentRadioFailsConstructionAfterTwoSeconds) {
    radio.setSilent(true);
    EXPECT_EQ(make(0), nullptr);
    EXPECT_EQ(resident::tickCount, 36u);
    EXPECT_EQ(wire, " ;");
    EXPECT_EQ(portSlots[0].port, nullptr);
    EXPECT_TRUE(machine.ownVector(0x0C).isNull());
    EXPECT_EQ(resident::heap.liveCount(), 0);
}

TEST_F(KenwoodRadioTest, NoPortMeansNoRadioAndNothingSent) {
    RadioConfig config{};
    config.type = radioKenwood;
    config.port = 2; // nothing in the BIOS table
    EXPECT_EQ(makeRadio(config), nullptr);
    EXPECT_EQ(resident::tickCount, 0u);
    EXPECT_EQ(resident::heap.liveCount(), 0);
}

// Small changes step the dial, larger ones set it; the radio's dial ends where the driver thinks.
TEST_F(KenwoodRadioTest, ReceiveFrequencyGoesOutAsStepsOrAFullCommand) {
    ASSERT_NE(make(0), nullptr);
    taken();
    struct Case {
        double hz;
        Commands commands;
        uint32_t dial;
    };
    const Case cases[] = {
        {145900000.0, {"FA00145900000"}, 145900000},  {145900004.9, {}, 145900000},
        {145900034.0, repeated("UP", 3), 145900030},  {145900134.0, repeated("UP", 10), 145900130},
        {145901000.0, {"FA00145901000"}, 145901000},  {145900890.0, {"FA00145900890"}, 145900890},
        {145900790.0, repeated("DN", 10), 145900790}, {145900785.0, {}, 145900790},
        {145900784.0, repeated("DN", 1), 145900780},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        driver->setRxFrequency(c.hz);
        EXPECT_EQ(taken(), c.commands);
        EXPECT_EQ(radio.dial().a.hz, c.dial);
    }
}

TEST_F(KenwoodRadioTest, TransceiverTransmitsOnVfoBAndNeverSteps) {
    ASSERT_NE(make(1), nullptr);
    taken();
    driver->setTxFrequency(435100010.0);
    EXPECT_EQ(taken(), Commands{"FB00435100020"});
    driver->setRxFrequency(145900000.0);
    driver->setRxFrequency(145900020.0);
    EXPECT_EQ(taken(), (Commands{"FA00145900000", "FA00145900020"}));
    EXPECT_EQ(radio.dial().a.hz, 145900020u);
    EXPECT_EQ(radio.dial().b.hz, 435100020u);
}

TEST_F(KenwoodRadioTest, ModeCommands) {
    struct Case {
        uint16_t xcvr;
        Commands txMode2;
    };
    for (const Case& c : {Case{1, {"FR1", "MD2", "FR0", "FT1"}}, Case{0, {"MD2"}}}) {
        SCOPED_TRACE(c.xcvr);
        delete driver;
        KenwoodRadio* kenwood = make(c.xcvr);
        ASSERT_NE(kenwood, nullptr);
        taken();
        driver->setTxMode(2);
        EXPECT_EQ(taken(), c.txMode2);
        driver->setTxMode(2);
        driver->setTxMode(0);
        driver->setRxMode(0);
        driver->setRxMode(7);
        EXPECT_EQ(taken(), Commands{});
        driver->setRxMode(4);
        EXPECT_EQ(taken(), Commands{"MD4"});
        EXPECT_EQ(kenwood->rxStep(), c.xcvr ? 20 : 100);
        EXPECT_EQ(kenwood->txStep(), c.xcvr ? 20 : 10);
    }
    // In split, the mode reached the transmit VFO, and the radio receives on A again.
    EXPECT_EQ(radio.dial().a.mode, '4');
}

TEST_F(KenwoodRadioTest, ReadBackAsksStatusThenFrequencyAndSeesTheOperatorsDial) {
    ASSERT_NE(make(0), nullptr);
    driver->setRxFrequency(145900000.0);
    taken();

    driver->requestReadback();
    EXPECT_EQ(driver->isReady(), 0);
    ASSERT_TRUE(readyWithin(5));
    EXPECT_EQ(taken(), (Commands{"IF", "FA"}));
    EXPECT_EQ(driver->readbackChanged(), 0);
    EXPECT_EQ(driver->readbackMode(), modeUsb);

    radio.turnDial(1230);
    driver->requestReadback();
    ASSERT_TRUE(readyWithin(5));
    EXPECT_EQ(driver->readbackChanged(), 1);
    // Read again before the tuner took it: the same dial leaves the change standing.
    driver->requestReadback();
    ASSERT_TRUE(readyWithin(5));
    EXPECT_EQ(driver->readbackChanged(), 1);
    EXPECT_EQ(driver->readbackFrequency(), 145901230.0);
    EXPECT_EQ(driver->readbackChanged(), 0);
}

TEST_F(KenwoodRadioTest, StatusModeDigitsAndTheTransmitFlag) {
    struct Case {
        char digit;
        bool transmitting;
        uint16_t mode;
        int32_t step;
    };
    const Case cases[] = {
        {'7', false, modeCw, 10},   {'9', false, modeFsk, 10},  {'5', false, modeAm, 100},
        {'1', true, modeAm, 100}, // keyed: the record shows the transmit side, not taken
        {'1', false, modeLsb, 10},  {'0', false, modeNone, 10}, {'2', false, modeUsb, 10},
        {'3', false, modeCw, 10},   {'4', false, modeFm, 100},  {'6', false, modeFsk, 10},
        {'8', false, modeNone, 10},
    };
    KenwoodRadio* kenwood = make(0);
    ASSERT_NE(kenwood, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digit);
        KenwoodSimulator::Dial dial = radio.dial();
        dial.a.mode = c.digit;
        radio.setDial(dial);
        radio.key(c.transmitting);
        driver->requestReadback();
        ASSERT_TRUE(readyWithin(5));
        EXPECT_EQ(driver->readbackMode(), c.mode);
        EXPECT_EQ(kenwood->rxStep(), c.step);
    }
}

// Silent for three time-outs, the radio may have been switched off meanwhile: once it answers
// it is set up again, and the log tells when it went and came back.
TEST_F(KenwoodRadioTest, SilentRadioGetsTheStatusQueryAgainEveryTwoSecondsAndIsSetUpWhenBack) {
    unansweredForThreeTimeOuts("");
    radio.setSilent(false);
    radio.turnDial(500); // by the operator meanwhile: his once a second read finds it there
    wire.clear();
    EXPECT_TRUE(readyWithin(80));
    EXPECT_EQ(wire, "IF;FA;FR0;FT0;FS0;IF;FA;IF;FA;");
    EXPECT_EQ(driver->readbackChanged(), 1);
    EXPECT_EQ(driver->readbackFrequency(), 145900500.0);
    driver->setRxFrequency(145900000.0);
    EXPECT_EQ(taken().back(), "FA00145900000");
    EXPECT_THAT(machine.eventLog().lines(),
                testing::ElementsAre("kenwood on COM1 not answering since tick 111",
                                     "kenwood on COM1 answering again at tick 149"));
}

// Time-outs in which only noise came are no silence: nothing is logged, the radio is not set up
// again, and the first answer ends the read-back.
TEST_F(KenwoodRadioTest, TimeOutsInNoiseAreNoSilence) {
    unansweredForThreeTimeOuts("9?F");
    radio.setSilent(false);
    wire.clear();
    EXPECT_TRUE(readyWithin(80));
    EXPECT_EQ(wire, "IF;FA;");
    EXPECT_EQ(driver->readbackFrequency(), 145900000.0);
    EXPECT_TRUE(machine.eventLog().lines().empty());
}

// A radio that sends nothing but noise is not answering, once its time-outs in noise outlast any
// burst: logged, and set up again when it answers.
TEST_F(KenwoodRadioTest, RadioSendingOnlyNoiseIsNotAnswering) {
    unansweredFor(RadioWatch::noisyTimeouts + RadioWatch::silentTimeouts, "9?F");
    EXPECT_THAT(machine.eventLog().lines(),
                testing::ElementsAre(testing::StartsWith("kenwood on COM1 not answering since")));
    radio.setSilent(false);
    wire.clear();
    EXPECT_TRUE(readyWithin(80));
    EXPECT_EQ(wire.substr(0, 18), "IF;FA;FR0;FT0;FS0;");
}

// A line the driver cannot use is as good as none: the read-back is retried, the value kept.
TEST_F(KenwoodRadioTest, IgnoredAndCorruptRepliesLeaveTheTimeOutArmed) {
    const char* replies[] = {
        "AI2;",           // another kind of reply
        "FA0014590x000;", // not a frequency
        "FA;",            // no digits
        "FA99999999999;", // beyond any dial
        "IF0014590;",     // status too short to hold the mode
        ";",
        "0123456789012345678901234567890123456789FA00145900000;", // outgrows the line buffer
    };
    KenwoodRadio* kenwood = make(0);
    ASSERT_NE(kenwood, nullptr);
    driver->setRxFrequency(145900000.0);
    taken();
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        radio.setSilent(true);
        driver->requestReadback();
        machine.runTicks(1);
        connection.line().send(reply);
        wire.clear();
        machine.runTicks(36);
        EXPECT_EQ(wire, "IF;");
        EXPECT_EQ(driver->isReady(), 0);
        radio.setSilent(false);
        ASSERT_TRUE(readyWithin(80)); // read twice: the first after a fault counts for nothing
        EXPECT_EQ(driver->readbackChanged(), 0);
        EXPECT_EQ(driver->readbackFrequency(), 145900000.0);
    }
}

// A radio unplugged and plugged back (or another one in its place) is set up as at selection,
// also while idle, and is sent every mode and the transmit frequency again; the receive dial is
// left for the next read to check, so that an operator's retune meanwhile is not undone.
TEST_F(KenwoodRadioTest, LineThatComesBackSetsTheRadioUpAgain) {
    struct Case {
        uint16_t xcvr;
        Commands setUp;
        Commands resent;
    };
    const Case cases[] = {
        {0, {"FR0", "FT0", "FS0"}, {"MD2", "FA00435100000"}}, // both on VFO A
        {1, {"FR0", "FT1", "FS0"}, {"MD2", "FB00435100000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xcvr);
        delete driver;
        ASSERT_NE(make(c.xcvr), nullptr);
        const auto tune = [this] {
            driver->setRxMode(2);
            driver->setRxFrequency(145900000.0);
            driver->setTxFrequency(435100000.0);
        };
        tune();
        taken();
        connection.line().setDeviceStatus(0);
        machine.runTicks(2);
        connection.line().setDeviceStatus(pc::UartLine::clearToSend | pc::UartLine::dataSetReady);
        EXPECT_EQ(taken(), c.setUp);
        tune();
        EXPECT_EQ(taken(), c.resent);
    }
}

// Replies that wait when a read-back starts answer earlier queries: they show the dial as it
// was, before the last commands, and never pass for the operator turning it.
TEST_F(KenwoodRadioTest, RepliesWaitingBeforeTheQueryAreNotTheDial) {
    struct Case {
        const char* waiting;
        const char* lateTail; // the rest of a reply begun before the query
    };
    const Case cases[] = {
        {"FA00145800000;", ""},
        {"FA00145800000;IF00145800000     +000000000020000000;FA00145810000;", ""},
        {"FA001458", "00000;"},
    };
    ASSERT_NE(make(0), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waiting);
        driver->setRxFrequency(145900000.0);
        taken();
        connection.line().send(c.waiting);
        machine.runTicks(3);
        driver->requestReadback();
        connection.line().send(c.lateTail);
        ASSERT_TRUE(readyWithin(10));
        EXPECT_EQ(driver->readbackChanged(), 0);
        EXPECT_EQ(driver->readbackFrequency(), 145900000.0);
    }
}

// Lines that answer no query mean a noisy line, where noise may pass for a frequency reply: for
// a while a read-back then only tells where the dial is, and the next receive frequency goes out
// whole.
TEST_F(KenwoodRadioTest, AfterNoiseAReadBackIsNoRetune) {
    struct Case {
        const char* what;
        const char* waiting; // when the read goes out
        const char* early;   // comes before the status reply
        const char* before;  // comes on its own before the frequency reply
        const char* reply;
        uint16_t changed;
        Commands next; // for the same receive frequency again
    };
    const Commands none;
    const Case cases[] = {
        {"a clean line", "", "", "", "FA00145900080;", 1, repeated("DN", 8)},
        // What a radio reporting on its own (auto-information) leaves waiting is no noise.
        {"a line waiting when the read goes out", "FA00145900000;", "", "", "FA00145900080;", 1,
         repeated("DN", 8)},
        // In doubt the dial is read again, and the radio shows it where it was.
        {"a frequency before its query", "", "FA79;", "", "FA00145900080;", 0, none},
        {"a line that is no reply", "", "", "B55;", "FA00145900080;", 0, none},
        {"a corrupt frequency", "", "", "FA0014590x000;", "FA00145900080;", 0, none},
        // A dial in another band read once decides nothing: read again, it is where it was.
        {"noise passing for a frequency", "", "", "", "5?I;FA79;", 0, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete driver;
        ASSERT_NE(make(0), nullptr);
        driver->setRxFrequency(145900000.0);
        taken();
        radio.setSilent(true);
        connection.line().send(c.waiting);
        machine.runTicks(3);
        driver->requestReadback();
        connection.line().send(c.early);
        machine.runTicks(3);
        connection.line().send("IF00145900000     +000000000020000000;");
        machine.runTicks(3);
        connection.line().send(c.before);
        machine.runTicks(3);
        connection.line().send(c.reply);
        machine.runTicks(3);
        radio.setSilent(false); // a read made again is answered as the radio stands
        ASSERT_TRUE(readyWithin(80));
        EXPECT_EQ(driver->readbackChanged(), c.changed);
        taken();
        driver->setRxFrequency(145900000.0);
        EXPECT_EQ(taken(), c.next);
    }
}

// Idle, the driver leaves what arrives in the ring; a frequency reply may start its number with
// blanks and tabs.
TEST_F(KenwoodRadioTest, IdleDriverLeavesRepliesWaitingAndBlanksStartANumber) {
    KenwoodRadio* kenwood = make(0);
    ASSERT_NE(kenwood, nullptr);
    driver->setRxFrequency(145900000.0);
    taken();
    connection.line().send("FA00145900000;");
    machine.runTicks(5);
    EXPECT_EQ(kenwood->port().waitingToRead(), 14);

    radio.setSilent(true);
    driver->requestReadback();
    connection.line().send("IF00145900000     +000000000020000000;FA \t 00145912340;");
    ASSERT_TRUE(readyWithin(10));
    EXPECT_EQ(driver->readbackChanged(), 1);
    EXPECT_EQ(driver->readbackFrequency(), 145912340.0);
}

TEST_F(KenwoodRadioTest, RadioAtAnotherSpeedIsNotFound) {
    connection.line().setDeviceSettings(pc::LineSettings::of(9600, 0x07));
    EXPECT_EQ(make(0), nullptr);
}

} // namespace
