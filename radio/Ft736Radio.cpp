/*
 * Drives a radio that is commanded but not queried. Frequencies are kept as step counts: the
 * setters only change the counts, and poll sends those that differ from what was last sent, so
 * several changes between polls make one command. Modes go out at once from their setters and
 * decide the step size. The receive dial is a VFO count plus an offset, both moved by keys, and
 * the read-back methods answer from this state.
 */
#include "radio/Ft736Radio.h"

#include "radio/Hertz.h"
#include "resident/Runtime.h"

namespace {
// Hertz per count: FM uses the coarser grid, other modes the fine one.
constexpr int32_t fineStep = 10;
constexpr int32_t fmStep = 100;
// Each Left/Right key step moves the receiver five steps, each Up/Down step one.
constexpr int32_t tuneKeySteps = 5;
constexpr yaesu::ModeBytes modeBytes = {0x01, 0x00, 0x01, 0x02, 0x08, 0x01, 0x01};
} // namespace

// The radio's speed is fixed; the configured baud rate does not apply.
Ft736Radio::Ft736Radio(const RadioConfig& config)
    : YaesuCatRadio("ft736", config, lineBaud), xcvr(config.xcvr) {
    if (!ok) {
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
    serial.send(catOn);
    if (xcvr) {
        serial.send(satelliteOn);
    }
}

Ft736Radio::~Ft736Radio() {
    if (serial.isOpen()) {
        serial.send(catOff);
    }
    signOff();
    keys.stop();
}

int32_t Ft736Radio::stepFor(uint16_t mode) {
    return mode == modeFm ? fmStep : fineStep;
}

// The radio takes its 1.2 GHz band with the first digit past 9.
void Ft736Radio::sendFrequency(int32_t steps, int32_t step, uint8_t opcode) {
    // The frame counts tens of hertz, and both grids are multiples of 10, so nothing is lost:
    // 1,450,000 FM steps are 145,000,000 Hz, sent as 14,500,000.
    serial.setWideFrequency(static_cast<uint32_t>(stepsToHertz(steps, step)) / 10);
    serial.send(opcode);
}

bool Ft736Radio::sendMode(uint16_t mode, uint8_t opcode) {
    uint8_t byte = 0;
    // A mode without a command byte sends nothing, and on false the setters keep the old mode and
    // step.
    if (!yaesu::commandModeByte(modeBytes, mode, byte)) {
        return false;
    }
    serial.setParameter(0, byte);
    serial.send(opcode);
    return true;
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
        // Lets both comparisons below send unchanged counts again; a last-sent count of 0 has
        // nothing to repeat.
        resend = 1;
    }
    if (lTxSteps != lTxSentSteps || (resend && lTxSentSteps != 0)) {
        lTxSentSteps = lTxSteps;
        sendFrequency(lTxSteps, lTxStep, opTxFreq);
    }
    // The offset stays apart from the dial that readbackFrequency reports. From 1000 and 0, a
    // takeLeftRight of 1 and a takeUpDown of 2 give 1005 and 2, so 1007 is sent.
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
}

void Ft736Radio::setTxFrequency(double hz) {
    lTxSteps = nearestSteps(wholeHertz(hz), lTxStep);
}

void Ft736Radio::setTxMode(uint16_t mode) {
    if (mode == txMode || !sendMode(mode, opTxMode)) {
        return;
    }
    txMode = mode;
    lTxStep = stepFor(mode);
}

uint16_t Ft736Radio::readbackChanged() {
    return keys.takeChanged();
}

void Ft736Radio::requestReadback() {
    // Nothing is asked of the radio: a mode key taken here is applied as if the mode had been
    // commanded.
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
    // The key offset is left alone and goes on shifting the new frequency.
    lRxVFOSteps = nearestSteps(wholeHertz(hz), lRxStep);
}

// The receive counts move to the new mode's grid, so the next poll resends the frequency.
void Ft736Radio::setRxMode(uint16_t mode) {
    if (mode == rxMode || !sendMode(mode, opRxMode)) {
        return;
    }
    rxMode = mode;
    const int32_t step = stepFor(mode);
    // Integer division drops what the new grid cannot hold: 14,500,005 steps of 10 Hz become
    // 1,450,000 of 100 Hz, 50 Hz lower. lRxStep changes last because both conversions need the old
    // step.
    lRxVFOSteps = stepsToHertz(lRxStep, lRxVFOSteps) / step;
    lRxOffsetSteps = stepsToHertz(lRxStep, lRxOffsetSteps) / step;
    lRxStep = step;
}
