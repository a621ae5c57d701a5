/*
 * Converts satellite-frame plan frequencies into radio dial settings and back through one shared
 * Doppler factor. Dial and shift queries leave the plans unchanged. Receiver read-backs move the
 * main plan first, then copy its uplink to the second.
 */
#include "tsr/DopplerContext.h"

DopplerContext::DopplerContext(FrequencyPlan* main, FrequencyPlan* second)
    : factor(1.0), mainPlan(main), secondPlan(second) {
    slaveSecondPlan();
}

DopplerContext::~DopplerContext() {
    delete mainPlan;
    delete secondPlan;
}

void DopplerContext::applyVelocity(double v) {
    // The plans stay untouched: at v = 0.00001 a 100,000,000 Hz downlink is heard at 99,999,000
    // Hz.
    factor = 1.0 - v;
}

double DopplerContext::receiverDial(const RadioBinding& rx) const {
    return factor * mainPlan->downlinkFrequency - rx.receiveOffset;
}

double DopplerContext::secondReceiverDial(const RadioBinding& rx2) const {
    return factor * secondPlan->downlinkFrequency - rx2.receiveOffset;
}

double DopplerContext::transmitterDial(const RadioBinding& tx) const {
    return mainPlan->uplinkFrequency / factor - tx.transmitOffset;
}

double DopplerContext::downlinkShift() const {
    return factor * mainPlan->downlinkFrequency - mainPlan->downlinkFrequency;
}

double DopplerContext::uplinkShift() const {
    return mainPlan->uplinkFrequency / factor - mainPlan->uplinkFrequency;
}

void DopplerContext::followReceiver(double dial, const RadioBinding& rx) {
    // Inverts receiverDial, so the offset goes back on before the division.
    mainPlan->setDownlinkFrequency((dial + rx.receiveOffset) / factor);
    // Must come second, because the call above may have moved the main uplink.
    secondPlan->setUplinkFrequency(mainPlan->uplinkFrequency);
}

void DopplerContext::followReceiverMode(uint16_t mode) {
    mainPlan->setDownlinkMode(mode);
    secondPlan->setUplinkMode(mainPlan->uplinkMode);
}

void DopplerContext::slaveSecondPlan() {
    secondPlan->setUplinkFrequency(mainPlan->uplinkFrequency);
    secondPlan->setUplinkMode(mainPlan->uplinkMode);
}
