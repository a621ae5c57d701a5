#include "tsr/Tuner.h"

#include "pc/Cpu.h"
#include "pc/host/ScratchContext.h"
#include "radio/RadioWatch.h"
#include "radio/SerialPort.h"
#include "tsr/Resident.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing::ElementsAreArray;
using testing::IsEmpty;

// What the test radios share with the test: the calls they received, and how they behave.
struct Station {
    std::vector<std::string> log;
    bool busy[4] = {};         // by port
    bool setUpAgain[4] = {};   // by port: the driver sets its radio up again at its next poll
    uint16_t failingPort = 0;  // that radio's driver finds it cannot work
    bool retuned = false;      // the operator has turned the receiver's dial
    double readbackDial = 0.0; // Hz
    uint16_t readbackMode = modeUsb;
    Tuner* tickWhileDestroyed = nullptr;
    int destroyedWithInterruptsOn = 0;
    const Tuner* tuner = nullptr;
    int changedWithoutTicks = 0; // radios made or destroyed while the tuner let ticks wait
    uint32_t quiet[4] = {};      // by port: the driver's quiet ticks
    bool replies[4] = {};        // by port: the radio answers over its line
    // Run once inside the next poll, as an interrupt let in by a serial operation there would.
    std::function<void()> duringPoll;
    int pollDepth = 0;
    int deepestPoll = 0;

    void madeOrDestroyed() { changedWithoutTicks += tuner && tuner->quietTicks() != 0 ? 1 : 0; }

    void record(const std::string& name, const char* call) { log.push_back(name + " " + call); }
    void record(const std::string& name, const char* call, double value) {
        char text[40];
        std::snprintf(text, sizeof text, " %.3f", value);
        log.push_back(name + " " + call + text);
    }
    // The value of the last call that starts with `call`.
    double lastValue(const std::string& call) const {
        for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
            if (entry->rfind(call + " ", 0) == 0) {
                return std::stod(entry->substr(call.size() + 1));
            }
        }
        ADD_FAILURE() << "no " << call;
        return NAN;
    }
    long count(const std::string& event) const {
        return std::count_if(log.begin(), log.end(), [&](const std::string& entry) {
            return entry.ends_with(" " + event);
        });
    }
    bool received(const std::string& call) const {
        for (const std::string& entry : log) {
            if (entry.rfind(call, 0) == 0) {
                return true;
            }
        }
        return false;
    }
};

// Named after its function by its port: 1 rx, 2 rx2, 3 tx.
class RecordingRadio final : public Radio {
public:
    RecordingRadio(Station& station, uint16_t port)
        : station(station), port(port), name(port == 1   ? "rx"
                                             : port == 2 ? "rx2"
                                                         : "tx") {
        station.record(name, "made");
        station.madeOrDestroyed();
        ok = port == station.failingPort ? 0 : 1;
    }
    ~RecordingRadio() override {
        station.record(name, "destroyed");
        station.madeOrDestroyed();
        station.destroyedWithInterruptsOn += pc::interruptsEnabled() ? 1 : 0;
        if (station.tickWhileDestroyed != nullptr) {
            station.tickWhileDestroyed->tick();
        }
    }

    uint16_t isReady() override {
        station.record(name, "isReady");
        return station.busy[port] ? 0 : 1;
    }
    void poll() override {
        station.record(name, "poll");
        if (station.setUpAgain[port]) {
            station.setUpAgain[port] = false;
            setUpAgainDone();
        }
        ++station.pollDepth;
        station.deepestPoll = std::max(station.deepestPoll, station.pollDepth);
        if (auto inside = std::exchange(station.duringPoll, nullptr)) {
            inside();
        }
        --station.pollDepth;
    }
    void dumpDebug() override {
        station.record(name, "dumpDebug");
        resident::console.writeText(name.c_str()).writeText(" state\n");
    }
    void setTxFrequency(double hz) override { station.record(name, "setTxFrequency", hz); }
    void setTxMode(uint16_t mode) override { station.record(name, "setTxMode", mode); }
    uint16_t readbackChanged() override {
        station.record(name, "readbackChanged");
        return station.retuned ? 1 : 0;
    }
    void requestReadback() override { station.record(name, "requestReadback"); }
    double readbackFrequency() override {
        station.record(name, "readbackFrequency");
        station.retuned = false;
        return station.readbackDial;
    }
    uint16_t readbackMode() override {
        station.record(name, "readbackMode");
        return station.readbackMode;
    }
    void setRxFrequency(double hz) override { station.record(name, "setRxFrequency", hz); }
    void setRxMode(uint16_t mode) override { station.record(name, "setRxMode", mode); }
    uint32_t quietTicks(uint16_t pollsPerTick) const override {
        return station.quiet[port] / pollsPerTick;
    }
    const RadioWatch* answerWatch() const override {
        static const SerialPort line;
        static const RadioWatch watch("recording", line);
        return station.replies[port] ? &watch : nullptr;
    }

private:
    Station& station;
    uint16_t port;
    std::string name;
};

// Entries on a port get recording radios; the others are made by the real drivers.
class StationFactory final : public RadioFactory {
public:
    explicit StationFactory(Station& station) : station(station) {}
    Radio* construct(const RadioConfig& config) const override {
        if (config.port == 0) {
            return RadioFactory::construct(config);
        }
        return new RecordingRadio(station, config.port);
    }

private:
    Station& station;
};

RadioConfig radioOn(uint16_t port) {
    RadioConfig config{};
    config.type = radioKenwood;
    config.port = port;
    return config;
}

// An inverting transponder at 145.9 MHz down and 435.9 MHz up (usb against lsb), with rx2 hearing
// the station's own uplink on the same downlink.
ModeConfig invertingMode() {
    ModeConfig mode{};
    mode.mainPlanConfig = {planInvertingTransponder, 145.9e6, 581.8e6, modeUsb, 0};
    mode.secondPlanConfig = {planInvertingTransponder, 0, 581.8e6, 0, 0};
    mode.rx = radioOn(1);
    mode.rx2 = radioOn(2);
    mode.tx = radioOn(3);
    return mode;
}

std::vector<std::string> polls(const char* tx = "tx") {
    return {"rx poll", "rx2 poll", std::string(tx) + " poll"};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class TunerTest : public testing::Test {
protected:
    void SetUp() override { resident::reset(); }

    // Selects and runs the initial steps with every radio ready; the log then starts empty.
    void selectAndTune(const ModeConfig& mode = invertingMode()) {
        ASSERT_EQ(tuner.selectMode(mode), 1);
        tuner.tick();
        ASSERT_EQ(tuner.currentState(), Tuner::Waiting);
        station.log.clear();
    }

    Station station;
    StationFactory factory{station};
    Tuner tuner{factory};
};

TEST_F(TunerTest, InitialStepsSetModeAndFrequencyOfReceiverThenTransmitter) {
    ASSERT_EQ(tuner.selectMode(invertingMode()), 1);
    EXPECT_THAT(station.log, ElementsAreArray({"rx made", "rx2 made", "tx made"}));
    EXPECT_EQ(tuner.currentState(), Tuner::Running);
    station.log.clear();

    tuner.tick();
    EXPECT_THAT(station.log, ElementsAreArray(polls() + std::vector<std::string>{
                                                            "rx isReady",
                                                            "rx setRxMode 2.000",
                                                            "rx isReady",
                                                            "rx readbackChanged",
                                                            "rx setRxFrequency 145900000.000",
                                                            "rx isReady",
                                                            "rx2 isReady",
                                                            "tx isReady",
                                                            "tx setTxMode 1.000",
                                                            "tx isReady",
                                                            "tx setTxFrequency 435900000.000",
                                                            "tx isReady",
                                                        }));
    EXPECT_EQ(tuner.currentState(), Tuner::Waiting);
}

// An update at velocity 1e-5 with every radio ready, from the receiver's read-back on.
std::vector<std::string> updateFromReadback() {
    return {"rx isReady",
            "rx readbackChanged",
            "rx setRxFrequency 145898541.000",
            "rx isReady",
            "rx2 setRxFrequency 145898541.000",
            "rx2 isReady",
            "tx setTxFrequency 435904359.044",
            "tx isReady",
            "rx readbackMode",
            "rx2 setRxMode 2.000",
            "rx2 isReady",
            "tx setTxMode 1.000",
            "tx isReady"};
}

TEST_F(TunerTest, UpdateStepsReadTheReceiverBackAndTuneAllThreeWithTheNewFactor) {
    selectAndTune();
    tuner.setVelocity(0.00001);
    tuner.tick();
    EXPECT_THAT(station.log,
                ElementsAreArray(polls() + std::vector<std::string>{"rx requestReadback"} +
                                 updateFromReadback()));
    EXPECT_EQ(tuner.currentState(), Tuner::Waiting);
}

TEST_F(TunerTest, TransceiverIsOneRadioBoundTwice) {
    ModeConfig mode = invertingMode();
    mode.rx.xcvr = 1;
    ASSERT_EQ(tuner.selectMode(mode), 1);
    EXPECT_THAT(station.log, ElementsAreArray({"rx made", "rx2 made"}));
    station.log.clear();

    tuner.tick();
    EXPECT_THAT(station.log, ElementsAreArray(polls("rx") + std::vector<std::string>{
                                                                "rx isReady",
                                                                "rx setRxMode 2.000",
                                                                "rx isReady",
                                                                "rx readbackChanged",
                                                                "rx setRxFrequency 145900000.000",
                                                                "rx isReady",
                                                                "rx2 isReady",
                                                                "rx isReady",
                                                                "rx setTxMode 1.000",
                                                                "rx isReady",
                                                                "rx setTxFrequency 435900000.000",
                                                                "rx isReady",
                                                            }));
    station.log.clear();

    tuner.dumpRadios();
    EXPECT_THAT(station.log, ElementsAreArray({"rx dumpDebug", "rx dumpDebug", "rx2 dumpDebug"}));
    station.log.clear();

    tuner.halt();
    EXPECT_THAT(station.log, ElementsAreArray({"rx destroyed", "rx2 destroyed"}));
    EXPECT_EQ(resident::heap.liveCount(), 0);
}

// Velocities that come while a radio holds the sequence are not lost: the newest starts the next
// update as soon as this one ends, and the ones before it never run.
TEST_F(TunerTest, BusyRadioHoldsTheSequenceAndTheNewestVelocityMeanwhileRunsNext) {
    selectAndTune();
    station.busy[1] = true;
    tuner.setVelocity(0.00001);
    tuner.tick();
    EXPECT_THAT(station.log, ElementsAreArray(polls() + std::vector<std::string>{
                                                            "rx requestReadback", "rx isReady"}));
    for (int tick = 0; tick < 3; ++tick) {
        station.log.clear();
        tuner.tick();
        EXPECT_THAT(station.log,
                    ElementsAreArray(polls() + std::vector<std::string>{"rx isReady"}));
    }
    tuner.setVelocity(0.00003); // arrive while running: the newest is kept
    tuner.setVelocity(0.00005);

    station.busy[1] = false;
    tuner.tick();
    EXPECT_DOUBLE_EQ(station.lastValue("rx setRxFrequency"), 145898541.0);
    EXPECT_EQ(tuner.currentState(), Tuner::Running);

    station.log.clear();
    tuner.tick();
    EXPECT_DOUBLE_EQ(station.lastValue("rx setRxFrequency"), 0.99995 * 145900000.0);
    EXPECT_EQ(tuner.currentState(), Tuner::Waiting);
    EXPECT_EQ(std::count(station.log.begin(), station.log.end(), "rx requestReadback"), 1)
        << "one update for the velocities that came meanwhile";

    station.log.clear();
    tuner.tick();
    EXPECT_THAT(station.log, ElementsAreArray(polls())) << "nothing more to run";
}

// A radio its driver set up again, back after silence or on a line back, is brought to the dials
// of the latest velocity without another: at once while the tuner waits, once every radio is at
// rest, and after the sequence under way ends while one runs.
TEST_F(TunerTest, RadioSetUpAgainGetsTheLatestVelocitysDialsWithoutAnother) {
    const double txDial = 435904359.044; // at velocity 1e-5
    for (const bool duringUpdate : {false, true}) {
        SCOPED_TRACE(duringUpdate ? "during an update" : "while waiting");
        selectAndTune();
        station.busy[3] = duringUpdate;
        tuner.setVelocity(0.00001);
        tuner.tick();
        station.setUpAgain[3] = true;
        station.busy[2] = true; // still setting up: the update waits for it
        tuner.tick();
        station.busy[3] = false;
        tuner.tick();
        // Held by the radio still setting up: the sequence under way, or the one to come.
        EXPECT_EQ(tuner.currentState(), duringUpdate ? Tuner::Running : Tuner::Waiting);
        station.log.clear();
        station.busy[2] = false;
        tuner.tick();
        tuner.tick();
        EXPECT_EQ(station.count("requestReadback"), 1);
        EXPECT_DOUBLE_EQ(station.lastValue("tx setTxFrequency"), txDial);
        EXPECT_EQ(tuner.currentState(), Tuner::Waiting);
        station.log.clear();
        tuner.tick();
        EXPECT_THAT(station.log, ElementsAreArray(polls())) << "one update, no more";
        tuner.halt();
    }
}

// A velocity given while the selection still tunes the radios is the first update's.
TEST_F(TunerTest, VelocityDuringTheSelectionsTuningRunsOnceItIsDone) {
    station.busy[1] = true;
    ASSERT_EQ(tuner.selectMode(invertingMode()), 1);
    tuner.tick();
    tuner.setVelocity(0.00001);
    station.busy[1] = false;
    for (int tick = 0; tick < 3; ++tick) {
        tuner.tick();
    }
    EXPECT_DOUBLE_EQ(station.lastValue("rx setRxFrequency"), 145898541.0);
    EXPECT_EQ(tuner.currentState(), Tuner::Waiting);
}

TEST_F(TunerTest, RetunedReceiverMovesThePlansInsteadOfBeingCommanded) {
    selectAndTune();
    station.retuned = true;
    station.readbackDial = 145899000.0;
    tuner.setVelocity(0.00001);
    tuner.tick();

    EXPECT_TRUE(station.received("rx readbackFrequency"));
    EXPECT_FALSE(station.received("rx setRxFrequency"));
    // rx2 hears the moved uplink where the receiver now listens; tx follows the moved uplink.
    EXPECT_NEAR(station.lastValue("rx2 setRxFrequency"), 145899000.0, 0.001);
    EXPECT_NEAR(station.lastValue("tx setTxFrequency"), 435903900.03, 0.005);

    // The next update commands the receiver again, from the moved plan with the new factor.
    station.log.clear();
    tuner.setVelocity(0.00002);
    tuner.tick();
    EXPECT_NEAR(station.lastValue("rx setRxFrequency"), 0.99998 * 145900459.005, 0.001);
}

// What the status call reports at each step of a pass: the dials commanded, the read-back, the
// velocity and Doppler shifts, and nothing once halted.
TEST_F(TunerTest, StationStatusFollowsSelectionVelocityRetuneAndHalt) {
    api::StationStatus status{};
    tuner.stationStatus(status);
    EXPECT_EQ(status.size, sizeof status);
    EXPECT_EQ(status.version, api::stationStatusVersion);
    EXPECT_EQ(status.state, Tuner::Idle);

    selectAndTune();
    tuner.stationStatus(status);
    const api::RadioStatus& rx = status.radios[api::roleRx];
    const api::RadioStatus& rx2 = status.radios[api::roleRx2];
    const api::RadioStatus& tx = status.radios[api::roleTx];
    EXPECT_EQ(status.state, Tuner::Waiting);
    EXPECT_EQ(status.flags & api::velocityGiven, 0);
    EXPECT_EQ(rx.type, radioKenwood);
    EXPECT_EQ(tx.port, 3);
    EXPECT_DOUBLE_EQ(rx.rxDial, 145.9e6);
    EXPECT_EQ(rx.rxMode, modeUsb);
    EXPECT_DOUBLE_EQ(tx.txDial, 435.9e6);
    EXPECT_EQ(tx.txMode, modeLsb);
    EXPECT_EQ(rx2.flags & api::rxCommanded, 0) << "rx2 waits for the first update";
    EXPECT_EQ(rx.flags & (api::readBack | api::canAnswer), 0);

    tuner.setVelocity(0.00001);
    tuner.tick();
    tuner.stationStatus(status);
    EXPECT_NE(status.flags & api::velocityGiven, 0);
    EXPECT_DOUBLE_EQ(status.velocity, 0.00001);
    EXPECT_NEAR(status.downlinkDoppler, -1459.0, 1e-6);
    EXPECT_NEAR(status.uplinkDoppler, 4359.044, 1e-3);
    EXPECT_DOUBLE_EQ(rx.rxDial, 145898541.0);
    EXPECT_DOUBLE_EQ(rx2.rxDial, 145898541.0);
    EXPECT_EQ(rx.flags & (api::readBack | api::retunedByHand), api::readBack);
    EXPECT_DOUBLE_EQ(rx.readbackDial, 145.9e6) << "the dial it was sent before";
    EXPECT_EQ(rx.readbackMode, modeUsb);

    station.retuned = true;
    station.readbackDial = 145899000.0;
    station.readbackMode = modeCw;
    tuner.setVelocity(0.00001);
    tuner.tick();
    tuner.stationStatus(status);
    EXPECT_NE(rx.flags & api::retunedByHand, 0);
    EXPECT_DOUBLE_EQ(rx.readbackDial, 145899000.0);
    EXPECT_DOUBLE_EQ(rx.rxDial, 145898541.0) << "a retuned receiver is not commanded";
    EXPECT_EQ(rx.readbackMode, modeCw);
    EXPECT_NEAR(status.downlink, 145900459.005, 0.001);
    EXPECT_DOUBLE_EQ(status.selectedDownlink, 145.9e6);

    tuner.halt();
    tuner.stationStatus(status);
    EXPECT_EQ(status.state, Tuner::Idle);
    EXPECT_EQ(rx.type, radioNull);
    EXPECT_EQ(rx.flags, 0);
    EXPECT_EQ(status.flags, 0);
}

TEST_F(TunerTest, FailedSelectionLeavesNothingBehind) {
    struct Case {
        const char* what;
        uint16_t failingPort;
        uint16_t rx2Type;     // on no port: made by the real drivers
        std::size_t heapLeft; // 0: the whole heap
    };
    const Case cases[] = {
        {"rx2 driver cannot work", 2, 0, 0},
        {"rx2 type without a driver class", 0, radioFt847, 0},
        {"rx2 type out of range", 0, 12, 0},
        // Room for the plans, the context and rx, not for rx2.
        {"heap runs out", 0, 0, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resident::reset();
        station.log.clear();
        station.failingPort = c.failingPort;
        ModeConfig mode = invertingMode();
        if (c.failingPort == 0) {
            mode.rx2 = RadioConfig{};
            mode.rx2.type = c.rx2Type;
        }
        void* filler = nullptr;
        if (c.heapLeft != 0) {
            filler = resident::heap.allocate(
                static_cast<uint16_t>(ResidentHeap::arenaSize - c.heapLeft - 2));
            ASSERT_NE(filler, nullptr);
        }

        EXPECT_EQ(tuner.selectMode(mode), 0);
        EXPECT_EQ(tuner.isEnabled(), 0);
        EXPECT_TRUE(station.received("rx made"));
        EXPECT_EQ(station.count("made"), station.count("destroyed"));
        resident::heap.release(filler);
        EXPECT_EQ(resident::heap.liveCount(), 0);

        station.log.clear();
        tuner.tick();
        tuner.dumpRadios();
        EXPECT_THAT(station.log, IsEmpty());
    }
}

TEST_F(TunerTest, HaltReleasesEveryObjectWithInterruptsDisabled) {
    selectAndTune();
    const uint16_t liveWhileSelected = resident::heap.liveCount();
    EXPECT_EQ(liveWhileSelected, 9); // two plans, the context, three radios and their bindings

    station.tickWhileDestroyed = &tuner;
    tuner.halt();
    EXPECT_THAT(station.log, ElementsAreArray({"tx destroyed", "rx destroyed", "rx2 destroyed"}))
        << "a tick arriving during the halt must find nothing to do";
    EXPECT_EQ(station.destroyedWithInterruptsOn, 0);
    EXPECT_TRUE(pc::interruptsEnabled());
    EXPECT_EQ(resident::heap.liveCount(), 0);
    EXPECT_EQ(resident::heap.used(), 0u);
    EXPECT_EQ(tuner.isEnabled(), 0);

    station.tickWhileDestroyed = nullptr;
    station.log.clear();
    tuner.tick();
    tuner.setVelocity(0.00001);
    tuner.tick();
    EXPECT_THAT(station.log, IsEmpty());
}

// Radio constructors and destructors wait on ticks: while they run the host must not let the
// ticks wait.
TEST_F(TunerTest, TicksAreNeededWhileRadiosAreMadeOrDestroyed) {
    station.tuner = &tuner;
    EXPECT_EQ(tuner.quietTicks(), resident::quietForever);
    selectAndTune();
    ASSERT_EQ(tuner.selectMode(invertingMode()), 1); // halts the first selection
    tuner.halt();
    EXPECT_EQ(tuner.quietTicks(), resident::quietForever);
    station.failingPort = 3;
    EXPECT_EQ(tuner.selectMode(invertingMode()), 0);
    EXPECT_EQ(tuner.quietTicks(), resident::quietForever);
    EXPECT_EQ(station.count("made"), 6); // after the first selection
    EXPECT_EQ(station.count("destroyed"), 9);
    EXPECT_EQ(station.changedWithoutTicks, 0);
}

// The ticks the tuner says it spends quiet: the fewest of its radios' while it waits on them, none
// while its steps would go on at the next tick.
TEST_F(TunerTest, QuietTicksAreTheRadiosWhileItWaitsOnThem) {
    constexpr uint32_t forever = resident::quietForever;
    const struct {
        const char* what;
        bool transceiver;
        bool velocity; // given, and one tick run: the update waits on the busy receiver
        bool rxBusy;
        uint32_t quiet[4];
        uint32_t expected;
    } cases[] = {
        {"waiting, every radio quiet",
         false,
         false,
         false,
         {0, forever, forever, forever},
         forever},
        {"waiting: the fewest", false, false, false, {0, 9, 4, 7}, 4},
        {"an update that asks at the next tick", false, true, false, {0, 9, 9, 9}, 0},
        {"an update waiting on the receiver", false, true, true, {0, 9, 6, 7}, 6},
        {"a transceiver is polled twice a tick", true, true, true, {0, 9, 8, 0}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModeConfig mode = invertingMode();
        mode.rx.xcvr = c.transceiver ? 1 : 0;
        selectAndTune(mode);
        std::copy(std::begin(c.quiet), std::end(c.quiet), station.quiet);
        station.busy[1] = c.rxBusy;
        if (c.velocity) {
            tuner.setVelocity(0.00001);
            if (c.rxBusy) {
                tuner.tick();
            }
        }
        EXPECT_EQ(tuner.quietTicks(), c.expected);
        station.busy[1] = false;
        tuner.halt();
    }
}

TEST_F(TunerTest, NewSelectionHaltsThePreviousOne) {
    selectAndTune();
    ASSERT_EQ(tuner.selectMode(invertingMode()), 1);
    EXPECT_THAT(station.log, ElementsAreArray({"tx destroyed", "rx destroyed", "rx2 destroyed",
                                               "rx made", "rx2 made", "tx made"}));
    EXPECT_EQ(tuner.currentState(), Tuner::Running);
    EXPECT_EQ(resident::heap.liveCount(), 9);
}

// A transceiver's two blocks are one radio's: each says what it is for, and so does the second
// receiver's after them. Separate radios print only their own lines.
TEST_F(TunerTest, DumpGoesToReceiverTransmitterThenSecondReceiver) {
    struct Case {
        uint16_t xcvr;
        const char* console;
    };
    const Case cases[] = {
        {0, "rx state\r\ntx state\r\nrx2 state\r\n"},
        {1, "receiver:\r\nrx state\r\ntransmitter:\r\nrx state\r\nsecond receiver:\r\n"
            "rx2 state\r\n"},
    };
    pc::host::ScratchContext caller;
    tuner.dumpRadios();
    EXPECT_EQ(caller.takeConsole(), "");
    EXPECT_THAT(station.log, IsEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xcvr);
        ModeConfig mode = invertingMode();
        mode.rx.xcvr = c.xcvr;
        selectAndTune(mode);
        tuner.dumpRadios();
        EXPECT_EQ(caller.takeConsole(), c.console);
    }
}

// A mode without radio lines: every radio a null radio.
// On the fast line the tuner does not wait for the tick: an update starts with the velocity, and
// goes on when bytes come, polling only the radios that answer (a radio worked by the tick alone,
// its buttons pulsed once a tick, keeps its pace). At the specified pace both wait for the tick.
TEST_F(TunerTest, FastLineGoesOnBetweenTicks) {
    const std::vector<std::string> started = {"rx poll", "rx requestReadback", "rx isReady"};
    const std::vector<std::string> rest =
        std::vector<std::string>{"rx poll"} + updateFromReadback();
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "specified");
        resident::bytesPerPoll = fast ? resident::everyByteWaiting : 1;
        station.replies[1] = true;
        selectAndTune();
        station.busy[1] = true;
        tuner.setVelocity(0.00001);
        EXPECT_THAT(station.log, ElementsAreArray(fast ? started : std::vector<std::string>{}));
        station.log.clear();
        station.busy[1] = false;
        if (fast) {
            tuner.bytesArrived();
            EXPECT_THAT(station.log, ElementsAreArray(rest));
            EXPECT_EQ(tuner.currentState(), Tuner::Waiting);
        } else {
            tuner.tick();
            EXPECT_EQ(station.count("requestReadback"), 1);
        }
        tuner.halt();
        station.log.clear();
    }
}

// A velocity that came while an update ran starts the next as soon as it ends, not on the next
// tick.
TEST_F(TunerTest, FastLineStartsTheNextUpdateAsSoonAsOneEnds) {
    resident::bytesPerPoll = resident::everyByteWaiting;
    station.replies[1] = true;
    selectAndTune();
    station.busy[1] = true;
    tuner.setVelocity(0.00001);
    tuner.setVelocity(0.00005);
    station.busy[1] = false;
    tuner.bytesArrived();
    EXPECT_EQ(station.count("requestReadback"), 2);
    EXPECT_DOUBLE_EQ(station.lastValue("rx setRxFrequency"), 0.99995 * 145900000.0);
    EXPECT_EQ(tuner.currentState(), Tuner::Waiting);
}

// A tick or bytes that come while a pass runs (let in by a serial operation inside it) never run
// a pass inside it: the pass goes round again once it is done, and the tick still polls every
// radio.
TEST_F(TunerTest, PassesNeverNest) {
    struct Case {
        const char* name;
        void (Tuner::*arrives)();
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"tick", &Tuner::tick, polls()},
        {"bytes", &Tuner::bytesArrived, {"rx poll"}},
    };
    resident::bytesPerPoll = resident::everyByteWaiting;
    station.replies[1] = true;
    for (const Case& c : cases) {
        for (const bool fromTick : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (fromTick ? " in a tick" : " in bytes"));
            selectAndTune();
            station.deepestPoll = 0;
            station.duringPoll = [&] { (tuner.*c.arrives)(); };
            fromTick ? tuner.tick() : tuner.bytesArrived();
            EXPECT_EQ(station.deepestPoll, 1);
            const std::vector<std::string> first =
                fromTick ? polls() : std::vector<std::string>{"rx poll"};
            EXPECT_THAT(station.log, ElementsAreArray(first + c.after));
            tuner.halt();
            station.log.clear();
        }
    }
}

class NullRadioTunerTest : public testing::Test {
protected:
    void SetUp() override {
        resident::reset();
        ModeConfig mode{};
        mode.mainPlanConfig = {planInvertingTransponder, 145.9e6, 581.8e6, modeUsb, 0};
        ASSERT_EQ(tuner.selectMode(mode), 1);
    }
    Tuner tuner;
};

TEST_F(NullRadioTunerTest, EachTableCompletesWithinOneTick) {
    EXPECT_EQ(tuner.currentState(), Tuner::Running);
    tuner.tick();
    EXPECT_EQ(tuner.currentState(), Tuner::Waiting);
    for (int update = 0; update < 2; ++update) {
        tuner.setVelocity(0.00001);
        EXPECT_EQ(tuner.currentState(), Tuner::Running);
        tuner.tick();
        EXPECT_EQ(tuner.currentState(), Tuner::Waiting);
    }
    EXPECT_EQ(tuner.isEnabled(), 1);
}

TEST_F(NullRadioTunerTest, VelocityBeyondAnySatelliteIsDropped) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        bool accepted;
    };
    const Case cases[] = {
        {0.0, true},      {0.000099, true}, {-0.000099, true}, {0.0001, false},
        {-0.0001, false}, {0.01, false},    {1.0, false},      {2.0, false},
        {-1.0, false},    {nan, false},     {inf, false},      {-inf, false},
    };
    tuner.tick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        tuner.setVelocity(c.v);
        EXPECT_EQ(tuner.currentState(), c.accepted ? Tuner::Running : Tuner::Waiting);
        EXPECT_TRUE(pc::interruptsEnabled());
        tuner.tick();
    }
}

} // namespace
