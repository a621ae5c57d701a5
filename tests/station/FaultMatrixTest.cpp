// Every driver under every fault, the fault starting at every step of the initial and the update
// table, in virtual time: the radio goes silent, answers garbage, half a reply, late (after the
// time-out), slower than its driver's deadline, or twice, or its cable is pulled and put back. In
// every cell the tuner answers each call at once, the heap holds no more than before the fault, and
// within a few updates after the fault the dials stand where a station that never had the fault has
// them. Each cell again with the operator turning the dials during the fault and after it: the
// dials end where he put them.
#include "StationRadios.h"

#include "pc/Machine.h"
#include "pc/UartLine.h"
#include "pc/host/ScratchContext.h"
#include "radio/PortSlots.h"
#include "radio/RadioFactory.h"
#include "sim/LineNoise.h"
#include "sim/SerialConnection.h"
#include "tsr/Resident.h"
#include "tsr/Tuner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t ticksPerSecond = 18;
// Longer than any driver's reply time-out.
constexpr uint32_t lateTicks = 40;
constexpr uint32_t garbageBurst = 120;
// Seconds after the fault ends in which the dials must have come back.
constexpr uint32_t recoverySeconds = 10;
// Longest a selection or an update may keep the tuner from waiting for the next velocity.
constexpr uint32_t settleSeconds = 10;

enum class Fault { silent, garbage, halfReply, late, slow, twice, unplugged };

struct FaultCase {
    const char* name;
    Fault fault;
    uint32_t ticks; // how long it lasts
};

const FaultCase faultCases[] = {
    // Long enough for three time-outs in a row of the slowest driver.
    {"silent", Fault::silent, 8 * ticksPerSecond},
    {"garbage", Fault::garbage, 3 * ticksPerSecond},
    {"half_reply", Fault::halfReply, 3 * ticksPerSecond},
    {"late", Fault::late, 3 * ticksPerSecond},
    {"slow", Fault::slow, 3 * ticksPerSecond},
    {"twice", Fault::twice, 3 * ticksPerSecond},
    {"unplugged", Fault::unplugged, 8 * ticksPerSecond},
};

// Noise seeds of the garbage cells: other noise passes for other replies at other steps.
constexpr uint32_t noiseSeeds[] = {1, 7, 14, 306, 957};

// A slow radio answers every copy of a command this long after its driver gave up on it: the
// answer to one copy comes while the copy sent after it waits for its own.
constexpr uint32_t slowerThanDeadline = 3;

// The operator's turns: the receive dial by far more than a pass's Doppler, so that a command
// that undoes one shows; the transmit dial as an offset of his own.
constexpr int32_t rxTurnHz = 40000;
constexpr int32_t txTurnHz = 5000;
// How long he keeps transmitting after a turn of the transmit dial, counted from the fault's end.
constexpr uint32_t keyTicks = 2 * ticksPerSecond;
// The update's steps up to the one after its receive command: read-back, wait, command, wait.
constexpr uint16_t lastReceiveStep = 3;
// Seconds the tuner has after the last turn before the dials are compared.
constexpr uint32_t followTicks = 6 * ticksPerSecond;
// A dial this near the plan's frequency was set by the tuner: a pass's Doppler is far less.
constexpr double nearPlanHz = 20000.0;
// Where the dial is turned rounds the Doppler of the plan he moved by a dial step.
constexpr double dialToleranceHz = 100.0;

// Ticks a driver waits for an answer before it sends again.
uint32_t deadlineOf(const StationRadio& radio) {
    switch (radio.type) {
    case radioKenwood:
    case radioTs790:
        return kenwood::replyTimeoutSeconds * ticksPerSecond;
    case radioTs2000:
        return Ts2000Radio::replyTicks;
    case radioIcom:
    case radioIc821:
    case radioIc910:
        return civ::replyTicks;
    default:
        return yaesu::replyTicks;
    }
}

constexpr uint8_t allLines =
    pc::UartLine::clearToSend | pc::UartLine::dataSetReady | pc::UartLine::carrierDetect;

// The driver as the factory makes it, with every operation the tuner calls (not poll) reported
// first, so that a fault can start in the middle of a step.
class StepTrap final : public Radio {
public:
    StepTrap(Radio* inner, const std::function<void()>& onCall) : inner(inner), onCall(onCall) {
        ok = inner->ok;
    }
    ~StepTrap() override { delete inner; }

    uint16_t isReady() override { return called().isReady(); }
    void poll() override { inner->poll(); }
    void dumpDebug() override { inner->dumpDebug(); }
    void setTxFrequency(double hz) override { called().setTxFrequency(hz); }
    void setTxMode(uint16_t mode) override { called().setTxMode(mode); }
    uint16_t readbackChanged() override { return called().readbackChanged(); }
    void requestReadback() override { called().requestReadback(); }
    double readbackFrequency() override { return called().readbackFrequency(); }
    uint16_t readbackMode() override { return called().readbackMode(); }
    void setRxFrequency(double hz) override { called().setRxFrequency(hz); }
    void setRxMode(uint16_t mode) override { called().setRxMode(mode); }
    uint16_t takeSetUpAgain() override { return inner->takeSetUpAgain(); }

private:
    Radio& called() {
        onCall();
        return *inner;
    }

    Radio* inner;
    const std::function<void()>& onCall;
};

class TrapFactory final : public RadioFactory {
public:
    explicit TrapFactory(std::function<void()> onCall) : onCall(std::move(onCall)) {}

    Radio* construct(const RadioConfig& config) const override {
        Radio* inner = RadioFactory::construct(config);
        if (inner == nullptr) {
            return nullptr;
        }
        Radio* trap = new StepTrap(inner, onCall);
        if (trap == nullptr) {
            delete inner;
        }
        return trap;
    }

private:
    std::function<void()> onCall;
};

// Where in the tables a fault starts; `step` past the table's last entry means once it is done.
struct Start {
    bool initialTable;
    uint16_t step;
};

// One station, its radio on a line that can be made to fail, worked by a tuner of its own.
class FaultBench {
public:
    // `bytesPerPoll`: the reply bytes a driver takes in a poll, one or every one waiting (QVFAST).
    FaultBench(const StationRadio& radio, const FaultCase* fault, Start start,
               uint16_t bytesPerPoll, uint32_t noiseSeed = 1)
        : radio(radio), fault(fault), start(start), seed(noiseSeed) {
        resident::reset();
        resident::bytesPerPoll = bytesPerPoll;
        current = this;
        machine.setVector(pc::Machine::userTickVector, pc::Vector(onTick));
        bytesArrived = onBytes;
        if (device.echoApart) {
            device.echoApart([this](std::string_view echo) { echoed(echo); });
        }
        machine.bus().out(0x21, 0xFA);
        machine.bus().out(0xA1, 0xFF);
    }
    ~FaultBench() {
        tuner.halt();
        bytesArrived = nullptr;
        current = nullptr;
    }

    // The operator turns the dials halfway through the fault, or once the selection's dials are
    // all set if that is later (what he dials before is the selection's to set), and
    // `afterTicks` after the fault's end; with no fault, twice once the tuner waits and the
    // knob tunes the receiver.
    FaultBench& withHand(uint32_t afterTicks) {
        hand = true;
        handAfterTicks = afterTicks;
        return *this;
    }

    // A station that never had the fault: dials after two last updates.
    std::vector<uint32_t> reference() {
        EXPECT_EQ(tuner.selectMode(stationOf(radio)), 1);
        if (hand) {
            selected = true;
            second(handVelocity(0));
            waitForTuner();
            for (uint32_t t = 0; turns < 2; ++t) {
                if (t == settleSeconds * ticksPerSecond) {
                    ADD_FAILURE() << "the knob never tuned the receiver";
                    return {};
                }
                if (!tunedOnce || !turnDials()) {
                    machine.runTicks(1);
                }
            }
            for (uint32_t s = 0; s < 2 * keyTicks / ticksPerSecond; ++s) {
                second(handVelocity(0));
            }
        }
        return finalDials();
    }

    // The same with the fault; the dials are compared by the caller.
    std::vector<uint32_t> withFault() {
        if (tuner.selectMode(stationOf(radio)) != 1) {
            ADD_FAILURE() << "not selected";
            return {};
        }
        selected = true; // the constructors have talked to the radio: faults may start now
        if (!start.initialTable) {
            waitForTuner();
        }
        heapBefore = resident::heap.used();
        uint32_t s = 0;
        for (; !(started && resident::tickCount >= faultEnd); ++s) {
            if (s > settleSeconds + 2 * fault->ticks / ticksPerSecond) {
                ADD_FAILURE() << "the fault never started";
                return {};
            }
            second(hand ? handVelocity(s) : 1.0e-5 + 2.0e-7 * s);
        }
        for (uint32_t r = 0; r < recoverySeconds || !handDone(); ++r) {
            if (r == 3 * recoverySeconds) {
                ADD_FAILURE() << "the operator found no moment to turn the dials";
                return {};
            }
            second(hand ? handVelocity(s + r) : -1.0e-5 - 2.0e-7 * r);
        }
        std::vector<uint32_t> dials = finalDials();
        EXPECT_LE(resident::heap.used(), heapBefore) << "the heap grew";
        return dials;
    }

private:
    static void onTick(pc::Registers&, std::span<const uint8_t>) {
        ++resident::tickCount;
        current->tick();
    }
    static void onBytes() { current->tuner.bytesArrived(); }

    void tick() {
        watchReceiveDial();
        beginIfDue();
        if (started && active && resident::tickCount >= faultEnd) {
            end();
        }
        operatorHand();
        while (!held.empty() && held.front().first <= resident::tickCount) {
            deliver(held.front().second);
            held.pop_front();
        }
        const Tuner::State stateBefore = tuner.currentState();
        const uint16_t stepBefore = tuner.stepIndex();
        tuner.tick();
        noteUpdateStart(stateBefore, stepBefore);
        noteUpdateDone();
        noteDialsSet();
    }

    // The selection's receive dial has reached the radio, and its transmit dial too where the
    // operator turns that one: what he dials before is the tuner's to set. A transmit dial that
    // never held the uplink has no offset from it to keep.
    void noteDialsSet() {
        if (!selected || tunedOnce) {
            return;
        }
        const PlanConfig plan = stationOf(radio).mainPlanConfig;
        const std::size_t rx = dialNear(plan.downlinkFrequency);
        // The inverting transponder's uplink.
        const bool transmitSet =
            !turnsTransmitDial() || dialNear(plan.uplinkValue - plan.downlinkFrequency) != noDial;
        if (rx != noDial && transmitSet) {
            tunedOnce = true;
            rxIndex = rx;
        }
    }

    std::size_t dialNear(double hz) const {
        const std::vector<uint32_t> panel = device.panel();
        for (std::size_t i = 0; i < panel.size(); ++i) {
            if (std::abs(panel[i] - hz) < nearPlanHz) {
                return i;
            }
        }
        return noDial;
    }

    bool turnsTransmitDial() const { return radio.xcvr != 0 && device.turnTransmitDial; }

    // A velocity that came while an update ran starts the next at once: the table is done when
    // the tuner waits, or when it stands earlier in the table than it did.
    void noteUpdateDone() {
        const bool inUpdate = tuner.currentState() == Tuner::Running && !tuner.inInitialTable();
        if (updating && (tuner.currentState() == Tuner::Waiting ||
                         (inUpdate && tuner.stepIndex() < lastStep))) {
            updateDone = true;
        }
        lastStep = inUpdate ? tuner.stepIndex() : 0;
    }

    void beginIfDue() {
        if (fault != nullptr && selected && !started && startPassed()) {
            begin();
        }
    }

    // The step the fault starts at is running, or the table it belongs to is over.
    bool startPassed() {
        if (start.initialTable) {
            return !tuner.inInitialTable() ||
                   (tuner.currentState() == Tuner::Running && tuner.stepIndex() >= start.step);
        }
        if (!updating) {
            return false;
        }
        return updateDone || tuner.currentState() != Tuner::Running ||
               (!tuner.inInitialTable() && tuner.stepIndex() >= start.step);
    }

    void begin() {
        started = true;
        active = true;
        faultEnd = resident::tickCount + fault->ticks;
        if (fault->fault == Fault::garbage) {
            connection.line().send(sim::lineNoise(garbageBurst, seed));
        }
        if (fault->fault == Fault::unplugged) {
            connection.line().setDeviceStatus(0);
        }
    }

    void operatorHand() {
        const uint32_t now = resident::tickCount;
        if (keyUntil != 0 && now >= keyUntil) {
            device.key(false);
            keyUntil = 0;
        }
        if (!hand || !started) {
            return;
        }
        const bool halfway = now >= faultEnd - fault->ticks / 2;
        const bool due = (turns == 0 && halfway && tunedOnce) ||
                         (turns == 1 && !active && now >= faultEnd + handAfterTicks);
        if (due && noAnswerUnderWay()) {
            turnDials();
        }
    }

    // Both turns made, and the tuner given the seconds to follow the last.
    bool handDone() const {
        return !hand || (turns == 2 && resident::tickCount >= lastTurn + followTicks);
    }

    // A turn between the radio's answer to a read-back and the receive command the tuner sends
    // after it is lost on any radio that is read before it is set: the operator turns outside
    // that stretch of an update.
    bool noAnswerUnderWay() {
        const bool beforeReceiveSent = tuner.currentState() == Tuner::Running &&
                                       !tuner.inInitialTable() &&
                                       tuner.stepIndex() <= lastReceiveStep;
        return cutOff() || !beforeReceiveSent || !answeredThisUpdate;
    }

    void noteUpdateStart(Tuner::State before, uint16_t stepBefore) {
        const bool inUpdate = tuner.currentState() == Tuner::Running && !tuner.inInitialTable();
        if (inUpdate && (before != Tuner::Running || tuner.stepIndex() < stepBefore)) {
            answeredThisUpdate = false;
        }
    }

    // The receive dial by `rxTurnHz`, and the transmit dial too where the driver learns it, on
    // the air until a while after the fault. False, the knob turned back at once, while it tunes
    // another frequency than the receiver's: a split radio shows its transmit VFO while it is set.
    bool turnDials() {
        const std::vector<uint32_t> before = device.panel();
        device.turnDial(rxTurnHz);
        if (device.panel()[rxIndex] == before[rxIndex]) {
            device.turnDial(-rxTurnHz);
            return false;
        }
        lastTurn = resident::tickCount;
        ++turns;
        rxBeforeTurn = before[rxIndex];
        if (turnsTransmitDial()) {
            device.key(true);
            device.turnTransmitDial(txTurnHz);
            keyUntil = std::max(resident::tickCount, faultEnd) + keyTicks;
        }
        return true;
    }

    // Once turned, the receive dial never goes back to where it was: only the Doppler moves it.
    void watchReceiveDial() {
        if (turns == 0 || undone) {
            return;
        }
        const int64_t moved = int64_t{device.panel()[rxIndex]} - rxBeforeTurn;
        if (moved < rxTurnHz / 2) {
            undone = true;
            ADD_FAILURE() << "a receive command undid the operator's turn: the dial is " << moved
                          << " Hz from where he turned it from";
        }
    }

    void end() {
        active = false;
        if (fault->fault == Fault::unplugged) {
            connection.line().setDeviceStatus(allLines);
        }
    }

    bool cutOff() const {
        return active && (fault->fault == Fault::silent || fault->fault == Fault::unplugged);
    }

    void toDevice(uint8_t byte) {
        if (!cutOff()) {
            device.receive(byte);
        }
    }

    // What the radio says, as it reaches the tuner's line: a reply the driver may take.
    void deliver(std::string_view bytes) {
        answeredThisUpdate = true;
        connection.line().send(bytes);
    }

    // A CI-V bus hands the PC's bytes straight back: noise on the line mangles them, but a radio
    // slow, late or twice with its answers leaves them as they were sent.
    void echoed(std::string_view echo) {
        if (active && fault->fault == Fault::garbage) {
            connection.line().send(sim::lineNoise(echo.size(), seed));
            return;
        }
        connection.line().send(echo);
    }

    void fromDevice(std::string_view reply) {
        if (!active) {
            deliver(reply);
            return;
        }
        switch (fault->fault) {
        case Fault::silent:
        case Fault::unplugged:
            break;
        case Fault::garbage:
            deliver(sim::lineNoise(reply.size(), seed));
            break;
        case Fault::halfReply:
            deliver(reply.substr(0, reply.size() / 2));
            break;
        case Fault::late:
            held.emplace_back(resident::tickCount + lateTicks, std::string(reply));
            break;
        case Fault::slow:
            held.emplace_back(resident::tickCount + deadlineOf(radio) + slowerThanDeadline,
                              std::string(reply));
            break;
        case Fault::twice:
            deliver(reply);
            deliver(reply);
            break;
        }
    }

    // One second of the station: a velocity if the tuner takes one, and the API called meanwhile
    // answering at once.
    void second(double v) {
        const uint32_t before = resident::tickCount;
        if (tuner.currentState() == Tuner::Waiting) {
            updating = true;
        }
        tuner.setVelocity(v);
        EXPECT_NE(tuner.isEnabled(), 0);
        tuner.dumpRadios();
        console.takeConsole();
        EXPECT_EQ(resident::tickCount, before) << "the tuner kept a caller waiting";
        machine.runTicks(ticksPerSecond);
    }

    // A pass drifting slowly from the selection's dials: the Doppler moves the receive dial a
    // step every few seconds, and one the operator turned to a signal is still on it when the
    // tuner reads it seconds later.
    static double handVelocity(uint32_t second) { return 1.0e-8 * second; }

    void waitForTuner() {
        for (uint32_t t = 0; t < settleSeconds * ticksPerSecond; ++t) {
            if (tuner.currentState() == Tuner::Waiting) {
                return;
            }
            machine.runTicks(1);
        }
        ADD_FAILURE() << "the tuner never waited for a velocity";
    }

    std::vector<uint32_t> finalDials() {
        for (const double v : {-1.1e-5, -1.2e-5}) {
            waitForTuner();
            tuner.setVelocity(v);
        }
        waitForTuner();
        machine.runTicks(2); // the last command's bytes reach the radio
        return device.panel();
    }

    static inline FaultBench* current = nullptr;

    const StationRadio& radio;
    const FaultCase* fault;
    Start start;
    uint32_t seed;
    pc::Machine machine;
    pc::MachineScope scope{machine};
    pc::host::ScratchContext console;
    Device device{radio.make([this](std::string_view reply) { fromDevice(reply); },
                             [this] { return machine.events().now(); })};
    sim::SerialConnection connection{machine, 1, pc::LineSettings::of(radio.baud, 0x07),
                                     [this](uint8_t b) { toDevice(b); }};
    TrapFactory factory{[this] { beginIfDue(); }};
    Tuner tuner{factory};

    bool selected = false;
    bool updating = false;
    bool updateDone = false;
    uint16_t lastStep = 0;
    bool started = false;
    bool active = false;
    uint32_t faultEnd = 0;
    std::size_t heapBefore = 0;
    std::deque<std::pair<uint32_t, std::string>> held;

    static constexpr std::size_t noDial = SIZE_MAX;
    bool hand = false;
    bool tunedOnce = false;
    bool answeredThisUpdate = false;
    uint32_t lastTurn = 0;
    uint32_t handAfterTicks = 0;
    uint16_t turns = 0;
    std::size_t rxIndex = noDial;
    uint32_t rxBeforeTurn = 0;
    bool undone = false;
    uint32_t keyUntil = 0;
};

// The dials as `expected` has them, each within the step a turn's rounding can move it by.
void expectDials(const std::vector<uint32_t>& dials, const std::vector<uint32_t>& expected) {
    ASSERT_EQ(dials.size(), expected.size());
    for (std::size_t i = 0; i < dials.size(); ++i) {
        EXPECT_NEAR(dials[i], expected[i], dialToleranceHz) << "panel frequency " << i;
    }
}

struct Cell {
    std::size_t radio;
    std::size_t fault;
    bool fast; // QVFAST
    uint32_t noiseSeed;
};

// Every driver under every fault at both paces; the garbage cells once for each noise seed.
std::vector<Cell> everyCell() {
    std::vector<Cell> cells;
    for (std::size_t radio = 0; radio < stationRadios.size(); ++radio) {
        for (std::size_t fault = 0; fault < std::size(faultCases); ++fault) {
            for (const bool fast : {false, true}) {
                if (faultCases[fault].fault != Fault::garbage) {
                    cells.push_back({radio, fault, fast, 0});
                    continue;
                }
                for (const uint32_t seed : noiseSeeds) {
                    cells.push_back({radio, fault, fast, seed});
                }
            }
        }
    }
    return cells;
}

class FaultMatrix : public testing::TestWithParam<Cell> {};

TEST_P(FaultMatrix, DialsComeBackAfterTheFaultAtEveryStep) {
    const Cell& cell = GetParam();
    const StationRadio& radio = stationRadios[cell.radio];
    const FaultCase& fault = faultCases[cell.fault];
    const uint16_t bytesPerPoll = cell.fast ? resident::everyByteWaiting : 1;
    const std::vector<uint32_t> expected =
        FaultBench(radio, nullptr, {true, 0}, bytesPerPoll).reference();
    for (const bool initialTable : {true, false}) {
        for (uint16_t step = 0; step <= Tuner::stepCount(initialTable); ++step) {
            SCOPED_TRACE(testing::Message()
                         << radio.name << ", " << fault.name << " from "
                         << (initialTable ? "initial" : "update") << " step " << step);
            EXPECT_EQ(FaultBench(radio, &fault, {initialTable, step}, bytesPerPoll, cell.noiseSeed)
                          .withFault(),
                      expected);
            if (HasFailure()) {
                return; // one failing cell says enough
            }
        }
    }
}

// Radios whose dial the tuner never reads: it cannot follow a turn of theirs, so the operator's
// column has nothing to hold them to.
constexpr std::string_view neverRead[] = {"ft736", "ft736 xcvr"};

bool dialNeverRead(const Cell& cell) {
    return std::find(std::begin(neverRead), std::end(neverRead), stationRadios[cell.radio].name) !=
           std::end(neverRead);
}

// The operator turns the receive dial (and the transmit dial where the driver learns what he adds)
// halfway through the fault and 1 to 3 s after it: the tuner follows him, no receive command
// undoes a turn, and his transmit offset stays on the uplink.
TEST_P(FaultMatrix, OperatorsDialsStandThroughTheFaultAtEveryStep) {
    const Cell& cell = GetParam();
    if (dialNeverRead(cell)) {
        GTEST_SKIP() << "only commanded: the tuner never reads its dial, so cannot follow a turn";
    }
    const StationRadio& radio = stationRadios[cell.radio];
    const FaultCase& fault = faultCases[cell.fault];
    const uint16_t bytesPerPoll = cell.fast ? resident::everyByteWaiting : 1;
    const std::vector<uint32_t> expected =
        FaultBench(radio, nullptr, {true, 0}, bytesPerPoll).withHand(0).reference();
    for (const bool initialTable : {true, false}) {
        for (uint16_t step = 0; step <= Tuner::stepCount(initialTable); ++step) {
            const uint32_t afterTicks = ticksPerSecond + (7u * step + (initialTable ? 0 : 19)) % 37;
            SCOPED_TRACE(testing::Message()
                         << radio.name << ", " << fault.name << " from "
                         << (initialTable ? "initial" : "update") << " step " << step
                         << ", turned again " << afterTicks << " ticks after");
            expectDials(
                FaultBench(radio, &fault, {initialTable, step}, bytesPerPoll, cell.noiseSeed)
                    .withHand(afterTicks)
                    .withFault(),
                expected);
            if (HasFailure()) {
                return;
            }
        }
    }
}

std::string cellName(const testing::TestParamInfo<Cell>& info) {
    const Cell& cell = info.param;
    std::string name = stationRadios[cell.radio].name;
    for (char& c : name) {
        c = c == ' ' ? '_' : c;
    }
    name += std::string("_") + faultCases[cell.fault].name;
    if (cell.noiseSeed != 0) {
        name += "_seed" + std::to_string(cell.noiseSeed);
    }
    return name + (cell.fast ? "_fast" : "");
}

// Shown when a cell fails, in place of its bytes.
void PrintTo(const Cell& cell, std::ostream* out) {
    *out << cellName({cell, 0});
}

INSTANTIATE_TEST_SUITE_P(EveryDriver, FaultMatrix, testing::ValuesIn(everyCell()), cellName);

} // namespace
