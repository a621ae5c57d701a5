#include "radio/Ft736Radio.h"

#include "radio/Hertz.h"
#include "radio/TickWait.h"
#include "resident/Runtime.h"

namespace {
constexpr int32_t fineStep = 10;
constexpr int32_t fmStep = 100;
constexpr uint16_t dataBits = 8;
constexpr uint16_t noParity = 0;
constexpr uint16_t twoStopBits = 2;
constexpr uint32_t catOffTicks = 18;
// Each Left/Right key step moves the receiver five steps, each Up/Down step one.
constexpr int32_t tuneKeySteps = 5;
constexpr uint32_t topDigitDivisor = 100000000;
constexpr uint16_t frequencyBytes = 4;
} // namespace

Ft736Radio::Ft736Radio(const RadioConfig& config) : xcvr(config.xcvr) {
    // The radio's speed is fixed; the configured baud rate does not apply.
    if (!serial.open(config.port, lineBaud, dataBits, noParity, twoStopBits, config.irq,
                     config.ioBase)) {
        ok = 0;
        return;
    }
    if (xcvr) {
        opRxFreq = satelliteRxFrequency;
        opRxMode = satelliteRxMode;
        opTxFreq = satelliteTxFrequency;
        opTxMode = satelliteTxMode;
    }
    setUp();
    keys.start();
}

void Ft736Radio::setUp() {
    send(catOn);
    if (xcvr) {
        send(satelliteOn);
    }
}

Ft736Radio::~Ft736Radio() {
    if (serial.isOpen()) {
        send(catOff);
        waitTicks(catOffTicks);
    }
    serial.close();
    keys.stop();
}

int32_t Ft736Radio::stepFor(uint16_t mode) {
    return mode == modeFm ? fmStep : fineStep;
}

void Ft736Radio::send(uint8_t opcode) {
    command[frequencyBytes] = opcode;
    serial.write(command, commandLength);
}

// Packed BCD of the frequency in 10 Hz units, most significant digit first. A frequency of
// 1 GHz or more leaves a digit above 9 in the first nibble (1,296 MHz gives C9h): that is how
// the radio takes its 1.2 GHz band.
void Ft736Radio::sendFrequency(int32_t steps, int32_t step, uint8_t opcode) {
    uint32_t hz = static_cast<uint32_t>(stepsToHertz(steps, step));
    uint32_t divisor = topDigitDivisor;
    for (uint16_t i = 0; i < frequencyBytes; ++i) {
        const uint32_t high = hz / divisor;
        hz -= high * divisor;
        divisor /= 10;
        const uint32_t low = hz / divisor;
        hz -= low * divisor;
        divisor /= 10;
        command[i] = static_cast<uint8_t>(high * 16 + low);
    }
    send(opcode);
}

void Ft736Radio::sendMode(uint16_t mode, uint8_t opcode) {
    command[0] = modeBytes[mode];
    send(opcode);
}

void Ft736Radio::poll() {
    if (watch.setupDue()) {
        // A radio back from power-up knows nothing: CAT, satellite mode, the modes again.
        setUp();
        if (rxMode != modeNone) {
            sendMode(rxMode, opRxMode);
        }
        if (txMode != modeNone) {
            sendMode(txMode, opTxMode);
        }
        resend = 1;
    }
    if (lTxSteps != lTxSentSteps || (resend && lTxSentSteps != 0)) {
        lTxSentSteps = lTxSteps;
        sendFrequency(lTxSteps, lTxStep, opTxFreq);
    }
    lRxVFOSteps += tuneKeySteps * keys.takeLeftRight();
    lRxOffsetSteps += keys.takeUpDown();
    const int32_t total = lRxVFOSteps + lRxOffsetSteps;
    if (total != lRxActualSteps || (resend && lRxActualSteps != 0)) {
        sendFrequency(total, lRxStep, opRxFreq);
        lRxActualSteps = total;
    }
    resend = 0;
}

void Ft736Radio::dumpDebug() {
    resident::console.writeText("FT-736 DEBUG\n")
        .writeText("lRxActualSteps = ")
        .writeLong(lRxActualSteps)
        .writeText("\n")
        .writeText("lRxVFOSteps = ")
        .writeLong(lRxVFOSteps)
        .writeText("\n");
    watch.dump();
}

void Ft736Radio::setTxFrequency(double hz) {
    lTxSteps = nearestSteps(wholeHertz(hz), lTxStep);
}

void Ft736Radio::setTxMode(uint16_t mode) {
    if (mode == txMode || mode >= modeBytes.size()) {
        return;
    }
    sendMode(mode, opTxMode);
    txMode = mode;
    lTxStep = stepFor(mode);
}

uint16_t Ft736Radio::readbackChanged() {
    return keys.takeChanged();
}

void Ft736Radio::requestReadback() {
    if (const uint16_t mode = keys.takeModeKey()) {
        setRxMode(mode);
    }
}

double Ft736Radio::readbackFrequency() {
    return static_cast<double>(stepsToHertz(lRxStep, lRxVFOSteps));
}

uint16_t Ft736Radio::readbackMode() {
    return rxMode;
}

void Ft736Radio::setRxFrequency(double hz) {
    lRxVFOSteps = nearestSteps(wholeHertz(hz), lRxStep);
}

// The receive counts move to the new mode's grid, so the next poll resends the frequency.
void Ft736Radio::setRxMode(uint16_t mode) {
    if (mode == rxMode || mode >= modeBytes.size()) {
        return;
    }
    sendMode(mode, opRxMode);
    rxMode = mode;
    const int32_t step = stepFor(mode);
    lRxVFOSteps = stepsToHertz(lRxStep, lRxVFOSteps) / step;
    lRxOffsetSteps = stepsToHertz(lRxStep, lRxOffsetSteps) / step;
    lRxStep = step;
}
