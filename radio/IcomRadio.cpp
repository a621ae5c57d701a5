#include "radio/IcomRadio.h"

#include "radio/Hertz.h"
#include "resident/Runtime.h"

IcomRadio::IcomRadio(const RadioConfig& config, const char* name) : watch(name, civPort) {
    ok = link.open(config.address, config.port, config.baud, config.irq, config.ioBase);
    if (ok) {
        ready = 1;
    }
}

int32_t IcomRadio::stepFor(uint16_t mode) {
    return mode == modeFm ? fmStep : fineStep;
}

int32_t IcomRadio::unitsOf(double hz, uint16_t mode) {
    return nearestSteps(wholeHertz(hz), stepFor(mode));
}

int32_t IcomRadio::hertzOf(int32_t units, uint16_t mode) {
    return static_cast<int32_t>(static_cast<uint32_t>(units) *
                                static_cast<uint32_t>(stepFor(mode)));
}

uint16_t IcomRadio::isReady() {
    return ready;
}

// Every radio of the station may hang on the one bus, each poll of each taking bytes from it.
uint32_t IcomRadio::quietTicks(uint16_t) const {
    if (watch.newsWaiting()) {
        return 0;
    }
    constexpr uint32_t pollsOfTheBus = 3;
    return ready ? resident::quietForever
                 : link.ticksBeforeWaitEnds(uint32_t{resident::bytesPerPoll} * pollsOfTheBus);
}

uint16_t IcomRadio::receiveReply() {
    if (watch.setupDue()) {
        setUp();
        setUpAgainDone();
    }
    if (ready) {
        return 0;
    }
    if (!link.receiveReply()) {
        if (link.takeTimeout()) {
            watch.timedOut();
            // What the radio holds is in doubt until a read-back finds it.
            rxUnits.forget();
        }
        return 0;
    }
    watch.answered();
    if (watch.setupDue()) {
        forgetSent(); // the answer is the frame's: the command under way goes on
        setUpAgainDone();
    }
    return 1;
}

// The radio may have been switched off or swapped: its dial, modes and band are unknown.
void IcomRadio::setUp() {
    link.reset();
    forgetSent();
    if (!ready) {
        restart();
    }
}

void IcomRadio::forgetSent() {
    rxUnits.forget();
    rxMode.forget();
    txUnits.forget();
    txMode.forget();
    changed = 0;
}

// One frame a command; a read-back goes on with the query it was at.
void IcomRadio::restart() {
    rememberPending();
    link.resend();
}

void IcomRadio::rememberPending() {
    switch (pending) {
    case Pending::rxFrequency:
        rxUnits.set(rxUnits.value);
        break;
    case Pending::txFrequency:
        txUnits.set(txUnits.value);
        break;
    case Pending::rxMode:
        rxMode.set(rxMode.value);
        break;
    case Pending::txMode:
        txMode.set(txMode.value);
        break;
    case Pending::readback:
    case Pending::nothing:
        break;
    }
}

void IcomRadio::dumpDebug() {
    watch.dump();
}

void IcomRadio::poll() {
    if (!receiveReply()) {
        if (link.givenUp()) {
            readDialInstead();
        }
        return;
    }
    switch (link.replyCommand()) {
    case civ::readFrequency:
        if (link.replyHoldsFrequency() && !takeFrequencyReply()) {
            return; // still busy: read again
        }
        break;
    case civ::readMode:
        takeModeReply();
        return; // still busy: the frequency follows
    case civ::refused:
        forgetRefused();
        break;
    default:
        break;
    }
    pending = Pending::nothing;
    ready = 1;
}

// A refused command is not taken as done: its value is sent again by the next call.
void IcomRadio::forgetRefused() {
    switch (pending) {
    case Pending::rxFrequency:
        rxUnits.forget();
        rxOffered = false;
        break;
    case Pending::txFrequency:
        txUnits.forget();
        break;
    case Pending::rxMode:
        rxMode.forget();
        break;
    case Pending::txMode:
        txMode.forget();
        break;
    case Pending::readback:
    case Pending::nothing:
        break;
    }
}

// After a time-out, a refusal or a new set-up the driver has forgotten what the radio holds: a
// moved dial is then the operator's only once a second read finds it in the same place, and one
// still where the last read found it means the radio lost what it was sent, which goes again.
// False when the dial is being read again.
bool IcomRadio::takeFrequencyReply() {
    const int32_t step = stepFor(rxMode.value);
    const int32_t units = nearestSteps(link.replyFrequency(), step);
    const bool readInstead = rxReadInstead;
    rxReadInstead = false;
    // A radio that said nothing to the frequency it was given and shows another dial never took
    // it: no turn of the operator's to keep.
    if (readInstead && !link.givenUpHeard() && units != rxUnits.value) {
        rxUnits.set(rxUnits.value);
        sendRxFrequencyAgain();
        return false;
    }
    // A radio never seen holding a dial, and never sent one it took, shows its own.
    const bool seen = rxUnits.known || rxOffered || rxCheck.found();
    int32_t known = seen ? rxUnits.value : units;
    const bool where = seen && units == known;
    uint16_t sendDue = 0;
    const int32_t sent = rxUnits.value;
    if (!rxCheck.takeDial(units, known, step, rxDoubt(), changed, sendDue)) {
        requestReadback();
        rxReadInstead = readInstead;
        return false;
    }
    if (sendDue && readInstead) {
        rxUnits.set(sent);
        sendRxFrequencyAgain();
        return false;
    }
    rxUnits.set(known);
    if (sendDue) {
        rxUnits.forget();
    } else if (where) {
        dialsKept();
    }
    return true;
}

// A receive dial forgotten after a time-out, a refusal or a new set-up may not hold what it was
// sent; the link takes no answer owed to a copy for a read's, so a reply is no late one.
DialCheck::Doubt IcomRadio::rxDoubt() const {
    return rxUnits.known ? DialCheck::Doubt::none : DialCheck::Doubt::noise;
}

void IcomRadio::readDialInstead() {
    link.sendCommand(civ::readFrequency);
    pending = Pending::readback;
    rxReadInstead = true;
}

void IcomRadio::sendRxFrequencyAgain() {
    link.sendFrequencyUntilCarried(hertzOf(rxUnits.value, rxMode.value));
    pending = Pending::rxFrequency;
}

void IcomRadio::takeModeReply() {
    const uint16_t mode = link.replyMode();
    if (mode != modeNone) {
        rxMode.set(mode);
    }
    link.sendCommand(civ::readFrequency);
}

void IcomRadio::sendFrequency(double hz, Remembered<int32_t>& units, uint16_t mode, Pending what) {
    const int32_t u = unitsOf(hz, mode);
    if (units.holds(u)) {
        return;
    }
    units.set(u);
    if (what == Pending::rxFrequency) {
        link.sendFrequencyUntilCarried(hertzOf(u, mode));
    } else {
        link.sendFrequency(hertzOf(u, mode));
    }
    pending = what;
    ready = 0;
}

void IcomRadio::sendMode(uint16_t mode, Remembered<uint16_t>& sent, Pending what) {
    if (sent.holds(mode)) {
        return;
    }
    sent.set(mode);
    link.sendMode(mode);
    pending = what;
    ready = 0;
}

void IcomRadio::setTxFrequency(double hz) {
    sendFrequency(hz, txUnits, txMode.value, Pending::txFrequency);
}

void IcomRadio::setTxMode(uint16_t mode) {
    sendMode(mode, txMode, Pending::txMode);
}

uint16_t IcomRadio::readbackChanged() {
    return changed;
}

void IcomRadio::requestReadback() {
    rxReadInstead = false;
    link.sendCommand(civ::readMode);
    pending = Pending::readback;
    ready = 0;
}

double IcomRadio::readbackFrequency() {
    changed = 0;
    return static_cast<double>(rxUnits.value) * static_cast<double>(stepFor(rxMode.value));
}

uint16_t IcomRadio::readbackMode() {
    return rxMode.value;
}

void IcomRadio::setRxFrequency(double hz) {
    changed = 0;
    sendFrequency(hz, rxUnits, rxMode.value, Pending::rxFrequency);
    rxOffered = rxOffered || pending == Pending::rxFrequency;
}

void IcomRadio::setRxMode(uint16_t mode) {
    sendMode(mode, rxMode, Pending::rxMode);
}
