/*
 * Tunes a radio through its microphone's up and down buttons, one step a pulse on a port line. The
 * radio is never asked where it is: lPosition counts the pulses sent from the configured start,
 * and poll works it toward lTarget plus lOffset. Setting a frequency just moves the target, so
 * poll must keep being called for the radio to follow.
 */
#include "radio/MicButtonRadio.h"

#include "radio/Hertz.h"

MicButtonRadio::MicButtonRadio(const RadioConfig& config) {
    if (config.xcvr) {
        ok = 0; // one microphone cannot be receiver and transmitter at once
        return;
    }
    keys.start();
    lStep = config.micStepHz != 0 ? config.micStepHz : defaultStep;
    lOffset = 0;
    lTarget = lPosition = nearestSteps(config.micStartHz, lStep);
    mode = modeNone;
    ok = lpt.open(config.port, config.ioBase);
}

MicButtonRadio::~MicButtonRadio() {
    lpt.close();
    keys.stop();
}

// One tick of the pulse machine: a tick with a pulse is always followed by one without.
void MicButtonRadio::poll() {
    if (pulsing == 1) {
        lpt.clearBits(upLine | downLine);
        pulsing = 0;
        return;
    }
    lTarget += keys.takeLeftRight();
    lOffset += keys.takeUpDown();
    // With target 100, position 98 and no offset, up is pulsed on ticks 1 and 3, released on 2 and
    // 4, and the on-target line set on 5.
    const int64_t d = static_cast<int64_t>(lTarget) - lPosition + lOffset;
    if (d == 0) {
        lpt.setBits(onTargetLine);
        return;
    }
    lpt.clearBits(onTargetLine);
    lpt.setBits(d > 0 ? upLine : downLine);
    pulsing = 1;
    lPosition += d > 0 ? 1 : -1;
}

void MicButtonRadio::setTxFrequency(double hz) {
    lTarget = nearestSteps(wholeHertz(hz), lStep);
}

uint16_t MicButtonRadio::readbackChanged() {
    return keys.takeChanged();
}

void MicButtonRadio::requestReadback() {
    if (const uint16_t m = keys.takeModeKey()) {
        mode = m;
    }
}

double MicButtonRadio::readbackFrequency() {
    return static_cast<double>(stepsToHertz(lTarget, lStep));
}

uint16_t MicButtonRadio::readbackMode() {
    return mode;
}

void MicButtonRadio::setRxFrequency(double hz) {
    setTxFrequency(hz);
}

void MicButtonRadio::setRxMode(uint16_t m) {
    mode = m;
}
