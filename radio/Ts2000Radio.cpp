#include "radio/Ts2000Radio.h"

#include "radio/DialCheck.h"
#include "radio/Hertz.h"
#include "radio/KenwoodText.h"
#include "resident/Runtime.h"

namespace {

constexpr auto leaveSatellite =
    kenwood::joinCommands(kenwood::satelliteOff, kenwood::receiveOnA, kenwood::transmitOnA,
                          kenwood::xitOff, kenwood::ritOff);
// Set up, and asked for both VFOs.
constexpr auto enterSatellite = kenwood::joinCommands(
    kenwood::satelliteOn, kenwood::xitOff, kenwood::ritOff, kenwood::vfoA, kenwood::vfoB);
constexpr auto readbackQuery = kenwood::joinCommands(kenwood::vfoA, kenwood::modeWord);
constexpr auto bothVfosQuery =
    kenwood::joinCommands(kenwood::vfoA, kenwood::modeWord, kenwood::vfoB);

// The answers: "FA" and "FB" each 11 digits and ";"; "MD" a digit and ";".
constexpr uint16_t frequencyReplyLength = 14;
constexpr uint16_t readbackLength = 18;
constexpr uint16_t frequencyDigits = 11;
constexpr uint16_t modeDigitAt = frequencyReplyLength + 2;

// Indexed by Pending: the shape of each answer, which begins with the frequency reply of a known
// VFO.
constexpr const char* answers[] = {
    "",
    "FA###########;MD#;",
    "FB###########;",
    "FA###########;FB###########;",
    "FA###########;MD#;FB###########;",
};

constexpr double park70cm = 436000000.0;
constexpr double park2m = 145900000.0;
constexpr double park10m = 29500000.0;

// The radio's resolution.
constexpr int32_t stepHz = 10;

int32_t round10(double hz) {
    return nearestSteps(wholeHertz(hz), stepHz);
}

// Where VFO B waits when the receive frequency is about to take its band.
double parkingFor(uint16_t rxBand, uint16_t band) {
    if ((rxBand == 0 && band == 1) || (rxBand == 1 && band == 0)) {
        return park70cm;
    }
    if ((rxBand == 0 && band >= 2) || (rxBand >= 2 && band == 0)) {
        return park2m;
    }
    return park10m;
}

} // namespace

// The speed the radio line gives, and replies counted in.
const KenwoodFamilyRadio::Line Ts2000Radio::satelliteLine{defaultBaud, true, replySeconds, true,
                                                          leaveSatellite.data()};

Ts2000Radio::Ts2000Radio(const RadioConfig& config)
    : KenwoodFamilyRadio(config, satelliteLine, "ts2000") {
    if (!ok) {
        return;
    }
    if (!config.xcvr) {
        satellite = 0;
        send(leaveSatellite.data());
        return;
    }
    satellite = 1;
    send(enterSatellite.data());
    int32_t vfoA = 0;
    int32_t vfoB = 0;
    if (!link.awaitReply(answers[setupReply]) || !readSetupReply(vfoA, vfoB)) {
        ok = 0;
    }
}

uint16_t Ts2000Radio::bandOf(double hz) {
    return DialCheck::bandOf(hz);
}

void Ts2000Radio::send(const char* text) {
    link.sendCommand(text);
    pendingReply = noReply;
}

void Ts2000Radio::ask(const char* text, Pending kind) {
    send(text);
    link.expect(answers[kind]);
    pendingReply = kind;
}

// The hertz of the frequency reply at `at`, which the link found in its shape; false when they
// do not fit a 32-bit long.
bool Ts2000Radio::frequencyAt(uint16_t at, int32_t& hz) const {
    return kenwood::decimalField(reply + at + 2, frequencyDigits, hz);
}

bool Ts2000Radio::readSetupReply(int32_t& vfoA, int32_t& vfoB) {
    if (!frequencyAt(0, vfoA) || !frequencyAt(frequencyReplyLength, vfoB)) {
        return false;
    }
    rxBand = bandOf(static_cast<double>(vfoA));
    txBand = bandOf(static_cast<double>(vfoB));
    return true;
}

void Ts2000Radio::takeReplies() {
    uint16_t budget = resident::bytesPerPoll;
    while (pendingReply != noReply && link.takeReply(budget)) {
        takeReply();
    }
    if (link.strayLinesSeen()) {
        watch.noise();
    }
    if (link.timedOut()) {
        noteMissedReply();
        if (pendingReply == setupReply) {
            setUpAgain();
        } else {
            // Bytes already collected stay: the repeated query's answer may complete them.
            requestReadback();
        }
    }
}

void Ts2000Radio::takeReply() {
    const uint16_t kind = pendingReply;
    if (kind == setupReply) {
        takeSetupReply();
        return;
    }
    int32_t rxHz = 0;
    uint16_t mode = 0;
    int32_t txHz = 0;
    if (!readReply(rxHz, mode, txHz)) {
        watch.noise(); // shaped like the answer, but none: the answer may still come
        return;
    }
    watch.answered();
    link.disarm();
    if (kind != transmitVfoReply) {
        if (!takeDial((rxHz + 5) / 10, lRxFreq, stepHz)) {
            requestReadback();
            return;
        }
        rxMode = mode;
    }
    if (kind == readbackReply && satellite) {
        ask(kenwood::vfoB, transmitVfoReply);
        return;
    }
    if (kind != readbackReply && !takeTransmitVfo((txHz + 5) / 10)) {
        // The receive dial has counted: only the transmit VFO is asked again.
        if (kind == transmitVfoReply) {
            ask(kenwood::vfoB, transmitVfoReply);
        } else {
            requestReadback();
        }
        return;
    }
    untrusted = 0;
    pendingReply = noReply;
    ready = 1;
}

bool Ts2000Radio::readReply(int32_t& rxHz, uint16_t& mode, int32_t& txHz) const {
    switch (pendingReply) {
    case readbackReply:
        return readbackAtStart(rxHz, mode);
    case transmitVfoReply:
        return frequencyAt(0, txHz);
    default:
        return readbackAtStart(rxHz, mode) && frequencyAt(readbackLength, txHz);
    }
}

bool Ts2000Radio::readbackAtStart(int32_t& hz, uint16_t& mode) const {
    return frequencyAt(0, hz) && kenwood::statusModeCode(reply[modeDigitAt], mode);
}

// What the operator added on the transmit VFO since it was last set; false when the dial must
// be read again before it counts.
bool Ts2000Radio::takeTransmitVfo(int32_t units) {
    if (lTxFreq == 0) {
        return true; // before anything was set there, what it shows is no offset
    }
    return txCheck.takeOffset(units, lTxFreq, lTxCorrection, stepHz, doubt(), txSendDue);
}

void Ts2000Radio::setUpAgain() {
    link.dropReceived();
    untrusted = 1; // where the new radio's dials stand is no retune
    setUp();
    if (!ready && !satellite) {
        requestReadback();
    }
}

// The dials and the operator's transmit correction stay: the next read tells whether the radio
// still holds them. The modes go again.
void Ts2000Radio::setUp() {
    firstRx = 1;
    rxMode = txMode = 0;
    changed = 0;
    if (satellite) {
        // Busy until the VFOs are read, as construction waits for them.
        ready = 0;
        ask(enterSatellite.data(), setupReply);
        return;
    }
    send(leaveSatellite.data());
}

// The dials of a radio back after it was gone count as a read-back's would.
void Ts2000Radio::takeSetupReply() {
    int32_t vfoA = 0;
    int32_t vfoB = 0;
    if (!readSetupReply(vfoA, vfoB)) {
        watch.noise(); // the time-out sets up again
        return;
    }
    watch.answered();
    link.disarm();
    pendingReply = noReply;
    if (!takeDial((vfoA + 5) / 10, lRxFreq, stepHz)) {
        requestReadback();
        return;
    }
    if (!takeTransmitVfo((vfoB + 5) / 10)) {
        ask(kenwood::vfoB, transmitVfoReply); // the receive dial has counted
        return;
    }
    ready = 1;
}

void Ts2000Radio::setTxFrequency(double hz) {
    const int32_t value = round10(hz) + lTxCorrection;
    if (value == lTxFreq && !txSendDue) {
        return;
    }
    lTxFreq = value;
    txSendDue = 0;
    sendFrequency(satellite ? kenwood::vfoB : kenwood::vfoA, value);
}

void Ts2000Radio::setTxMode(uint16_t mode) {
    char modeCommand[kenwood::modeCommandLength + 1];
    if (mode == txMode || !kenwood::buildModeCommand(modeCommand, mode)) {
        return;
    }
    if (satellite) {
        // The panel takes the transmit VFO for its mode, locked so the operator cannot move it
        // meanwhile.
        send(kenwood::joinCommands(kenwood::bothLocked, kenwood::satelliteTransmitPanel,
                                   modeCommand, kenwood::satelliteOn, kenwood::bothUnlocked)
                 .data());
    } else {
        send(modeCommand);
    }
    txMode = mode;
}

void Ts2000Radio::requestReadback() {
    if (ready) {
        link.dropReceived(); // it answers earlier queries: the dials as they were
    }
    ready = 0;
    if (satellite && resident::bytesPerPoll != 1) {
        // On the fast line both VFOs come back in one round trip instead of two.
        ask(bothVfosQuery.data(), bothVfosReply);
        return;
    }
    ask(readbackQuery.data(), readbackReply);
}

double Ts2000Radio::readbackFrequency() {
    changed = 0;
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(lRxFreq) * 10u));
}

void Ts2000Radio::setRxFrequency(double hz) {
    changed = 0;
    if (satellite && firstRx) {
        firstRx = 0;
        const uint16_t band = bandOf(hz);
        if (band == txBand) {
            sendFrequency(kenwood::vfoB, round10(parkingFor(rxBand, band)));
        }
    }
    const int32_t value = round10(hz);
    if (value != lRxFreq || rxWholeDue) {
        rxWholeDue = 0;
        lRxFreq = value;
        sendFrequency(kenwood::vfoA, value);
    }
}

void Ts2000Radio::setRxMode(uint16_t mode) {
    if (mode == rxMode || !kenwood::buildModeCommand(command, mode)) {
        return;
    }
    send(command);
    rxMode = mode;
}

void Ts2000Radio::sendFrequency(const char* word, int32_t units) {
    kenwood::buildFrequencyCommand(command, word,
                                   static_cast<uint32_t>(units) * static_cast<uint32_t>(stepHz));
    send(command);
}
