#include "radio/Ft817Radio.h"

namespace {

constexpr uint8_t setFrequency = 0x01;
constexpr uint8_t setMode = 0x07;
constexpr uint8_t splitOnCommand = 0x02;
constexpr uint8_t splitOffCommand = 0x82;
constexpr uint8_t switchVfo = 0x81;
constexpr uint8_t readFrequency = 0x03;
constexpr uint8_t readTransmitStatus = 0xF7;
constexpr uint8_t receiving = 0xFF;

constexpr yaesu::ModeBytes modeBytes = {0x01, 0x00, 0x01, 0x02, 0x08, 0x04, 0x0C};
// By the low four bits of the reply's mode byte.
constexpr uint16_t replyModes[16] = {modeLsb, modeUsb,  modeCw,   modeCw,   modeAm,  modeNone,
                                     modeFm,  modeNone, modeFm,   modeNone, modeFsk, modeNone,
                                     modeFsk, modeNone, modeNone, modeNone};
constexpr uint16_t bandByteAt = 0;
constexpr uint16_t modeByteAt = 4;

} // namespace

Ft817Radio::Ft817Radio(const RadioConfig& config)
    : HeldReadbackRadio("ft817", config, reply, sizeof reply, idle) {
    if (!ok) {
        return;
    }
    // Whatever the radio answers to this is passed over.
    serial.send(splitOffCommand);
    serial.awaitTimeout();
    serial.drain();
    if (!probe(readFrequency, yaesu::frameLength)) {
        return;
    }
    split = config.xcvr ? 1 : 0;
    sendSplit();
}

// Ready when this is answered, or after the read-back its time-out starts.
void Ft817Radio::sendSplit() {
    send(split ? splitOnCommand : splitOffCommand, lastAnswer);
}

void Ft817Radio::setUp() {
    forgetAll();
    inFlight = nothingInFlight;
    sendSplit();
}

Ft817Radio::~Ft817Radio() {
    if (serial.isOpen()) {
        serial.send(splitOffCommand);
    }
    signOff();
}

void Ft817Radio::send(uint8_t opcode, uint16_t next, uint16_t length) {
    ask(opcode, length); // every command is answered
    phase = next;
}

void Ft817Radio::sendFrequency(int32_t tenHz, uint16_t next) {
    serial.setFrequency(tenHz, yaesu::ByteOrder::mostSignificantFirst);
    send(setFrequency, next);
}

void Ft817Radio::sendMode(uint16_t mode, uint16_t next) {
    uint8_t byte = 0;
    yaesu::commandModeByte(modeBytes, mode, byte);
    serial.setParameter(0, byte);
    send(setMode, next);
}

void Ft817Radio::forgetGivenUp() {
    probed = 0;
    forgetInFlight();
}

void Ft817Radio::forgetInFlight() {
    if (inFlight == frequencyInFlight) {
        state.forgetTxFrequency();
    } else if (inFlight == modeInFlight) {
        state.forgetTxMode();
    }
    inFlight = nothingInFlight;
}

void Ft817Radio::takeReply() {
    if (phase == frequencyReply) {
        takeFrequency();
        return;
    }
    answered();
    switch (phase) {
    case statusBeforeRead:
        takeStatus(0);
        break;
    case statusAfterRead:
        takeStatus(1);
        break;
    case switchBeforeFrequency:
        lTransmitVfoHolds[1] = lTransmitVfoHolds[0];
        lTransmitVfoHolds[0] = state.lTxFreq * 10;
        sendFrequency(lTransmitVfoHolds[0], transmitFrequency);
        break;
    case switchBeforeMode:
        sendMode(state.txMode, transmitMode);
        break;
    case transmitFrequency:
    case transmitMode:
        send(switchVfo, lastAnswer);
        break;
    case switchBack:
        vfoFound();
        break;
    case switchToLook:
        probed = 1;
        requestReadback();
        break;
    default: // lastAnswer
        if (inFlight != nothingInFlight) {
            vfoUnknown = 0; // the switch back came through
        }
        inFlight = nothingInFlight;
        if (vfoUnknown) {
            requestReadback();
        } else {
            phase = idle;
        }
        break;
    }
}

void Ft817Radio::takeStatus(uint16_t afterRead) {
    if (reply[0] != receiving) {
        state.transmitting();
        phase = idle;
    } else if (!afterRead) {
        state.txActive = 0;
        send(readFrequency, frequencyReply, yaesu::frameLength);
    } else if (vfoUnknown) {
        state.txActive = 0;
        findVfo();
    } else if (!state.accept(lReadFreq, replyModes[readModeByte & 0x0F], doubt())) {
        requestReadback();
    } else {
        lReceiveVfoHolds = state.lRxFreq;
        trustAgain();
        phase = idle;
    }
}

void Ft817Radio::findVfo() {
    if (watch.inDoubt()) {
        requestReadback(); // the frequency may answer a read from before
    } else if (lReadFreq == lReceiveVfoHolds) {
        vfoFound();
    } else if (sentToTransmitVfo()) {
        send(switchVfo, switchBack);
    } else if (probed && sameBand(lReadFreq, lReceiveVfoHolds) && inNoBandSent(lLeftOnHolds)) {
        // The operator's hand moves the receive dial within its band: left on a VFO in no band
        // the driver sent to, the one looked at in the receiver's band is the receiver.
        vfoFound();
    } else {
        // Neither VFO known by what it holds (the operator's hand): the other one is looked at,
        // and if it tells nothing either, the radio goes back to the one it was left on.
        lLeftOnHolds = probed ? lLeftOnHolds : lReadFreq;
        send(switchVfo, probed ? switchBack : switchToLook);
    }
}

bool Ft817Radio::sameBand(int32_t tenHz, int32_t sentTenHz) {
    return sentTenHz != 0 && DialCheck::bandOf(tenHz * 10.0) == DialCheck::bandOf(sentTenHz * 10.0);
}

bool Ft817Radio::inNoBandSent(int32_t tenHz) const {
    return !sameBand(tenHz, lReceiveVfoHolds) && !sameBand(tenHz, lTransmitVfoHolds[0]) &&
           !sameBand(tenHz, lTransmitVfoHolds[1]);
}

void Ft817Radio::vfoFound() {
    vfoUnknown = 0;
    probed = 0;
    requestReadback(); // the receiver's read, now from its own VFO
}

bool Ft817Radio::sentToTransmitVfo() const {
    return lReadFreq != 0 &&
           (lReadFreq == lTransmitVfoHolds[0] || lReadFreq == lTransmitVfoHolds[1]);
}

void Ft817Radio::takeFrequency() {
    int32_t f = 0;
    if (!yaesu::readFrequency(reply, f)) {
        noise(); // as if it had not come, so the time-out asks again
        return;
    }
    answered();
    // The transmit VFO may be on another band: which VFO this is comes first.
    if (!vfoUnknown && !goesOnInBand(reply[bandByteAt])) {
        return;
    }
    readModeByte = reply[modeByteAt];
    lReadFreq = f;
    send(readTransmitStatus, statusAfterRead);
}

void Ft817Radio::setTxFrequency(double hz) {
    if (!state.wantsTxFrequency(hz)) {
        return;
    }
    inFlight = frequencyInFlight;
    if (split) {
        vfoUnknown = 1;
        send(switchVfo, switchBeforeFrequency);
    } else {
        sendFrequency(state.lTxFreq * 10, lastAnswer);
    }
}

void Ft817Radio::setTxMode(uint16_t mode) {
    if (!state.wantsTxMode(mode)) {
        return;
    }
    inFlight = modeInFlight;
    if (split) {
        vfoUnknown = 1;
        send(switchVfo, switchBeforeMode);
    } else {
        sendMode(mode, lastAnswer);
    }
}

void Ft817Radio::requestReadback() {
    send(readTransmitStatus, statusBeforeRead);
}

void Ft817Radio::setRxFrequency(double hz) {
    if (state.wantsRxFrequency(hz)) {
        lReceiveVfoHolds = state.lRxFreq;
        sendFrequency(state.lRxFreq, lastAnswer);
    }
}

void Ft817Radio::setRxMode(uint16_t mode) {
    if (state.wantsRxMode(mode)) {
        sendMode(mode, lastAnswer);
    }
}
