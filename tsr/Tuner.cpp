#include "tsr/Tuner.h"

#include "api/ResidentInterface.h"
#include "config/ConfigParser.h"
#include "pc/Cpu.h"
#include "pc/EventLog.h"
#include "resident/Runtime.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <iterator>
#include <utility>

// The receiver's mode and frequency, then the transmitter's. rx2 is first tuned by the first
// update.
const Tuner::Step Tuner::initialSteps[] = {
    waitRx, sendRxMode, waitRx, tuneRx, waitRx, waitRx2,
    waitTx, sendTxMode, waitTx, tuneTx, waitTx, finish,
};

// Never sets the receiver's mode: rx2 and tx follow the mode the receiver reads back.
const Tuner::Step Tuner::updateSteps[] = {
    requestRxReadback, waitRx,      tuneRx,  waitRx,     tuneRx2, waitRx2, tuneTx, waitTx,
    readRxMode,        sendRx2Mode, waitRx2, sendTxMode, waitTx,  finish,
};

Tuner::Tuner(const RadioFactory& radios)
    : state(Idle), doppler(nullptr), rx(nullptr), rx2(nullptr), tx(nullptr), step(updateSteps),
      radios(radios) {}

// The resident program halts through its exit actions; a tuner still selected when destroyed
// halts here. An idle one leaves the processor alone, which may already be gone at static
// destruction.
Tuner::~Tuner() {
    if (state != Idle) {
        halt();
    }
}

uint16_t Tuner::selectSatellite(const char* name) {
    if (state != Idle) {
        halt();
    }
    // On the caller's stack; the record lives inside it, so the mode is built before it goes.
    ConfigParser parser;
    const ModeConfig* mode = parser.findModeConfig(name);
    if (mode == nullptr) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "select %.64s: no section for it in quint.cfg, in the mode quint.sel names",
                      name);
        pc::logEvent(line);
        return 0;
    }
    const uint16_t selected = selectMode(*mode);
    if (selected != 0) {
        record.named(name, parser.foundModeName());
    }
    return selected;
}

uint16_t Tuner::selectMode(const ModeConfig& mode) {
    radiosChanging = 1;
    const uint16_t selected = buildSelection(mode);
    radiosChanging = 0;
    return selected;
}

uint16_t Tuner::buildSelection(const ModeConfig& mode) {
    if (state != Idle) {
        halt();
    }
    FrequencyPlan* mainPlan = makePlan(mode.mainPlanConfig);
    FrequencyPlan* secondPlan = makePlan(mode.secondPlanConfig);
    if (mainPlan != nullptr && secondPlan != nullptr) {
        doppler = new DopplerContext(mainPlan, secondPlan);
    }
    if (doppler == nullptr) {
        delete mainPlan;
        delete secondPlan;
    }

    // Built even without a context: each constructor may talk to its radio, and the radios are
    // always met in this order.
    rx = bindRadio(mode.rx, radios);
    rx2 = bindRadio(mode.rx2, radios);
    tx = mode.rx.xcvr != 0 ? rx : bindRadio(mode.tx, radios);

    if (doppler == nullptr || rx == nullptr || rx2 == nullptr || tx == nullptr) {
        halt();
        return 0;
    }
    record.selected(mode, *doppler);
    // step before state, so that a tick never sees Running with a stale step.
    step = initialSteps;
    state = Running;
    return 1;
}

void Tuner::halt() {
    pc::disableInterrupts();
    const uint16_t changing = std::exchange(radiosChanging, 1);
    // Idle first: radio destructors let ticks in, and those must find nothing to do.
    state = Idle;
    velocityDue = 0;
    record.clear();
    dialsDue = 0;
    delete std::exchange(doppler, nullptr);
    if (tx != rx) {
        delete tx;
    }
    tx = nullptr;
    delete std::exchange(rx, nullptr);
    delete std::exchange(rx2, nullptr);
    radiosChanging = changing;
    pc::enableInterrupts();
}

// One that arrives while a sequence runs is kept, the newest over any before it, and starts the
// next sequence as soon as this one ends: a velocity taken is never left unapplied.
// On the fast line an update starts at once, not on the next tick.
void Tuner::setVelocity(double v) {
    pc::disableInterrupts();
    if (api::isSatelliteVelocity(v)) {
        if (state == Waiting) {
            doppler->applyVelocity(v);
            record.velocityTaken(v);
            state = Running;
            goOnDue = resident::fastLine() ? 1 : 0;
        } else if (state == Running) {
            nextVelocity = v;
            velocityDue = 1;
        }
    }
    if (goOnDue) {
        runPasses();
    }
    pc::enableInterrupts();
}

void Tuner::tick() {
    tickDue = 1;
    runPasses();
}

void Tuner::bytesArrived() {
    goOnDue = 1;
    runPasses();
}

void Tuner::runPasses() {
    if (passing) {
        return;
    }
    passing = 1;
    while (state != Idle && (tickDue | goOnDue) != 0) {
        const bool everyRadio = tickDue != 0;
        tickDue = 0;
        goOnDue = 0;
        pass(everyRadio);
    }
    tickDue = 0;
    goOnDue = 0;
    passing = 0;
}

// Between ticks only the radios that reply have anything to take; a radio worked by the tick
// alone (its buttons pulsed once a tick) is left to the tick.
void Tuner::pass(bool everyRadio) {
    for (RadioBinding* binding : {rx, rx2, tx}) {
        if (everyRadio || binding->radio->answerWatch() != nullptr) {
            binding->radio->poll();
        }
    }
    noteRadiosSetUpAgain();
    while (state == Running && (*step)(*this) != 0) {
        ++step;
    }
}

// A radio set up again may have lost its dials: an update with the latest velocity brings it
// back to them once the tuner waits and every radio is at rest.
void Tuner::noteRadiosSetUpAgain() {
    if ((rx->radio->takeSetUpAgain() | rx2->radio->takeSetUpAgain() |
         tx->radio->takeSetUpAgain()) != 0) {
        dialsDue = 1;
    }
    if (dialsDue && state == Waiting && rx->radio->isReady() && rx2->radio->isReady() &&
        tx->radio->isReady()) {
        dialsDue = 0;
        state = Running;
    }
}

uint32_t Tuner::quietTicks() const {
    if (radiosChanging != 0) {
        return 0; // constructors and destructors wait on ticks
    }
    if (state == Idle) {
        return resident::quietForever;
    }
    if (state == Waiting && dialsDue) {
        return 0;
    }
    // A step goes on at the next tick unless it waits on a busy radio.
    const RadioBinding* awaited = awaitedBinding();
    if (state == Running && (awaited == nullptr || awaited->radio->isReady() != 0)) {
        return 0;
    }
    // A transceiver is polled as receiver and as transmitter.
    if (tx == rx) {
        return std::min(rx->radio->quietTicks(2), rx2->radio->quietTicks(1));
    }
    return std::min(
        {rx->radio->quietTicks(1), rx2->radio->quietTicks(1), tx->radio->quietTicks(1)});
}

const RadioBinding* Tuner::awaitedBinding() const {
    if (*step == waitRx) {
        return rx;
    }
    if (*step == waitRx2) {
        return rx2;
    }
    return *step == waitTx ? tx : nullptr;
}

bool Tuner::inInitialTable() const {
    // The tables are separate arrays: only the library's order compares their addresses.
    const std::less<const Step*> before;
    return !before(step, initialSteps) && before(step, initialSteps + std::size(initialSteps));
}

uint16_t Tuner::stepIndex() const {
    return static_cast<uint16_t>(step - (inInitialTable() ? initialSteps : updateSteps));
}

uint16_t Tuner::stepCount(bool initialTable) {
    return static_cast<uint16_t>(initialTable ? std::size(initialSteps) : std::size(updateSteps));
}

uint16_t Tuner::isEnabled() const {
    return state != Idle ? 1 : 0;
}

void Tuner::dumpRadios() {
    if (state == Idle) {
        return;
    }
    // A transceiver prints the same radio twice: each block says which function it is, and the
    // second receiver's too, so that it does not read as more of the transmitter's.
    const bool transceiver = tx == rx;
    const RadioBinding* const blocks[] = {rx, tx, rx2};
    const char* const headings[] = {"receiver:\n", "transmitter:\n", "second receiver:\n"};
    for (std::size_t i = 0; i < std::size(blocks); ++i) {
        if (transceiver) {
            resident::console.writeText(headings[i]);
        }
        blocks[i]->radio->dumpDebug();
    }
}

void Tuner::stationStatus(api::StationStatus& out) const {
    // A tick in the middle would mix two updates' values.
    pc::disableInterrupts();
    record.fill(out, state, doppler, {rx, rx2, tx});
    pc::enableInterrupts();
}

uint16_t Tuner::waitRx(Tuner& tuner) {
    return tuner.rx->radio->isReady();
}

uint16_t Tuner::waitRx2(Tuner& tuner) {
    return tuner.rx2->radio->isReady();
}

uint16_t Tuner::waitTx(Tuner& tuner) {
    return tuner.tx->radio->isReady();
}

uint16_t Tuner::requestRxReadback(Tuner& tuner) {
    tuner.rx->radio->requestReadback();
    return 1;
}

// A receiver the operator has retuned is left where it is; the plans follow it instead.
uint16_t Tuner::tuneRx(Tuner& tuner) {
    Radio& radio = *tuner.rx->radio;
    if (radio.readbackChanged() != 0) {
        const double dial = radio.readbackFrequency();
        tuner.record.retunedTo(dial);
        tuner.doppler->followReceiver(dial, *tuner.rx);
    } else {
        // Only an update asks the receiver first; the initial table's look is not a read-back.
        if (!tuner.inInitialTable()) {
            tuner.record.readBackUnchanged();
        }
        const double dial = tuner.doppler->receiverDial(*tuner.rx);
        tuner.record.rxCommanded(api::roleRx, dial);
        radio.setRxFrequency(dial);
    }
    return 1;
}

uint16_t Tuner::tuneRx2(Tuner& tuner) {
    const double dial = tuner.doppler->secondReceiverDial(*tuner.rx2);
    tuner.record.rxCommanded(api::roleRx2, dial);
    tuner.rx2->radio->setRxFrequency(dial);
    return 1;
}

uint16_t Tuner::tuneTx(Tuner& tuner) {
    const double dial = tuner.doppler->transmitterDial(*tuner.tx);
    tuner.record.txCommanded(api::roleTx, dial);
    tuner.tx->radio->setTxFrequency(dial);
    return 1;
}

uint16_t Tuner::sendRxMode(Tuner& tuner) {
    const uint16_t mode = tuner.doppler->mainPlan->downlinkMode;
    tuner.record.rxModeCommanded(api::roleRx, mode);
    tuner.rx->radio->setRxMode(mode);
    return 1;
}

uint16_t Tuner::sendRx2Mode(Tuner& tuner) {
    const uint16_t mode = tuner.doppler->secondPlan->downlinkMode;
    tuner.record.rxModeCommanded(api::roleRx2, mode);
    tuner.rx2->radio->setRxMode(mode);
    return 1;
}

uint16_t Tuner::sendTxMode(Tuner& tuner) {
    const uint16_t mode = tuner.doppler->mainPlan->uplinkMode;
    tuner.record.txModeCommanded(api::roleTx, mode);
    tuner.tx->radio->setTxMode(mode);
    return 1;
}

uint16_t Tuner::readRxMode(Tuner& tuner) {
    const uint16_t mode = tuner.rx->radio->readbackMode();
    tuner.record.readBackMode(mode);
    tuner.doppler->followReceiverMode(mode);
    return 1;
}

uint16_t Tuner::finish(Tuner& tuner) {
    tuner.step = updateSteps;
    if (tuner.velocityDue) {
        tuner.velocityDue = 0;
        tuner.doppler->applyVelocity(tuner.nextVelocity);
        tuner.record.velocityTaken(tuner.nextVelocity);
        // Still Running: the update starts on the next tick, or on the fast line at once.
        tuner.goOnDue = resident::fastLine() ? 1 : 0;
        return 0;
    }
    tuner.state = Waiting;
    return 0;
}
