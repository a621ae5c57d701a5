#include "radio/Ts2000Radio.h"

#include "pc/Cpu.h"
#include "radio/Hertz.h"
#include "radio/KenwoodText.h"
#include "tsr/Resident.h"

#include <cstring>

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

// The answers: "?;" to the blank probe; "FA" and "FB" each 11 digits and ";"; "MD" a digit ";".
constexpr uint16_t probeLength = 2;
constexpr uint16_t frequencyReplyLength = 14;
constexpr uint16_t readbackLength = 18;
constexpr uint16_t setupLength = 2 * frequencyReplyLength;
constexpr uint16_t frequencyDigits = 11;
constexpr uint16_t modeReplyAt = frequencyReplyLength;
constexpr uint16_t modeDigitAt = modeReplyAt + 2;

// Terminators in each awaited reply, indexed by Pending.
constexpr uint16_t replyEnds[] = {0, 2, 1, 2, 3};

constexpr double band1Start = 100000000.0;
constexpr double band2Start = 300000000.0;
constexpr double band3Start = 1000000000.0;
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

Ts2000Radio::Ts2000Radio(const RadioConfig& config) {
    const uint32_t baud = config.baud != 0 ? config.baud : defaultBaud;
    ok = serial.open(config.port, baud, kenwood::dataBits, kenwood::noParity, kenwood::stopBits,
                     config.irq, config.ioBase);
    if (!ok) {
        return;
    }
    // Any two bytes will do: a radio answers the blank with "?;".
    send(kenwood::blank);
    if (!waitForReply(probeLength, false)) {
        ok = 0;
        return;
    }
    if (!config.xcvr) {
        satellite = 0;
        send(leaveSatellite.data());
        return;
    }
    satellite = 1;
    send(enterSatellite.data());
    if (!waitForReply(setupLength, true) || !readSetupReply()) {
        ok = 0;
    }
}

Ts2000Radio::~Ts2000Radio() {
    if (serial.isOpen()) {
        send(leaveSatellite.data());
        const uint32_t leaveBy = resident::tickCount + replyTicks;
        while (resident::tickCount < leaveBy) {
            pc::idle();
        }
    }
    serial.close();
}

uint16_t Ts2000Radio::bandOf(double hz) {
    if (hz < band1Start) {
        return 0;
    }
    if (hz < band2Start) {
        return 1;
    }
    return hz < band3Start ? 2 : 3;
}

void Ts2000Radio::send(const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(command, text, length);
    command[length] = static_cast<char>(kenwood::terminator);
    serial.write(command, static_cast<uint16_t>(length + 1));
    // Whatever was awaited, this command's answers come first now.
    pendingReply = noReply;
    replyLength = 0;
}

void Ts2000Radio::await(uint16_t length, uint16_t kind) {
    replyLength = length;
    pendingReply = kind;
    lDeadline = resident::tickCount + replyTicks;
}

bool Ts2000Radio::waitForReply(uint16_t length, bool framed) {
    replyLength = length;
    replyCount = 0;
    lDeadline = resident::tickCount + replyTicks;
    for (;;) {
        if (resident::tickCount >= lDeadline) {
            return false;
        }
        const int16_t byte = serial.getByte();
        if (byte < 0) {
            pc::idle();
            continue;
        }
        const bool complete =
            framed ? collect(static_cast<uint8_t>(byte)) : store(static_cast<uint8_t>(byte));
        if (complete) {
            lDeadline = 0;
            replyCount = 0;
            return true;
        }
    }
}

bool Ts2000Radio::store(uint8_t byte) {
    reply[replyCount++] = byte;
    return replyCount >= replyLength;
}

// Every answer the driver counts starts with the frequency reply of a known VFO. Anything before
// one (a "?;" to a command the radio refused, the rest of an answer given up on, the other VFO's
// answer to an earlier query) is passed over, so that one stray byte does not shift every later
// reply.
bool Ts2000Radio::collect(uint8_t byte) {
    if (replyCount == 1 && byte != static_cast<uint8_t>(firstVfo())) {
        replyCount = 0; // the other VFO's answer, or none: a reply may still start here
    }
    if (replyCount == 0 && byte != static_cast<uint8_t>(kenwood::vfoA[0])) {
        return false;
    }
    return store(byte);
}

// The frequency reply of `vfo` ("FA", "FB") at `at`, in hertz; false when it is not one.
bool Ts2000Radio::frequencyAt(uint16_t at, const char* vfo, int32_t& hz) const {
    return reply[at] == static_cast<uint8_t>(vfo[0]) &&
           reply[at + 1] == static_cast<uint8_t>(vfo[1]) &&
           reply[at + frequencyReplyLength - 1] == kenwood::terminator &&
           kenwood::decimalField(reply + at + 2, frequencyDigits, hz);
}

bool Ts2000Radio::readSetupReply() {
    int32_t vfoA = 0;
    int32_t vfoB = 0;
    if (!frequencyAt(0, kenwood::vfoA, vfoA) ||
        !frequencyAt(frequencyReplyLength, kenwood::vfoB, vfoB)) {
        return false;
    }
    rxBand = bandOf(static_cast<double>(vfoA));
    txBand = bandOf(static_cast<double>(vfoB));
    return true;
}

uint16_t Ts2000Radio::isReady() {
    return ready;
}

void Ts2000Radio::poll() {
    if (watch.setupDue()) {
        setUp();
    }
    if (ready) {
        return;
    }
    bool replyTaken = true;
    for (uint16_t n = 0; n < resident::bytesPerPoll && pendingReply != noReply; ++n) {
        if (replyTaken) {
            skipToNewest();
        }
        const int16_t byte = serial.getByte();
        if (byte < 0) {
            break;
        }
        replyTaken = collect(static_cast<uint8_t>(byte));
        if (replyTaken) {
            takeReply();
        }
    }
    if (lDeadline != 0 && resident::tickCount >= lDeadline) {
        watch.timedOut();
        if (pendingReply == setupReply) {
            setUp();
        } else {
            // Bytes already collected stay: the repeated query's answer may complete them.
            requestReadback();
        }
    }
}

void Ts2000Radio::skipToNewest() {
    const uint16_t ends = replyEnds[pendingReply];
    for (;;) {
        uint16_t collectedEnds = 0;
        for (uint16_t i = 0; i < replyCount; ++i) {
            collectedEnds =
                static_cast<uint16_t>(collectedEnds + (reply[i] == kenwood::terminator));
        }
        const uint16_t toFinish = static_cast<uint16_t>(ends - collectedEnds);
        if (serial.countReceived(kenwood::terminator) < toFinish + ends) {
            return;
        }
        for (uint16_t passed = 0; passed < toFinish;) {
            passed = static_cast<uint16_t>(passed + (serial.getByte() == kenwood::terminator));
        }
        replyCount = 0;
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
    const bool whole = readReply(rxHz, mode, txHz);
    replyCount = 0;
    if (!whole) {
        return; // corrupt: as if it had not come, so the time-out asks again
    }
    watch.answered();
    lDeadline = 0;
    if (kind != transmitVfoReply) {
        takeReadback((rxHz + 5) / 10, mode);
    }
    if (kind == readbackReply && satellite) {
        send(kenwood::vfoB);
        await(frequencyReplyLength, transmitVfoReply);
        return;
    }
    if (kind != readbackReply) {
        takeTransmitVfo((txHz + 5) / 10);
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
        return frequencyAt(0, kenwood::vfoB, txHz);
    default:
        return readbackAtStart(rxHz, mode) && frequencyAt(readbackLength, kenwood::vfoB, txHz);
    }
}

// A mode digit that is no digit makes the read-back corrupt.
bool Ts2000Radio::readbackAtStart(int32_t& hz, uint16_t& mode) const {
    return frequencyAt(0, kenwood::vfoA, hz) && reply[modeReplyAt] == kenwood::modeWord[0] &&
           reply[modeReplyAt + 1] == kenwood::modeWord[1] &&
           kenwood::statusModeCode(reply[modeDigitAt], mode) &&
           reply[readbackLength - 1] == kenwood::terminator;
}

void Ts2000Radio::takeReadback(int32_t units, uint16_t mode) {
    if (untrusted || watch.inDoubt()) {
        rxWholeDue = 1;
    } else if (units != lRxFreq) {
        changed = 1;
    }
    lRxFreq = units;
    rxMode = mode;
}

// What the operator added on the transmit VFO since it was last set.
void Ts2000Radio::takeTransmitVfo(int32_t units) {
    if (!untrusted && !watch.inDoubt()) {
        lTxCorrection += units - lTxFreq;
    }
}

void Ts2000Radio::dropWaiting() {
    while (serial.getByte() >= 0) {
    }
    replyCount = 0;
}

void Ts2000Radio::setUp() {
    dropWaiting(); // it answers the radio that was there before
    firstRx = 1;
    lRxFreq = lTxFreq = lTxCorrection = 0;
    rxMode = txMode = 0;
    changed = 0;
    untrusted = 1;
    if (satellite) {
        // Busy until the VFOs are read, as construction waits for them.
        ready = 0;
        send(enterSatellite.data());
        await(setupLength, setupReply);
        return;
    }
    send(leaveSatellite.data());
    if (!ready) {
        requestReadback();
    }
}

void Ts2000Radio::takeSetupReply() {
    replyCount = 0;
    if (!readSetupReply()) {
        return; // corrupt: the time-out sets up again
    }
    watch.answered();
    lDeadline = 0;
    pendingReply = noReply;
    ready = 1;
}

void Ts2000Radio::setTxFrequency(double hz) {
    const int32_t value = round10(hz) + lTxCorrection;
    if (value == lTxFreq) {
        return;
    }
    lTxFreq = value;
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

uint16_t Ts2000Radio::readbackChanged() {
    return changed;
}

void Ts2000Radio::requestReadback() {
    if (ready) {
        dropWaiting(); // it answers earlier queries: the dials as they were
    }
    ready = 0;
    if (satellite && resident::bytesPerPoll != 1) {
        // On the fast line both VFOs come back in one round trip instead of two.
        send(bothVfosQuery.data());
        await(readbackLength + frequencyReplyLength, bothVfosReply);
        return;
    }
    send(readbackQuery.data());
    await(readbackLength, readbackReply);
}

double Ts2000Radio::readbackFrequency() {
    changed = 0;
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(lRxFreq) * 10u));
}

uint16_t Ts2000Radio::readbackMode() {
    return rxMode;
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
    char modeCommand[kenwood::modeCommandLength + 1];
    if (mode == rxMode || !kenwood::buildModeCommand(modeCommand, mode)) {
        return;
    }
    send(modeCommand);
    rxMode = mode;
}

void Ts2000Radio::sendFrequency(const char* word, int32_t units) {
    char text[bufferSize];
    kenwood::buildFrequencyCommand(text, word,
                                   static_cast<uint32_t>(units) * static_cast<uint32_t>(stepHz));
    send(text);
}

void Ts2000Radio::dumpDebug() {
    watch.dump();
}
