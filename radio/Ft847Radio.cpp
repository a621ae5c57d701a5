#include "radio/Ft847Radio.h"

namespace {

constexpr uint8_t catOn = 0x00;
constexpr uint8_t catOff = 0x80;
constexpr uint8_t satelliteOn = 0x4E;
constexpr uint8_t satelliteOff = 0x8E;
constexpr uint8_t readMain = 0x03;
constexpr uint8_t readSatelliteTransmit = 0x23;

constexpr yaesu::ModeBytes modeBytes = {0x01, 0x00, 0x01, 0x02, 0x08, 0x04, 0x01};
// By the reply's mode byte without its narrow-filter bit 7; 0x05 to 0x07 are modes the tuner has
// no code for.
constexpr uint16_t replyModes[9] = {modeLsb,  modeUsb,  modeCw,   modeCw, modeAm,
                                    modeNone, modeNone, modeNone, modeFm};
constexpr uint16_t modeByteAt = 4;
constexpr int32_t tenHertz = 10;

// False for a byte above 0x08 without bit 7, which the radio never sends: the reply is noise.
bool replyMode(uint8_t byte, uint16_t& mode) {
    const uint8_t index = byte & 0x7F;
    if (index >= sizeof replyModes / sizeof replyModes[0]) {
        return false;
    }
    mode = replyModes[index];
    return true;
}

} // namespace

Ft847Radio::Ft847Radio(const RadioConfig& config)
    : YaesuCatRadio("ft847", config, config.baud, reply, sizeof reply) {
    if (!ok) {
        return;
    }
    send(catOn);
    if (!probe(readMain, yaesu::frameLength)) {
        return;
    }
    if (config.xcvr) {
        satellite = 1;
        opRxFreq = 0x11;
        opRxMode = 0x17;
        opTxFreq = 0x21;
        opTxMode = 0x27;
        opRead = 0x13;
    }
    send(satellite ? satelliteOn : satelliteOff);
    serial.disarm();
}

Ft847Radio::~Ft847Radio() {
    if (serial.isOpen()) {
        send(satelliteOff);
        send(catOff);
    }
    signOff();
}

void Ft847Radio::send(uint8_t opcode) {
    serial.send(opcode);
    pendingReply = noReply;
}

void Ft847Radio::sendFrequency(int32_t tenHz, uint8_t opcode) {
    serial.setFrequency(tenHz, yaesu::ByteOrder::mostSignificantFirst);
    send(opcode);
}

bool Ft847Radio::sendMode(uint16_t mode, uint8_t opcode) {
    uint8_t byte = 0;
    if (!yaesu::commandModeByte(modeBytes, mode, byte)) {
        return false;
    }
    serial.setParameter(0, byte);
    send(opcode);
    return true;
}

void Ft847Radio::awaitRead(uint8_t opcode, uint16_t kind) {
    ask(opcode, yaesu::frameLength);
    pendingReply = kind;
}

uint16_t Ft847Radio::isReady() {
    return ready;
}

void Ft847Radio::poll() {
    if (watch.setupDue()) {
        setUp();
        setUpAgainDone();
    }
    if (ready) {
        return; // what comes now waits in the ring for the next read-back
    }
    if (takeWaiting() == CatLink::Take::complete) {
        takeReply();
    }
    if (serial.timedOut()) {
        giveUp();
        if (watch.silent()) {
            setUp(); // switched off and on, it takes nothing until CAT is on again
        } else {
            requestReadback();
        }
    }
}

// What the operator dialled stays: the dials and the correction are his, and the next read
// tells whether the radio still holds them.
void Ft847Radio::setUp() {
    startOver();
    txSendDue = 1;
    rxMode = txMode = 0;
    changed = 0;
    send(catOn);
    send(satellite ? satelliteOn : satelliteOff);
    if (!ready) {
        requestReadback(); // the read-back under way starts over
    }
}

void Ft847Radio::takeReply() {
    int32_t f = 0;
    if (pendingReply == noReply) {
        return; // not asked for: as if it had not come
    }
    uint16_t mode = modeNone;
    if (!yaesu::readFrequency(reply, f) || !replyMode(reply[modeByteAt], mode)) {
        noise(); // as if it had not come, so the time-out asks again
        return;
    }
    if (trusted() && looksShifted(f, reply[modeByteAt])) {
        noise();
        requestReadback(); // once the line is quiet, a read the radio's answer fills from its start
        return;
    }
    watch.answered();
    if (pendingReply == receiveReply) {
        if (!takeReceive(f, mode)) {
            return;
        }
        if (satellite) {
            awaitRead(readSatelliteTransmit, transmitReply);
            return;
        }
    } else if (lTxFreq != 0 && !takeTransmit(f)) {
        // Before anything was set on the transmit VFO, what it shows is no offset.
        return;
    }
    serial.disarm();
    trustAgain();
    pendingReply = noReply;
    ready = 1;
}

// The operator turns the dial or switches the mode, one at a time; a reply that finds both
// changed is noise that took part of a reply's place, the rest of which may still come.
bool Ft847Radio::looksShifted(int32_t f, uint8_t modeByte) const {
    const bool receive = pendingReply == receiveReply;
    const int32_t known = receive ? lRxFreq : lTxFreq;
    const uint16_t knownMode = receive ? rxMode : txMode;
    if (known == 0 || knownMode == modeNone || f == known) {
        return false;
    }
    return (modeByte & 0x7F) != modeBytes[knownMode];
}

// False when the dial must be read again before it counts.
bool Ft847Radio::takeReceive(int32_t f, uint16_t mode) {
    if (!rxCheck.takeDial(f, lRxFreq, tenHertz, doubt(), changed, rxSendDue)) {
        awaitRead(opRead, receiveReply);
        return false;
    }
    rxMode = mode;
    return true;
}

// What the operator added on the transmit VFO since it was last set goes on top of every later
// uplink.
bool Ft847Radio::takeTransmit(int32_t f) {
    if (!txCheck.takeOffset(f, lTxFreq, lTxCorrection, tenHertz, doubt(), txSendDue)) {
        // The receive dial has counted: only the transmit VFO is asked again.
        awaitRead(readSatelliteTransmit, transmitReply);
        return false;
    }
    return true;
}

void Ft847Radio::setTxFrequency(double hz) {
    const int32_t value = yaesu::round10(hz) + lTxCorrection;
    if (value == lTxFreq && !txSendDue) {
        return;
    }
    lTxFreq = value;
    txSendDue = 0;
    sendFrequency(value, opTxFreq);
}

void Ft847Radio::setTxMode(uint16_t mode) {
    if (mode != txMode && sendMode(mode, opTxMode)) {
        txMode = mode;
    }
}

uint16_t Ft847Radio::readbackChanged() {
    return changed;
}

void Ft847Radio::requestReadback() {
    ready = 0;
    awaitRead(opRead, receiveReply);
}

double Ft847Radio::readbackFrequency() {
    changed = 0;
    return static_cast<double>(lRxFreq) * 10.0;
}

uint16_t Ft847Radio::readbackMode() {
    return rxMode;
}

void Ft847Radio::setRxFrequency(double hz) {
    changed = 0;
    const int32_t value = yaesu::round10(hz);
    if (value == lRxFreq && !rxSendDue) {
        return;
    }
    lRxFreq = value;
    rxSendDue = 0;
    sendFrequency(value, opRxFreq);
}

void Ft847Radio::setRxMode(uint16_t mode) {
    if (mode != rxMode && sendMode(mode, opRxMode)) {
        rxMode = mode;
    }
}
