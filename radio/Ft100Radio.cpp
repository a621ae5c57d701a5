#include "radio/Ft100Radio.h"

namespace {

constexpr uint8_t setFrequency = 0x0A;
constexpr uint8_t setMode = 0x0C;
constexpr uint8_t selectVfoCommand = 0x05;
constexpr uint8_t splitCommand = 0x01;
constexpr uint8_t readRecord = 0x10;
constexpr uint8_t readStatus = 0xF7;
constexpr uint8_t vfoA = 0x00;
constexpr uint8_t vfoB = 0x01;
constexpr uint8_t off = 0x00;
constexpr uint8_t on = 0x01;
// The parameter of a one-parameter command.
constexpr uint16_t parameterAt = 3;

// The short status's first byte while the radio transmits.
constexpr uint8_t transmittingStatus = 0x38;

constexpr yaesu::ModeBytes modeBytes = {0x01, 0x00, 0x01, 0x02, 0x06, 0x04, 0x05};
// By the low three bits of the record's mode byte.
constexpr uint16_t replyModes[8] = {modeLsb, modeUsb, modeCw, modeCw,
                                    modeAm,  modeFsk, modeFm, modeFm};
// Record bytes, from 0: the band, the frequency count most significant first, the mode.
constexpr uint16_t bandAt = 0;
constexpr uint16_t countAt = 1;
constexpr uint16_t modeAt = 5;

// The record counts the frequency in 1.25 Hz: 10 Hz units are the count * 5 / 40.
int32_t tenHertzOf(int32_t count) {
    return static_cast<int32_t>(static_cast<int64_t>(count) * 5 / 40);
}

} // namespace

Ft100Radio::Ft100Radio(const RadioConfig& config)
    : HeldReadbackRadio("ft100", config, reply, sizeof reply, idle) {
    if (!ok) {
        return;
    }
    selectVfo(vfoA);
    serial.awaitTimeout();
    serial.setParameter(parameterAt, 0x00);
    if (!probe(readStatus, statusLength)) {
        return;
    }
    split = config.xcvr ? 1 : 0;
    sendSplit();
    serial.disarm();
}

void Ft100Radio::sendSplit() {
    backToReceiveVfo();
    sendWith(split ? on : off, splitCommand);
}

void Ft100Radio::setUp() {
    forgetAll();
    selectVfo(vfoA);
    sendSplit();
    if (phase != idle) {
        requestReadback(); // the read-back under way starts over
    }
}

Ft100Radio::~Ft100Radio() {
    if (serial.isOpen()) {
        sendWith(off, splitCommand);
    }
    signOff();
}

void Ft100Radio::send(uint8_t opcode) {
    serial.send(opcode);
}

void Ft100Radio::sendWith(uint8_t parameter, uint8_t opcode) {
    serial.setParameter(parameterAt, parameter);
    send(opcode);
}

void Ft100Radio::selectVfo(uint8_t vfo) {
    sendWith(vfo, selectVfoCommand);
}

void Ft100Radio::sendFrequency(int32_t tenHz) {
    serial.setFrequency(tenHz, yaesu::ByteOrder::leastSignificantFirst);
    send(setFrequency);
}

void Ft100Radio::sendMode(uint16_t mode) {
    sendWith(modeBytes[mode], setMode);
}

void Ft100Radio::read(uint8_t opcode, uint16_t length, uint16_t next) {
    ask(opcode, length);
    phase = next;
}

// Every reply counts as an answer: the record has no digits to check, and only the noise around
// it tells that a reply of its length may be noise.
void Ft100Radio::takeReply() {
    answered();
    if (phase == statusRecord) {
        takeRecord();
    } else {
        takeStatus(phase == statusAfterRead);
    }
}

void Ft100Radio::takeStatus(uint16_t afterRead) {
    if (reply[0] == transmittingStatus) {
        state.transmitting();
        phase = idle;
    } else if (!afterRead) {
        state.txActive = 0;
        read(readRecord, recordLength, statusRecord);
    } else if (!state.accept(tenHertzOf(lReadFreq), replyModes[readModeByte & 0x07], doubt())) {
        requestReadback();
    } else {
        trustAgain();
        phase = idle;
    }
}

void Ft100Radio::takeRecord() {
    if (!goesOnInBand(reply[bandAt])) {
        return;
    }
    readModeByte = reply[modeAt];
    uint32_t count = 0;
    for (uint16_t i = 0; i < 4; ++i) {
        count = count << 8 | reply[countAt + i];
    }
    lReadFreq = static_cast<int32_t>(count);
    read(readStatus, statusLength, statusAfterRead);
}

void Ft100Radio::toTransmitVfo() {
    if (split) {
        selectVfo(vfoB);
    }
}

void Ft100Radio::backToReceiveVfo() {
    if (split) {
        selectVfo(vfoA);
    }
}

void Ft100Radio::setTxFrequency(double hz) {
    if (state.wantsTxFrequency(hz)) {
        toTransmitVfo();
        sendFrequency(state.lTxFreq * 10);
        backToReceiveVfo();
    }
}

void Ft100Radio::setTxMode(uint16_t mode) {
    if (state.wantsTxMode(mode)) {
        toTransmitVfo();
        sendMode(mode);
        backToReceiveVfo();
    }
}

void Ft100Radio::requestReadback() {
    backToReceiveVfo();
    read(readStatus, statusLength, statusBeforeRead);
}

void Ft100Radio::setRxFrequency(double hz) {
    if (state.wantsRxFrequency(hz)) {
        backToReceiveVfo();
        sendFrequency(state.lRxFreq);
    }
}

void Ft100Radio::setRxMode(uint16_t mode) {
    if (state.wantsRxMode(mode)) {
        sendMode(mode);
    }
}
