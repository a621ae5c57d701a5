#include "radio/Radio.h"

// A radio is always ready and ignores what it does not support.
uint16_t Radio::isReady() {
    return 1;
}

void Radio::poll() {}

void Radio::dumpDebug() {}

void Radio::setTxFrequency(double) {}

void Radio::setTxMode(uint16_t) {}

// Without read-back the receiver never moves the plans.
uint16_t Radio::readbackChanged() {
    return 0;
}

void Radio::requestReadback() {}

double Radio::readbackFrequency() {
    return 0.0;
}

uint16_t Radio::readbackMode() {
    return 0;
}

void Radio::setRxFrequency(double) {}

void Radio::setRxMode(uint16_t) {}

const RadioWatch* Radio::answerWatch() const {
    return nullptr;
}

// A driver that says nothing may act on any tick.
uint32_t Radio::quietTicks(uint16_t) const {
    return 0;
}

uint16_t Radio::takeSetUpAgain() {
    const uint16_t done = setUpDone;
    setUpDone = 0;
    return done;
}
